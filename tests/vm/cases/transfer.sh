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
held_tail_start
upgrade "$held_image" 120000
check "held tail: the tool says '$sent'" [ "$box_text" = "$sent" ]
check "held tail: the tool told its outcome only after the printer took the last byte" \
  [ -e "$held_resumed" ]
held_tail_finish
rm -f "$held_image"

check "the tool ends when asked" stop_tool
finish
