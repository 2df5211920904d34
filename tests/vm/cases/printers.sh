#!/usr/bin/env bash
# The Linux terminal program with several printers on the kernel's USB printer driver: two
# printer gadgets of this tool's identifiers and one of another vendor's. --port by port name and
# by node, another vendor's printer refused, the note when several are ours, --all to every one
# of ours, a printer unplugged during --all, Ctrl-C during --all; then the printers with usblp
# unloaded and with one interface unbound: named, with what holds them, and listed as not
# reachable.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
readonly tool=/native/linux/tavi_marlo chunk=65536
# The checks read the program's Chinese texts: it speaks Chinese when asked first for it, whatever
# the locale (the VM's is C.UTF-8, and has no Chinese one generated).
export LANGUAGE=zh_CN
sent=$(message kMsgSent)
stopped=$(message kMsgStopped)
failed=$(message kMsgSendFailed)
no_device=$(message kMsgNoDevice)
status_of() { sed -n "s/^  k$1 = \([0-9]*\),$/\1/p" /src/cli/exit_status.h; }

check "three printer gadgets are up" gadgets_up

status=
run() {  # ARGS...: the program, bounded in time; its status, stdout and stderr
  status=0
  timeout 300 "$tool" "$@" >/tmp/tool.out 2>/tmp/tool.err || status=$?
}

# Readers on every gadget's side; received N is what gadget N got.
readers=()
read_all() {
  readers=()
  local n
  for n in 1 2 3; do
    rm -f "/tmp/received-$n"
    cat "/dev/g_printer$((n - 1))" >"/tmp/received-$n" &
    readers+=($!)
  done
}
stop_reading() {  # waits until what arrived has settled, then ends the readers
  local before='' after
  after=$(cat /tmp/received-* | wc -c)
  until [ "$before" = "$after" ]; do
    before=$after
    sleep 0.5
    after=$(cat /tmp/received-* | wc -c)
  done
  kill "${readers[@]}" 2>/dev/null
  wait "${readers[@]}" 2>/dev/null
}
size_of() { stat -c %s "/tmp/received-$1"; }

image=/tmp/firmware.acl
head -c $((3 * 1024 * 1024 + 4321)) /dev/urandom >"$image"

run --list
echo "note --list: $(tr '\n' '|' </tmp/tool.out)"
check "--list: both of ours" [ "$(grep -c '本工具升级的打印机$' /tmp/tool.out)" = 2 ]
check "--list: and the other" grep -q '^USB002  1D6B:0104  /dev/usb/lp2  .*  其他打印机$' /tmp/tool.out

for port in USB001 usb001 /dev/usb/lp1; do
  read_all
  run --port "$port" "$image"
  stop_reading
  check "--port $port: status 0" [ "$status" = 0 ]
  check "--port $port: '$sent'" [ "$(head -1 /tmp/tool.out)" = "$sent" ]
  check "--port $port: the second gadget received exactly the file" cmp -s "$image" /tmp/received-2
  check "--port $port: the first received nothing" [ "$(size_of 1)" = 0 ]
done

read_all
run --port USB002 "$image"
stop_reading
echo "note --port USB002: status $status, '$(tr '\n' '|' </tmp/tool.err)'"
check "--port of another vendor's printer: status $(status_of NoPrinter)" \
  [ "$status" = "$(status_of NoPrinter)" ]
check "--port of another vendor's printer: the line says why" \
  grep -q '是另一台打印机（1D6B:0104）' /tmp/tool.err
check "--port of another vendor's printer: nothing was sent" \
  [ "$(cat /tmp/received-* | wc -c)" = 0 ]

read_all
run "$image"
stop_reading
check "two of ours without --port: the first received the file" cmp -s "$image" /tmp/received-1
check "two of ours without --port: the second nothing" [ "$(size_of 2)" = 0 ]
check "two of ours without --port: stderr names the one used and how to choose" \
  grep -q 'USB000（/dev/usb/lp0）.*--port.*--all' /tmp/tool.err

read_all
run --all "$image"
stop_reading
echo "note --all: status $status, '$(tr '\n' '|' </tmp/tool.out)'"
check "--all: status 0" [ "$status" = 0 ]
check "--all: the first of ours received exactly the file" cmp -s "$image" /tmp/received-1
check "--all: the second of ours received exactly the file" cmp -s "$image" /tmp/received-2
check "--all: the other printer received nothing" [ "$(size_of 3)" = 0 ]
check "--all: one result line for each of ours" \
  [ "$(grep -c "^USB00[01]（/dev/usb/lp[01]）：$sent$" /tmp/tool.out)" = 2 ]

