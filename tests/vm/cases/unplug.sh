#!/usr/bin/env bash
# The printer unplugged in the middle of the image (the gadget leaves its controller): the shipped
# exe says the sending failed, never that it succeeded, and does not hang.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
session_start
attach_gadget_printer || fail "registering the gadget's printer"
failed=$(message kMsgSendFailed)
start_tool i686 >/dev/null || fail "the tool shows its dialog"

readonly image=/tmp/firmware.acl taken=$((256 * 1024))
head -c $((16 * 1024 * 1024)) /dev/urandom >"$image"
# The gadget takes the first part of the image and then no more, so the tool is mid-image,
# blocked in a write, when the printer goes.
(head -c "$taken" /dev/g_printer0 >/tmp/received; exec sleep 3600) &
reader=$!
drive set-text "$caption" "$path_control" "Z:${image//\//\\}" >/dev/null
drive click "$caption" 1 >/dev/null
check "the gadget took the first $taken bytes" grows_to /tmp/received "$taken" 60
echo "" >"$TAVI_GADGET/UDC"
began=$SECONDS
box_text=$(drive msgbox "$caption" 60000 | value_of box.text)
echo "note the tool answered $((SECONDS - began)) s after the unplug: '$box_text'"
check "unplugged: the tool says '$failed'" [ "$box_text" = "$failed" ]
check "the lp0 node went with the printer" [ ! -e /dev/usb/lp0 ]
kill "$reader" 2>/dev/null
check "the tool ends when asked" stop_tool
finish
