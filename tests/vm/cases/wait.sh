#!/usr/bin/env bash
# The Linux program's --wait on the real stack: started with no printer, it says what it waits
# for; the printer gadget plugged in then receives exactly the file, found by the kernel's device
# event well within the 2 s rescan, and nothing said of the moment before the driver held it. A
# limit that passes ends with status 4.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
readonly tool=/native/linux/tavi_marlo
export LANGUAGE=zh_CN
sent=$(message kMsgSent)
status_of() { sed -n "s/^  k$1 = \([0-9]*\),$/\1/p" /src/cli/exit_status.h; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Each line of standard input, after the time it came (ms).
stamped() { while IFS= read -r line; do echo "$(now_ms) $line"; done; }

readonly image=/tmp/firmware.acl received=/tmp/received
head -c $((4 * 1024 * 1024)) /dev/urandom >"$image"
gadget_unplug 1
tries=0
while [ -e /dev/usb/lp0 ] && ((tries++ < 100)); do sleep 0.1; done
check "no printer to begin with" [ ! -e /dev/usb/lp0 ]

# No printer within the limit: status 4, a line that says so.
status=0
timeout 60 "$tool" --wait=2 "$image" >/tmp/limit.out 2>/tmp/limit.err || status=$?
echo "note limit: status $status, '$(tr '\n' '|' </tmp/limit.err)'"
check "limit: status $(status_of NoPrinter)" [ "$status" = "$(status_of NoPrinter)" ]
check "limit: said so" grep -q "等了 2 秒" /tmp/limit.err

# The printer plugged in while it waits. -v names the node once the send chose it: the time
# from the plug to that line is the program's, from the plug to the first byte at the gadget
# also the reader's start after the node appeared.
# Through a pipe of its own: the VM has no /dev/fd for a process substitution.
mkfifo /tmp/wait.pipe
stamped </tmp/wait.pipe >/tmp/wait.err &
stamper=$!
timeout 120 "$tool" -v --wait "$image" >/tmp/wait.out 2>/tmp/wait.pipe &
program=$!
tries=0
until grep -q "等待本工具的打印机" /tmp/wait.err 2>/dev/null || ((tries++ > 100)); do sleep 0.1; done
check "it says what it waits for" grep -q "等待本工具的打印机" /tmp/wait.err
sleep 3  # past a rescan: what finds the printer now is the event
plugged=$(now_ms)
check "the gadget is plugged in" gadget_plug 1
node_at=$(now_ms)
{ dd bs=1 count=1 status=none && now_ms >/tmp/first-byte && exec cat; } \
  </dev/g_printer0 >"$received" &
reader=$!
status=0
wait "$program" || status=$?
grows_to "$received" "$(stat -c %s "$image")" 60
sleep 0.5
kill "$reader" 2>/dev/null
wait "$reader" "$stamper" 2>/dev/null
chosen=$(sed -n "s|^\([0-9]*\) ${tool##*/}: /dev/usb/lp0\$|\1|p" /tmp/wait.err)
echo "note wait: status $status, '$(tr '\n' '|' </tmp/wait.out)' '$(tr '\n' '|' </tmp/wait.err)'"
echo "note wait: from the plug: node seen by the test $((node_at - plugged)) ms," \
  "chosen by the program $((${chosen:-0} - plugged)) ms," \
  "first byte at the gadget $(($(cat /tmp/first-byte 2>/dev/null || echo 0) - plugged)) ms"
check "wait: status 0 and '$sent'" test "$status" = 0 -a "$(head -n 1 /tmp/wait.out)" = "$sent"
check "wait: the gadget received exactly the file" cmp -s "$image" "$received"
# The test sees the node up to 0.1 s late; a rescan would come at any time within 2 s.
check "wait: the program chose the node within 0.5 s of its appearance, by the event" \
  test "$((${chosen:-node_at + 99999} - node_at))" -lt 500
check "wait: no word of the printer's first moments, before the driver held it" \
  bash -c '! grep -q "usblp 驱动没有接管它" /tmp/wait.err'
check "wait: said once what it waited for" [ "$(grep -c "等待本工具的打印机" /tmp/wait.err)" = 1 ]
finish
