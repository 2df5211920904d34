#!/usr/bin/env bash
# The station on the real kernel: printer gadgets plugged in and out in turn while it runs, the
# kernel's USB printer driver and its device events. The printer plugged in at its start, then
# one after another, two at once, and the first printer again: each gadget receives exactly the
# file once; the result lines, the summary and the status. Each plug is a gadget of its own, made
# for it and removed after it (binding one gadget again after a reader of it went can crash the
# emulated controller), and each gadget's reader has ended before its gadget is unbound. The
# delay from the plug (the gadget bound) to the first byte at the gadget is measured, by the
# kernel's events and, with the events out of the station's reach, by its rescan alone.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
readonly tool=/native/linux/tavi_marlo
export LANGUAGE=zh_CN
readonly bytes=$((2 * 1024 * 1024 + 123)) image=/tmp/firmware.acl
{
  printf T
  head -c $((bytes - 1)) /dev/urandom
} >"$image"
vendor=0x$(fact VENDOR_ID)
product=0x$(fact PRODUCT_ID)

# Times from the shell itself: a process started here takes long enough under emulation to
# blur the delays measured.
now() { echo "$EPOCHREALTIME"; }
# Milliseconds from the time in file $1 to that in file $2.
ms_between() { awk -v a="$(cat "$1")" -v b="$(cat "$2")" 'BEGIN { printf "%d", (b - a) * 1000 }'; }
# A pause of the shell's own: a read from a pipe that nobody writes.
mkfifo /tmp/pause
exec 9<>/tmp/pause
pause() { read -r -t "$1" -u 9 _ || true; }

# reader NAME MINOR NODE: takes the file from gadget node g_printerMINOR into /tmp/NAME.got once
# the host's node lpNODE is there (the gadget's node reads only then), noting in /tmp/NAME.node
# when that was and in /tmp/NAME.first when the first byte came; ends by itself with the file.
# The first byte is read by the shell, which reads one byte at a time from a device (the image
# begins with a letter, which it keeps as it is).
reader() {
  local name=$1 minor=$2 node=$3 tries=0 first
  until [ -c "/dev/g_printer$minor" ] && [ -c "/dev/usb/lp$node" ]; do
    ((tries++ < 6000)) || return 1
    pause 0.005
  done
  now >"/tmp/$name.node"
  {
    LC_ALL=C IFS= read -r -N 1 first
    now >"/tmp/$name.first"
    printf '%s' "$first"
    head -c $((bytes - 1))
  } <"/dev/g_printer$minor" >"/tmp/$name.got"
}

# gadget_new NAME SERIAL: a gadget of ours of its own, not yet plugged in.
# shellcheck disable=SC2317  # called through check
gadget_new() {
  local gadget=$gadget_root/$1
  mkdir -p "$gadget/strings/0x409" "$gadget/functions/printer.usb0" "$gadget/configs/c.1" ||
    return 1
  echo "$vendor" >"$gadget/idVendor"
  echo "$product" >"$gadget/idProduct"
  echo "$2" >"$gadget/strings/0x409/serialnumber"
  echo "MFG:Generic;MDL:Mini Printer;CLS:PRINTER;SN:$2;" >"$gadget/functions/printer.usb0/pnp_string"
  ln -s "$gadget/functions/printer.usb0" "$gadget/configs/c.1/"
}
# gadget_remove NAME: unplugged, and gone with its function and the gadget node's number.
gadget_remove() {
  local gadget=$gadget_root/$1
  [ -z "$(cat "$gadget/UDC")" ] || echo "" >"$gadget/UDC"
  rm -f "$gadget/configs/c.1/printer.usb0"
  rmdir "$gadget/configs/c.1" "$gadget/functions/printer.usb0" "$gadget/strings/0x409" "$gadget"
}
# plug NAME UDC MINOR NODE: the gadget bound to controller UDC, noting when in /tmp/NAME.plug,
# with its reader started; the reader's process in reader_NAME.
declare -A readers
plug() {
  reader "$1" "$3" "$4" &
  readers[$1]=$!
  now >"/tmp/$1.plug"
  echo "dummy_udc.$2" >"$gadget_root/$1/UDC"
}
# served NAME SERIAL HOW: its reader ended with the whole file; the delays noted, the station
# having found the printer by HOW.
served() {
  local name=$1 rc=0
  ended_within "${readers[$name]}" 120 || kill "${readers[$name]}"
  wait "${readers[$name]}" || rc=$?
  check "$name ($2): the gadget received exactly the file" cmp -s "$image" "/tmp/$name.got"
  [ "$rc" = 0 ] || echo "note $name: reader status $rc, $(stat -c %s "/tmp/$name.got" 2>/dev/null) bytes"
  if [ -e "/tmp/$name.plug" ] && [ -e "/tmp/$name.first" ]; then
    echo "figure $name: plug to node $(ms_between "/tmp/$name.plug" "/tmp/$name.node") ms," \
      "node to first byte $(ms_between "/tmp/$name.node" "/tmp/$name.first") ms," \
      "plug to first byte $(ms_between "/tmp/$name.plug" "/tmp/$name.first") ms ($3)"
  fi
}

