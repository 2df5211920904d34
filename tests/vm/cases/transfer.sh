#!/usr/bin/env bash
# Confirm with the printer gadget attached: the shipped exe writes through the kernel's USB printer
# driver, says it succeeded, and the gadget side received exactly the file.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
session_start
attach_gadget_printer || fail "registering the gadget's printer"
sent=$(message kMsgSent)
start_tool i686 >/dev/null || fail "the tool shows its dialog"

for bytes in 0 65537 $((16 * 1024 * 1024)); do
  image=/tmp/firmware-$bytes.acl
  head -c "$bytes" /dev/urandom >"$image"
  received=/tmp/received-$bytes
  cat /dev/g_printer0 >"$received" &
  reader=$!
  began=$SECONDS
  upgrade "$image" 120000
  check "$bytes bytes: the tool says '$sent'" [ "$box_text" = "$sent" ]
  [ "$box_text" = "$sent" ] || echo "note $bytes bytes: the tool said '$box_text'"
  grows_to "$received" "$bytes" 60
  sleep 0.5  # nothing more may arrive
  kill "$reader"
  wait "$reader" 2>/dev/null
  echo "note $bytes bytes: sent $(sha "$image"), received $(stat -c %s "$received") bytes, $(sha "$received"), $((SECONDS - began)) s"
  check "$bytes bytes: the gadget received exactly the file" cmp -s "$image" "$received"
  rm -f "$image" "$received"
done
# A printer that takes the image's last bytes only after a pause. The gadget queues its q_len
# receive buffers (8192 bytes each, as large as each of usblp's transfers) at its reader's first
# read; with the reader paused after one byte, the transfer that carries the image's last byte
# waits. The tool may say "sent" only once that byte went out: a close before it cancels the
# transfer in the driver, and the printer never gets it.
pause=8
q_len=$(cat "$TAVI_GADGET/functions/printer.usb0/q_len")
bytes=$((q_len * 8192 + 1))
image=/tmp/firmware-held.acl
head -c "$bytes" /dev/urandom >"$image"
received=/tmp/received-held
resumed=/tmp/reader-resumed
(dd bs=1 count=1 status=none && sleep "$pause" && : >"$resumed" && exec cat) \
  </dev/g_printer0 >"$received" &
reader=$!
sleep 1  # the reader's first read has queued the buffers
upgrade "$image" 120000
check "held tail: the tool says '$sent'" [ "$box_text" = "$sent" ]
check "held tail: the tool told its outcome only after the printer took the last byte" \
  [ -e "$resumed" ]
grows_to "$received" "$bytes" 60
sleep 0.5
kill "$reader"
wait "$reader" 2>/dev/null
echo "note held tail: $bytes bytes sent, $(stat -c %s "$received") received"
check "held tail: the gadget received exactly the file" cmp -s "$image" "$received"
rm -f "$image" "$received" "$resumed"

check "the tool ends when asked" stop_tool
finish
