#!/usr/bin/env bash
# The payload of the VM's first boot, whose result is kept (run from the source tree): configures
# the i386 packages (their scripts run 32-bit programs, which only the VM executes) and boots the
# Wine prefix /root/prefix with the settings of the tool's own Wine runs.
set -euo pipefail
trap 'echo "prepare: failed; the end of the Wine log:"; tail -20 /root/wine.log' ERR
echo "prepare: $(cut -d' ' -f1 /proc/uptime) s: configuring the i386 packages"
dpkg --configure -a
rm -rf /root/prefix
echo "prepare: $(cut -d' ' -f1 /proc/uptime) s: booting the prefix"
# shellcheck source=/dev/null
. /src/tools/wine-env.sh
# Its time limits are the host's; the VM's software CPU is many times slower (booting the prefix
# took 3 to over 4 minutes here), so each limit is stretched.
# shellcheck disable=SC2317  # called by the sourced recipe
timeout() { command timeout "$(($1 * 6))" "${@:2}"; }
# Debian's wine command prefers the 32-bit loader, whose programs fail here while the new
# prefix's 32-bit side is being set up ("could not load kernel32.dll"): the prefix is booted and
# set by the 64-bit one.
mkdir -p /tmp/wine64
printf '#!/bin/sh
exec /usr/lib/wine/wine64 "$@"
' >/tmp/wine64/wine
chmod +x /tmp/wine64/wine
PATH=/tmp/wine64:$PATH wine_env_start /root
unset -f timeout
# The prefix's 32-bit side is still being written when wineboot returns on a busy host (measured:
# a third of its DLLs missing once the server was stopped, and every 32-bit program failed on its
# imports): the server stays up until a 32-bit program that needs them runs.
echo "prepare: $(cut -d' ' -f1 /proc/uptime) s: waiting for the prefix's 32-bit side"
tries=0
until timeout 600 wine 'C:\windows\syswow64\cmd.exe' /c exit >>/root/wine.log 2>&1; do
  ((tries++ < 60)) || { echo "prepare: the prefix's 32-bit side runs no program"; false; }
  sleep 10
done
# Later runs take the same settings without booting the prefix again (minutes in the VM).
export -p | grep -E '^declare -x (WINE[A-Z]*|LC_ALL)=' >/root/wine.env
wine_env_stop
timeout 60 wineserver -w || true
# The prefix copies Wine's DLLs; links instead keep the image small.
echo "prepare: $(cut -d' ' -f1 /proc/uptime) s: prefix booted; linking its copies of Wine's files"
hardlink -q /root/prefix /usr/lib/x86_64-linux-gnu/wine /usr/lib/i386-linux-gnu/wine
echo "prepare: $(cut -d' ' -f1 /proc/uptime) s: prefix ready, $(du -sh /root/prefix | cut -f1)"
