#!/usr/bin/env bash
# The payload of the VM's first boot, whose result is kept: configures the i386 packages (their
# scripts run 32-bit programs, which only the VM executes) and boots the Wine prefix /root/prefix
# with the settings of the tool's own Wine runs.
set -euo pipefail
dpkg --configure -a
# shellcheck source=/dev/null
. /src/tools/wine-env.sh
wine_env_start /root
# Later runs take the same settings without booting the prefix again (minutes in the VM).
export -p | grep -E '^declare -x (WINE[A-Z]*|LC_ALL)=' >/root/wine.env
wine_env_stop
timeout 60 wineserver -w || true
# The prefix copies Wine's DLLs; links instead keep the image small.
hardlink -q /root/prefix /usr/lib/x86_64-linux-gnu/wine /usr/lib/i386-linux-gnu/wine
fstrim /
echo "prepare: prefix ready, $(du -sh /root/prefix | cut -f1)"
