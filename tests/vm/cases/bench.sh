#!/usr/bin/env bash
# Figures, asserted nowhere: the shipped exe's upgrade through the kernel's USB printer driver
# against a bare loop of 64 KiB writes to the same /dev/usb/lp0, in the same boot; and the Linux
# program's against dd.
#   Kernel argument tavi.mib: the image's size in MiB; default 64.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
mib=$(tr ' ' '\n' </proc/cmdline | sed -n 's/^tavi\.mib=//p')
mib=${mib:-64}
session_start
attach_gadget_printer || fail "registering the gadget's printer"
start_tool i686 >/dev/null || fail "the tool shows its dialog"

readonly image=/tmp/firmware.acl
head -c $((mib * 1024 * 1024)) /dev/urandom >"$image"
rate() { awk -v mib="$mib" -v s="$1" 'BEGIN { printf "%.1f MiB/s", mib / s }'; }
# The gadget side reads everything and counts it.
drain() { dd if=/dev/g_printer0 of=/dev/null bs=64k 2>/dev/null & }

drain
tool=$(drive timed-click "$caption" 1 600000 | value_of seconds)
drive msgbox "$caption" >/dev/null
kill $! 2>/dev/null
device=$(timeout 120 wine /i686/tavi_probe.exe path USB001 | value_of path)
drain
loop=$(drive writeloop "$device" "Z:${image//\//\\}" | value_of seconds)
kill $! 2>/dev/null
drain
TIMEFORMAT=%R
native=$( { time dd if="$image" of=/dev/usb/lp0 bs=64k 2>/dev/null; } 2>&1)
kill $! 2>/dev/null
drain
linux=$( { time /native/linux/tavi_marlo "$image" >/dev/null 2>&1; } 2>&1)
kill $! 2>/dev/null

echo "figure image: $mib MiB through usblp to the printer gadget"
echo "figure tool, confirm -> message: $tool s ($(rate "$tool"))"
echo "figure bare 64 KiB WriteFile loop under Wine: $loop s ($(rate "$loop"))"
echo "figure loop / tool: $(awk -v a="$loop" -v b="$tool" 'BEGIN { printf "%.3f", a / b }')"
echo "figure native 64 KiB write loop (dd): $native s ($(rate "$native"))"
echo "figure Linux program: $linux s ($(rate "$linux"))"
echo "figure dd / Linux program: $(awk -v a="$native" -v b="$linux" 'BEGIN { printf "%.3f", a / b }')"
stop_tool
finish
