#!/usr/bin/env bash
# The payload of the boot that is saved once the image is built (run from the source tree, shared
# in as share0): brings the Wine session up (a display, a persistent server, Wine's services and
# the prefix's 32-bit side once started), lets go of the source tree (qemu cannot save a machine
# while a 9p share is mounted) and waits on the control port. Each restored copy of the machine
# is given one line there:
#   tavi.time=EPOCH tavi.payload=SCRIPT tavi.shares=TAG,TAG... [settings of the payload]
# It sets the clock, mounts the Nth share of the list from the 9p device shareN at /TAG (a tag
# ending in '+' is writable), and runs SCRIPT with bash in the session; the image's init reports
# its status. The payload reads the whole line in TAVI_VM_LINE.
set -uo pipefail
readonly copy=/run/tavi-standby.sh
# bash reads its script as it runs it: it runs on from a copy, off the share.
if [ "$0" != "$copy" ]; then
  cp "$0" "$copy" && exec bash "$copy"
  exit 1
fi
say() { echo "tavi-vm: $* at $(cut -d' ' -f1 /proc/uptime) s"; }
umount /share0 || { say "cannot let go of the source tree"; exit 1; }

# The settings the prefix was booted with when the image was built.
# shellcheck source=/dev/null
. /root/wine.env
Xvfb :1 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
export TAVI_XVFB=$! DISPLAY=:1
tries=0
until [ -e /tmp/.X11-unix/X1 ] || ((tries++ > 300)); do sleep 0.1; done
timeout 60 wineserver -p >>/tmp/wine.log 2>&1 || { say "wineserver failed"; exit 1; }
# The session's first program starts Wine's services; a 32-bit one loads the 32-bit side.
status=0
timeout 900 wine 'C:\windows\syswow64\cmd.exe' /c exit >>/tmp/wine.log 2>&1 || status=$?
[ "$status" = 0 ] || { say "no 32-bit program ran ($status)"; exit 1; }
say "Wine session up"

modprobe virtio_console || { say "no virtio console"; exit 1; }
port=
tries=0
while [ -z "$port" ] && ((tries++ < 100)); do
  for entry in /sys/class/virtio-ports/*; do
    [ "$(cat "$entry/name" 2>/dev/null)" = tavi.ctl ] && [ -c "/dev/${entry##*/}" ] &&
      port=/dev/${entry##*/}
  done
  [ -n "$port" ] || sleep 0.1
done
[ -n "$port" ] || { say "no control port"; exit 1; }
sync
say standby
IFS= read -r line <"$port"
export TAVI_VM_LINE=$line
argument() { tr ' ' '\n' <<<"$TAVI_VM_LINE" | sed -n "s/^tavi\.$1=//p"; }
say restored
date -s "@$(argument time)" >/dev/null
slot=0
for tag in $(argument shares | tr ',' ' '); do
  name=${tag%+}
  # The options of the image's own shares.
  options=trans=virtio,version=9p2000.L,msize=524288,cache=none
  [ "$name" = "$tag" ] && options=$options,ro
  mkdir -p "/$name"
  mount -t 9p -o "$options" "share$slot" "/$name" || say "cannot mount $name"
  slot=$((slot + 1))
done
payload=$(argument payload)
say "payload $payload"
cd /tmp && exec bash "$payload"
