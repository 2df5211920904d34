#!/usr/bin/env bash
# The printer unplugged (the gadget leaves its controller) while the image's last chunk is still
# queued in the kernel's USB printer driver: the shipped exe says the sending failed, never that
# it succeeded. As in the held-tail case, the gadget's receive buffers take all of the image but
# the transfer with its last byte, once one byte was read, so the tool then waits for that one.
# The host fails the queued transfer before its hub reports the printer gone, as with a pulled
# cable; a boot of its own, since the gadget is not bound again after an unplug.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
session_start
attach_gadget_printer || fail "registering the gadget's printer"
failed=$(message kMsgSendFailed)
start_tool i686 >/dev/null || fail "the tool shows its dialog"

readonly image=/tmp/firmware-tail.acl
q_len=$(cat "$TAVI_GADGET/functions/printer.usb0/q_len")
head -c $((q_len * 8192 + 1)) /dev/urandom >"$image"
(exec dd bs=1 count=1 status=none </dev/g_printer0 >/dev/null) &
reader=$!
drive set-text "$caption" "$path_control" "Z:${image//\//\\}" >/dev/null
drive click "$caption" 1 >/dev/null
check "the gadget took the first byte" ended_within "$reader" 60
sleep 5  # the tool has sent all it can: a tool that did not wait has said "sent" by now
echo "" >"$TAVI_GADGET/UDC"
began=$SECONDS
box_text=$(drive msgbox "$caption" 60000 | value_of box.text)
echo "note the tool answered $((SECONDS - began)) s after the unplug: '$box_text'"
check "unplugged with the last chunk queued: the tool says '$failed'" [ "$box_text" = "$failed" ]
check "the lp0 node went with the printer" [ ! -e /dev/usb/lp0 ]
check "the tool ends when asked" stop_tool
finish