# The second printer unplugged once it took 256 KiB of a larger image; the first goes on.
large=/tmp/firmware-large.acl
head -c $((16 * 1024 * 1024)) /dev/urandom >"$large"
read_all
kill "${readers[1]}"
(head -c $((256 * 1024)) /dev/g_printer1 >/tmp/received-2; exec sleep 3600) &
readers[1]=$!
timeout 300 "$tool" --all "$large" >/tmp/tool.out 2>/tmp/tool.err &
program=$!
check "unplug during --all: the second took its first 256 KiB" \
  grows_to /tmp/received-2 $((256 * 1024)) 60
gadget_unplug 2
status=0
wait "$program" || status=$?
stop_reading
echo "note unplug during --all: status $status, '$(tr '\n' '|' </tmp/tool.err)'"
check "unplug during --all: status $(status_of SendFailed)" [ "$status" = "$(status_of SendFailed)" ]
check "unplug during --all: the first printer received the whole file" cmp -s "$large" /tmp/received-1
check "unplug during --all: the failure is the second printer's" \
  grep -q "^${tool##*/}: USB001（/dev/usb/lp1）：$failed$" /tmp/tool.err
check "the second gadget is plugged in again" gadget_plug 2

# Ctrl-C during --all: each stream completes its chunk in flight, and then stops. The signal
# goes to the program itself: timeout would pass it on to its whole process group too, a second
# Ctrl-C.
head -c $((64 * 1024 * 1024)) /dev/urandom >"$large"
read_all
"$tool" --all "$large" >/tmp/tool.out 2>/tmp/tool.err &
program=$!
grows_to /tmp/received-1 $((1024 * 1024)) 60
kill -INT "$program"
status=0
wait "$program" || status=$?
stop_reading
echo "note Ctrl-C during --all: status $status, $(size_of 1) and $(size_of 2) bytes arrived"
check "Ctrl-C during --all: status $(status_of SendFailed)" [ "$status" = "$(status_of SendFailed)" ]
check "Ctrl-C during --all: both sends stopped" [ "$(grep -c "$stopped" /tmp/tool.err)" = 2 ]
for n in 1 2; do
  check "Ctrl-C during --all: printer $n received whole chunks" [ $(($(size_of "$n") % chunk)) = 0 ]
  check "Ctrl-C during --all: printer $n did not receive all" \
    [ "$(size_of "$n")" -lt "$(stat -c %s "$large")" ]
  check "Ctrl-C during --all: printer $n received the image's start" \
    cmp -s -n "$(size_of "$n")" "$large" "/tmp/received-$n"
done

# A printer of ours that usblp does not hold: named by its sysfs name and numbers, with what holds
# its printer interface.
usb_name() {  # the sysfs name of the USB device whose serial is SERIAL
  local device
  for device in /sys/bus/usb/devices/*; do
    [ "$(cat "$device/serial" 2>/dev/null)" = "$1" ] && basename "$device" && return
  done
}
first=$(usb_name "$(cat "$gadget_root/g1/strings/0x409/serialnumber")")
numbers=$(printf '（总线 %03d，设备 %03d）' "$(cat "/sys/bus/usb/devices/$first/busnum")" \
  "$(cat "/sys/bus/usb/devices/$first/devnum")")
modprobe -r usblp
run "$image"
echo "note without usblp: status $status, '$(tr '\n' '|' </tmp/tool.err)'"
check "without usblp: status $(status_of NoPrinter)" [ "$status" = "$(status_of NoPrinter)" ]
check "without usblp: '$no_device'" [ "$(head -1 /tmp/tool.err)" = "${tool##*/}: $no_device" ]
check "without usblp: the message names the device and that nothing holds it" \
  grep -q "USB 设备 $first$numbers.*$first:1.0 没有驱动.*modprobe usblp" /tmp/tool.err
run --list
check "without usblp: --list shows both of ours as not reachable" \
  [ "$(grep -c '本工具升级的打印机，无法访问' /tmp/tool.out)" = 2 ]
run --list --json
check "without usblp: --list --json shows them as not reachable" \
  [ "$(grep -c '"reachable": false' /tmp/tool.out)" = 2 ]
check "without usblp: --list --json names the device" \
  grep -q "\"sysfs_name\": \"$first\"" /tmp/tool.out
modprobe usblp
check "usblp is back" gadget_wait_node 1

# One interface let go of by usblp, as a print service's hold does.
echo "$first:1.0" >/sys/bus/usb/drivers/usblp/unbind
run --list --json
check "one interface unbound: --list --json shows one printer as not reachable" \
  [ "$(grep -c '"reachable": false' /tmp/tool.out)" = 1 ]
check "one interface unbound: it is that one" grep -q "\"sysfs_name\": \"$first\"" /tmp/tool.out
run --port USB000 "$image"
check "one interface unbound: its port name is gone" [ "$status" = "$(status_of NoPrinter)" ]
finish
