# Sourced by the payloads inside the VM: the Wine session on the VM's booted prefix (the same
# settings as the tool's other Wine runs), the tool's texts from their home, the driver, and the
# reporting of checks ("ok NAME" / "FAIL NAME" lines on the console; the payload fails when one
# check did).
# shellcheck shell=bash
set -uo pipefail
# The settings the prefix was booted with when the image was built.
# shellcheck source=/dev/null
. /root/wine.env

readonly driver=/x64/tavi_driver.exe
# shellcheck source=tools/facts.sh
. /src/tools/facts.sh
caption=$(fact DIALOG_CAPTION)
readonly caption
failures=0

uptime_seconds() { cut -d' ' -f1 /proc/uptime; }
ok() { echo "ok $*"; }
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
# check NAME COMMAND...: one check, passed when COMMAND succeeds.
check() {
  local name=$1
  shift
  if "$@"; then ok "$name"; else fail "$name"; fi
}
finish() {
  session_stop
  echo "note $failures checks failed"
  exit $((failures == 0 ? 0 : 1))
}

# The display (DISPLAY, its server's process TAVI_XVFB) and the persistent Wine server of every
# Wine command of the payload were up when the machine was saved (tests/vm/standby.sh); the
# payload adds its driver.
session_start() {
  driver_start
  echo "note Wine session ready at $(uptime_seconds) s"
}
session_stop() {
  exec 7>&- 8<&-
  timeout 30 wineserver -k >/dev/null 2>&1
  timeout 30 wineserver -w >/dev/null 2>&1
  [ -z "${TAVI_XVFB:-}" ] || kill "$TAVI_XVFB" 2>/dev/null
}

# The payload's setting NAME: tavi.NAME=VALUE on its line (TAVI_VM_APPEND on the host).
setting() { tr ' ' '\n' <<<"${TAVI_VM_LINE:-}" | sed -n "s/^tavi\.$1=//p"; }

# drive NAME ARGS...: one command of the driver, its output and its exit code. One driver
# serves the whole payload, a command a line: each Wine process start costs seconds here.
driver_pid=
driver_start() {
  rm -f /tmp/driver.in /tmp/driver.out
  mkfifo /tmp/driver.in /tmp/driver.out
  wine "$driver" serve </tmp/driver.in >/tmp/driver.out 2>>/tmp/driver.log &
  driver_pid=$!
  exec 7>/tmp/driver.in 8</tmp/driver.out
}
drive() {
  kill -0 "$driver_pid" 2>/dev/null || return 125
  local IFS=$'\t' line
  printf '%s\n' "$*" >&7
  while IFS= read -r -t 900 line <&8; do
    case $line in
      exit=*) return "${line#exit=}" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
  # Stuck or gone: the commands after this one fail at once.
  kill "$driver_pid" 2>/dev/null
  return 124
}

# The dialog, once the tool has shown it. The first Wine windows of a payload come slowly when
# other VMs share the host's cores (measured: over two minutes beside four more VMs on a loaded
# host); the waits for them stay well within a case's own time-out (25 minutes).
wait_dialog() {
  local until=$((SECONDS + 600))
  local reading
  while ((SECONDS < until)); do
    if reading=$(drive dump "$caption" 2>/dev/null); then
      printf '%s\n' "$reading"
      return 0
    fi
  done
  return 1
}

# The ids of the Wine processes whose command line names PROGRAM.
pids_of() {
  local entry
  for entry in /proc/[0-9]*; do
    case $(readlink "$entry/exe" 2>/dev/null) in */wine*) ;; *) continue ;; esac
    if tr '\0' ' ' <"$entry/cmdline" 2>/dev/null | grep -q -- "$1"; then echo "${entry#/proc/}"; fi
  done
}

# 32 or 64: the word size of the ELF program a process runs (Wine's loader or preloader).
bits_of() {
  local class
  class=$(od -An -tu1 -j4 -N1 "/proc/$1/exe" 2>/dev/null | tr -d ' ')
  case $class in 1) echo 32 ;; 2) echo 64 ;; *) echo unknown ;; esac
}

# Waits up to SECONDS for process PID to end.
ended_within() {
  local pid=$1 until=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < until)) || return 1
    sleep 0.2
  done
}

# The value of KEY in the driver's KEY=VALUE output.
value_of() { sed -n "s/^$1=//p" | head -1; }

screenshot() { xwd -root -silent -display "$DISPLAY" >"/out/$1.xwd"; }

