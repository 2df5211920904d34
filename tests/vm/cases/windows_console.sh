#!/usr/bin/env bash
# The shipped Windows console program under 32-bit Wine on the real stack, writing through the
# kernel's USB printer driver to printer gadgets registered as the printing-support driver would
# register them: a send whose bytes the gadget checks; the station serving the VM's gadget, then
# a gadget of the same serial plugged in again (the same instance id, a new plug), each once;
# --all to two gadgets at once. Every result read from its JSON line.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
program=/i686/$(fact CONSOLE_EXE)
readonly program
vendor=0x$(fact VENDOR_ID)
product=0x$(fact PRODUCT_ID)
readonly bytes=$((3 * 1024 * 1024 + 4321)) image=/tmp/firmware.acl
head -c "$bytes" /dev/urandom >"$image"
windows_image="Z:${image//\//\\}"

# register SERIAL PORT NODE: the gadget of that serial as Windows would list it, its device link
# at the usblp node lpNODE. unregister SERIAL: gone from the registry.
# shellcheck disable=SC2317  # called through check
instance_of() { printf 'USB\\VID_%04X&PID_%04X\\%s' "$vendor" "$product" "$1"; }
# shellcheck disable=SC2317  # called through check
register() { /src/tools/printer.sh attach "$WINEPREFIX" "$(instance_of "$1")" "$2" "/dev/usb/lp$3"; }
unregister() { /src/tools/printer.sh detach "$WINEPREFIX" "$(instance_of "$1")"; }

# reader NAME MINOR NODE: the image from gadget node g_printerMINOR into /tmp/NAME.got, once the
# host's node lpNODE is there (the gadget's node reads only then); ends by itself with the image.
reader() {
  local tries=0
  until [ -c "/dev/g_printer$2" ] && [ -c "/dev/usb/lp$3" ]; do
    ((tries++ < 600)) || return 1
    sleep 0.05
  done
  head -c "$bytes" <"/dev/g_printer$2" >"/tmp/$1.got"
}
declare -A readers
read_into() {  # NAME MINOR NODE
  rm -f "/tmp/$1.got"
  reader "$@" &
  readers[$1]=$!
}
# received NAME: its reader ended with the whole image, exactly.
received() {
  ended_within "${readers[$1]}" 180 || kill "${readers[$1]}"
  wait "${readers[$1]}" 2>/dev/null
  check "$1: the gadget received exactly the image" cmp -s "$image" "/tmp/$1.got"
}

# A gadget of ours of its own (binding one gadget again after a reader of it went can crash the
# emulated controller), and its removal.
# shellcheck disable=SC2317  # called through check
gadget_new() {  # NAME SERIAL
  local gadget=$gadget_root/$1
  mkdir -p "$gadget/strings/0x409" "$gadget/functions/printer.usb0" "$gadget/configs/c.1" ||
    return 1
  echo "$vendor" >"$gadget/idVendor"
  echo "$product" >"$gadget/idProduct"
  echo "$2" >"$gadget/strings/0x409/serialnumber"
  echo "MFG:Generic;MDL:Mini Printer;CLS:PRINTER;SN:$2;" >"$gadget/functions/printer.usb0/pnp_string"
  ln -s "$gadget/functions/printer.usb0" "$gadget/configs/c.1/"
}
gadget_remove() {  # NAME
  local gadget=$gadget_root/$1
  [ -z "$(cat "$gadget/UDC")" ] || echo "" >"$gadget/UDC"
  rm -f "$gadget/configs/c.1/printer.usb0"
  rmdir "$gadget/configs/c.1" "$gadget/functions/printer.usb0" "$gadget/strings/0x409" "$gadget"
}
bind() { echo "dummy_udc.$2" >"$gadget_root/$1/UDC"; }  # NAME UDC

results() { grep -c "\"type\": \"result\".*\"port\": \"$1\".*\"outcome\": \"sent\"" "$2"; }

session_start

# ---- One send, to the VM's own gadget. ----
serial=$(cat "$TAVI_GADGET/strings/0x409/serialnumber")
check "the gadget registered" register "$serial" 1 0
read_into send 0 0
status=0
timeout 300 wine "$program" --json "$windows_image" >/tmp/send.out 2>/tmp/send.err || status=$?
echo "note send: status $status; $(tr '\n' '|' </tmp/send.out) $(tr '\n' '|' </tmp/send.err)"
check "send: status 0" [ "$status" = 0 ]
check "send: its result" [ "$(results USB001 /tmp/send.out)" = 1 ]
received send

# ---- The station: the gadget there at its start, then a gadget of the same serial plugged in
# again. ----
timeout 600 wine "$program" --station --json "$windows_image" >/tmp/station.out \
  2>/tmp/station.err &
station=$!
read_into first 0 0
sleep 1
station_pid=$(pids_of "$(basename "$program")" | head -1)
check "station: the shipped program under 32-bit Wine" [ "$(bits_of "${station_pid:-0}")" = 32 ]
received first
unregister "$serial"
gadget_remove g1
sleep 3  # past a rescan: it has seen the printer go
check "again: a gadget of the same serial" gadget_new A "$serial"
read_into again 0 0
bind A 0
tries=0
until [ -c /dev/usb/lp0 ] || ((tries++ > 100)); do sleep 0.1; done
check "again: registered" register "$serial" 1 0
received again
sleep 5  # listed again and again: not served a third time
kill -INT "$station"
station_status=0
ended_within "$station" 60 || kill -KILL "$station"
wait "$station" || station_status=$?
echo "note station: status $station_status; $(tr '\n' '|' </tmp/station.out)"
echo "note station: $(tr '\n' '|' </tmp/station.err)"
check "station: status 0" [ "$station_status" = 0 ]
check "station: one result for each plug" [ "$(results USB001 /tmp/station.out)" = 2 ]
check "station: its summary" grep -q '"type": "summary".*"served": 2, "sent": 2, "failed": 0' \
  /tmp/station.out

# ---- --all to two gadgets at once. ----
check "B: a second gadget" gadget_new B VM0002
bind B 1
tries=0
until [ -c /dev/usb/lp1 ] || ((tries++ > 100)); do sleep 0.1; done
check "B: registered" register VM0002 2 1
read_into all-A 0 0
read_into all-B 1 1
status=0
timeout 300 wine "$program" --all --json "$windows_image" >/tmp/all.out 2>/tmp/all.err || status=$?
echo "note --all: status $status; $(tr '\n' '|' </tmp/all.out) $(tr '\n' '|' </tmp/all.err)"
check "--all: status 0" [ "$status" = 0 ]
check "--all: a result for USB001" [ "$(results USB001 /tmp/all.out)" = 1 ]
check "--all: a result for USB002" [ "$(results USB002 /tmp/all.out)" = 1 ]
received all-A
received all-B
finish