# The station, started with the VM's own gadget g1 plugged in; stdout and stderr kept.
station_start() {
  "$tool" --station "$image" >/tmp/station.out 2>/tmp/station.err &
  station=$!
}
# Ends it with Ctrl-C; its status in station_status.
station_stop() {
  kill -INT "$station"
  station_status=0
  ended_within "$station" 60 || kill -KILL "$station"
  wait "$station" || station_status=$?
}
lines_for() { grep -c "  /dev/usb/lp$1  序列号 $2  $bytes / $bytes 字节  $(message kMsgSent)\$" /tmp/station.out; }

# ---- By the kernel's events. ----
reader g1 0 0 &
readers[g1]=$!
station_start
served g1 VM0001 "plugged in at the start"
gadget_remove g1

check "A: a gadget of its own" gadget_new A VM1001
plug A 0 0 0
served A VM1001 events
gadget_remove A
check "B: a gadget of its own" gadget_new B VM1002
plug B 0 0 0
served B VM1002 events
gadget_remove B
# Two at once, on the two controllers.
check "C: a gadget of its own" gadget_new C VM1003
check "D: a gadget of its own" gadget_new D VM1004
plug C 0 0 0
plug D 1 1 1
served C VM1003 events
served D VM1004 events
gadget_remove C
gadget_remove D
# The first one again.
check "A again: a gadget of its own" gadget_new A VM1001
plug A 0 0 0
served A VM1001 "events, plugged in again"
# Listed again and again after it: served once.
sleep 5
gadget_remove A
sleep 3
station_stop
echo "note station: status $station_status; stdout: $(tr '\n' '|' </tmp/station.out)"
echo "note station: stderr: $(tr '\n' '|' </tmp/station.err)"
check "events: status 0" [ "$station_status" = 0 ]
check "events: one result line for g1" [ "$(lines_for 0 VM0001)" = 1 ]
check "events: two for VM1001, once per plug" [ "$(lines_for 0 VM1001)" = 2 ]
check "events: one for VM1002" [ "$(lines_for 0 VM1002)" = 1 ]
# Plugged in at once, the two take their nodes in the order usblp comes to them.
check "events: one for VM1003" [ "$(lines_for '[01]' VM1003)" = 1 ]
check "events: one for VM1004" [ "$(lines_for '[01]' VM1004)" = 1 ]
check "events: the summary" [ "$(tail -1 /tmp/station.out)" = \
  "tavi_marlo: 服务了 6 台打印机：6 台发送完整，0 台失败" ]

# ---- By the rescan alone: the station in a user namespace of its own, which the kernel sends
# no device events. ----
unshare --user --map-root-user --net "$tool" --station "$image" >/tmp/station.out 2>/tmp/station.err &
station=$!
sleep 1
for round in 1 2 3; do
  check "R$round: a gadget of its own" gadget_new "R$round" "VM200$round"
  plug "R$round" 0 0 0
  served "R$round" "VM200$round" rescan
  gadget_remove "R$round"
done
station_stop
echo "note rescan station: status $station_status; stdout: $(tr '\n' '|' </tmp/station.out)"
check "rescan: status 0" [ "$station_status" = 0 ]
check "rescan: the summary" [ "$(tail -1 /tmp/station.out)" = \
  "tavi_marlo: 服务了 3 台打印机：3 台发送完整，0 台失败" ]
finish
