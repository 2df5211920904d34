#!/usr/bin/env bash
# The Linux program's terminal form on the same kernel's USB printer driver: it lists the printer
# gadget among the present printers, sends it exactly the file, and gives the documented exit
# status and reason when the node is busy, when the user may not open it, and when the printer is
# unplugged mid-image. Before that, the terminal package's udev rule is tried on both nodes.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
readonly tool=/native/linux/tavi_marlo
# The checks read the program's Chinese texts: it speaks Chinese when asked first for it, whatever
# the locale (the VM's is C.UTF-8, and has no Chinese one generated).
export LANGUAGE=zh_CN
sent=$(message kMsgSent)
not_opened=$(message kMsgDeviceNotOpened)
failed=$(message kMsgSendFailed)
status_of() { sed -n "s/^  k$1 = \([0-9]*\),$/\1/p" /src/cli/exit_status.h; }
# outcome STATUS TEXT: the program ended with STATUS, and TEXT is its message (the first line of
# stdout for "sent", of stderr otherwise, where every line starts with the program's name).
# shellcheck disable=SC2317  # called through check
outcome() {
  local said=${out%%$'\n'*}
  [ "$1" = 0 ] || { said=${err%%$'\n'*}; said=${said#"${tool##*/}: "}; }
  [ "$status" = "$1" ] && [ "$said" = "$2" ]
}

# run ARGS...: the program, bounded in time; its status, stdout and stderr in status, out, err.
status=
out=
err=
run() {
  status=0
  timeout 300 "$@" >/tmp/tool.out 2>/tmp/tool.err || status=$?
  out=$(cat /tmp/tool.out)
  err=$(cat /tmp/tool.err)
}

# A second printer gadget, of other identifiers, on the second controller: the list shows both,
# and the upgrade picks the right one.
check "the other printer gadget is up" gadget_add 2 0x1d6b 0x0104 VM0002

# The terminal package's udev rule among Debian's own (udev's, and systemd's seat rules, which
# grant a uaccess-tagged node to the user at the seat), tried by udevadm on both usblp nodes: the
# gadget's gets the tag, our rule's group lp and mode, and the seat rules' uaccess step; the
# other printer's gets no tag at all. udevadm test applies the node's owner and mode, and runs
# nothing named by RUN.
rules=/lib/udev/rules.d
install -m 644 /native/linux/packaging/60-tavi-marlo.rules "$rules/"
lp_gid=$(getent group lp | cut -d: -f3)
for node in lp0 lp1; do
  timeout 120 udevadm test --action=add "/sys/class/usbmisc/$node" >"/out/udev-$node.txt" \
    2>"/out/udev-$node.log"
  echo "note udevadm test $node: status $?, $(grep -a -E '^(CURRENT_)?TAGS=|^run: ' \
    "/out/udev-$node.txt" | tr '\n' ' ')"
done
# The tags of the line NAME=:TAG:TAG: in FILE, sorted, one a line.
tags_of() { sed -n "s/^$1=//p" "$2" | tr ':' '\n' | sed '/^$/d' | sort; }
check "udev: the gadget's node is tagged uaccess and seat" \
  [ "$(tags_of TAGS /out/udev-lp0.txt | tr '\n' ' ')" = "seat uaccess " ]
check "udev: the gadget's node has those tags now" \
  [ "$(tags_of CURRENT_TAGS /out/udev-lp0.txt | tr '\n' ' ')" = "seat uaccess " ]
check "udev: the seat rules grant it to the user at the seat" grep -qx "run: 'uaccess'" /out/udev-lp0.txt
# udevadm names each rule by the file it read (Debian's /lib is /usr/lib) and its line.
ours="/usr$rules/60-tavi-marlo.rules"
check "udev: our rule gives the gadget's node the group lp" \
  grep -qE "^lp0: $ours:[0-9]+ GROUP $lp_gid\$" /out/udev-lp0.log
check "udev: our rule gives it mode 0660" grep -qE "^lp0: $ours:[0-9]+ MODE 0660\$" /out/udev-lp0.log
check "udev: the node is set root, lp, 0660" \
  grep -qx "lp0: Setting permissions /dev/usb/lp0, uid=0, gid=$lp_gid, mode=0660" /out/udev-lp0.log
check "udev: /dev/usb/lp0 is root:lp 0660" [ "$(stat -c '%U:%G %a' /dev/usb/lp0)" = "root:lp 660" ]
check "udev: the other printer's node has no tags" \
  [ -z "$(tags_of TAGS /out/udev-lp1.txt)$(tags_of CURRENT_TAGS /out/udev-lp1.txt)" ]
check "udev: the seat rules grant the other printer to nobody" \
  bash -c '! grep -q uaccess /out/udev-lp1.txt && ! grep -q "^lp1: .*uaccess" /out/udev-lp1.log'
check "udev: our rule was read for the other printer too" \
  grep -qx "Reading rules file: $ours" /out/udev-lp1.log
check "udev: and left it alone" bash -c "! grep -q '^lp1: $ours' /out/udev-lp1.log"

run "$tool" --list
printf '%s\n' "$out" >/out/list.txt
echo "note --list: $(tr '\n' '|' </out/list.txt)"
check "--list: the gadget is the printer this tool upgrades" \
  grep -qi '^USB000  0525:A4A8  /dev/usb/lp0  USB\\VID_0525&PID_A4A8\\VM0001  本工具升级的打印机$' /out/list.txt
check "--list: the other gadget is another printer" \
  grep -qi '^USB001  1d6b:0104  /dev/usb/lp1  .*  其他打印机$' /out/list.txt

for bytes in 0 65537 $((16 * 1024 * 1024)); do
  image=/tmp/firmware-$bytes.acl
  head -c "$bytes" /dev/urandom >"$image"
  received=/tmp/received-$bytes
  cat /dev/g_printer0 >"$received" &
  reader=$!
  cat /dev/g_printer1 >/tmp/received-other &
  other_reader=$!
  began=$SECONDS
  run "$tool" "$image"
  if [ "$bytes" = 0 ]; then
    # An empty file is refused before any printer is opened: the gadget receives nothing.
    check "0 bytes: status $(status_of EmptyFile)" [ "$status" = "$(status_of EmptyFile)" ]
    [ "$status" = "$(status_of EmptyFile)" ] || echo "note 0 bytes: status $status, '$out' '$err'"
  else
    check "$bytes bytes: status 0 and '$sent'" outcome 0 "$sent"
    [ "$status" = 0 ] || echo "note $bytes bytes: status $status, '$out' '$err'"
  fi
  grows_to "$received" "$bytes" 60
  sleep 0.5
  kill "$reader" "$other_reader"
  wait "$reader" "$other_reader" 2>/dev/null
  echo "note $bytes bytes: received $(stat -c %s "$received") bytes in $((SECONDS - began)) s"
  check "$bytes bytes: the gadget received exactly the file" cmp -s "$image" "$received"
  check "$bytes bytes: the other printer received nothing" [ ! -s /tmp/received-other ]
  rm -f "$image" "$received" /tmp/received-other
done

# The printer takes the image's last bytes only after a pause: the program ends, with "sent",
# only once they went out.
held_tail_start
run "$tool" "$held_image"
check "held tail: status 0 and '$sent'" outcome 0 "$sent"
check "held tail: the program ended only after the printer took the last byte" \
  [ -e "$held_resumed" ]
held_tail_finish
image=$held_image

# The node held open by another program: usblp admits one opener.
(exec sleep 60) 3>/dev/usb/lp0 &
holder=$!
tries=0
until [ -e "/proc/$holder/fd/3" ] || ((tries++ > 100)); do sleep 0.1; done
run "$tool" "$image"
kill "$holder"
wait "$holder" 2>/dev/null
echo "note busy: status $status, '${err//$'\n'/ | }'"
check "busy: status $(status_of DeviceNotOpened) and '$not_opened'" \
  outcome "$(status_of DeviceNotOpened)" "$not_opened"
check "busy: the system's reason" grep -q "busy" /tmp/tool.err

# A user outside the node's group.
chmod 0660 /dev/usb/lp0
chgrp lp /dev/usb/lp0
run setpriv --reuid=65534 --regid=65534 --clear-groups "$tool" "$image"
echo "note nobody: status $status, '${err//$'\n'/ | }'"
check "nobody: status $(status_of DeviceNotOpened) and '$not_opened'" \
  outcome "$(status_of DeviceNotOpened)" "$not_opened"
check "nobody: the remedy names the group lp" grep -q "usermod -aG lp" /tmp/tool.err

# Unplugged in the middle of the image: "send failed", never "sent", and no hang.
readonly taken=$((256 * 1024))
head -c $((16 * 1024 * 1024)) /dev/urandom >"$image"
(head -c "$taken" /dev/g_printer0 >/tmp/received; exec sleep 3600) &
reader=$!
timeout 300 "$tool" "$image" >/tmp/tool.out 2>/tmp/tool.err &
program=$!
check "unplug: the gadget took the first $taken bytes" grows_to /tmp/received "$taken" 60
echo "" >"$TAVI_GADGET/UDC"
began=$SECONDS
status=0
wait "$program" || status=$?
out=$(cat /tmp/tool.out)
err=$(cat /tmp/tool.err)
echo "note unplug: status $status $((SECONDS - began)) s after the unplug, '$out' '$err'"
check "unplug: status $(status_of SendFailed) and '$failed'" outcome "$(status_of SendFailed)" "$failed"
kill "$reader" 2>/dev/null
finish