# A message of the tool, from its home: kMsgDeviceNotOpened is the fact MSG_DEVICE_NOT_OPENED.
message() { fact "MSG$(sed 's/^kMsg//; s/\([A-Z]\)/_\1/g' <<<"$1" | tr '[:lower:]' '[:upper:]')"; }
path_control=$(sed -n 's/^#define IDC_PATH \([0-9]*\)$/\1/p' /src/res/resource.h)
readonly path_control

# start_tool BUILD: BUILD's exe, started from the folder /tmp/tool; waits for its dialog and
# prints the driver's reading of it. tool_pid: its Wine process.
tool_pid=
start_tool() {
  mkdir -p /tmp/tool
  cp "/$1/tavi_marlo.exe" /tmp/tool/
  (cd /tmp/tool && exec timeout 900 wine /tmp/tool/tavi_marlo.exe >>"/tmp/tool-$1.log" 2>&1) &
  wait_dialog || return 1
  tool_pid=$(pids_of tavi_marlo.exe | head -1)
}
# Presses 退出 and waits for the tool to end.
stop_tool() {
  drive click "$caption" 2 >/dev/null
  ended_within "${tool_pid:-0}" 30
}

# The printer gadget as the USB printing-support driver would register it, under the identifiers
# the gadget carries, its device link at the real usblp node.
attach_gadget_printer() {
  local vendor product serial instance
  vendor=$(cat "$TAVI_GADGET/idVendor") product=$(cat "$TAVI_GADGET/idProduct")
  serial=$(cat "$TAVI_GADGET/strings/0x409/serialnumber")
  printf -v instance 'USB\\VID_%04X&PID_%04X\\%s' "$vendor" "$product" "$serial"
  /src/tools/printer.sh attach "$WINEPREFIX" "$instance" 1 /dev/usb/lp0
}

# upgrade FILE MS: types FILE's path into the dialog, presses confirm and waits up to MS for the
# tool's message box, whose text goes to box_text; the box is then answered.
# shellcheck disable=SC2034  # read by the payloads
box_text=
upgrade() {
  drive set-text "$caption" "$path_control" "Z:${1//\//\\}" >/dev/null
  drive click "$caption" 1 >/dev/null
  # shellcheck disable=SC2034  # read by the payloads
  box_text=$(drive msgbox "$caption" "$2" | value_of box.text)
}

# Waits up to SECONDS for FILE to hold BYTES bytes; true when it does.
grows_to() {
  local file=$1 bytes=$2 until=$((SECONDS + $3))
  until [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$bytes" ]; do
    ((SECONDS < until)) || return 1
    sleep 0.2
  done
}
sha() { sha256sum <"$1" | cut -c1-64; }

# A printer that takes the image's last bytes only after a pause. The gadget queues its q_len
# receive buffers (8192 bytes each, as large as each of usblp's transfers) at its reader's first
# read; with the reader paused after one byte, the transfer that carries the image's last byte
# waits. A sender may say "sent" only once that byte went out: a close before it cancels the
# transfer in the driver, and the printer never gets it.
#   held_tail_start        writes held_image (held_bytes long) and starts the paused reader
#   [ -e "$held_resumed" ] the reader has resumed: the sender may have finished
#   held_tail_finish       stops the reader, checks that the gadget received exactly the image
readonly held_image=/tmp/firmware-held.acl held_received=/tmp/received-held \
  held_resumed=/tmp/reader-resumed held_pause=8
held_bytes=
held_reader=
held_tail_start() {
  local q_len
  q_len=$(cat "$TAVI_GADGET/functions/printer.usb0/q_len")
  held_bytes=$((q_len * 8192 + 1))
  head -c "$held_bytes" /dev/urandom >"$held_image"
  rm -f "$held_received" "$held_resumed"
  (dd bs=1 count=1 status=none && sleep "$held_pause" && : >"$held_resumed" && exec cat) \
    </dev/g_printer0 >"$held_received" &
  held_reader=$!
  sleep 1  # the reader's first read has queued the buffers
}
held_tail_finish() {
  grows_to "$held_received" "$held_bytes" 60
  sleep 0.5
  kill "$held_reader"
  wait "$held_reader" 2>/dev/null
  echo "note held tail: $held_bytes bytes sent, $(stat -c %s "$held_received") received"
  check "held tail: the gadget received exactly the file" cmp -s "$held_image" "$held_received"
  rm -f "$held_received" "$held_resumed"
}
