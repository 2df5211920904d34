#!/usr/bin/env bash
# The test VM: Debian's stock kernel under qemu (software emulation) with a USB printer gadget on
# a software USB controller pair and the kernel's USB printer driver, a root with Wine for both
# architectures and a booted prefix. Kernel, root image and prefix are built once from Debian's
# archive and cached outside the source tree, keyed by a hash of their recipe; the machine is then
# booted once more, brought up to a running Wine session and saved (tests/vm/standby.sh), keyed
# by that script and the machine's definition too. Every run restores that machine on a disk
# overlay of its own, so it starts pristine without a boot.
#
#   vm.sh image                         build the cache unless it is there; print the saved
#                                       machine's folder
#   vm.sh run PAYLOAD OUT [TAG=DIR]...  restore the machine and run PAYLOAD (a script of the
#                                       source tree, relative to its root) inside; OUT is shared
#                                       in writable as /out, each DIR read-only as /TAG (at most
#                                       five), the source tree as /src; the console goes to
#                                       OUT/console.log; exits with the payload's status
#   vm.sh case NAME OUT                 run tests/vm/cases/NAME.sh with the shipped and the 64-bit
#                                       build and the native tree shared in (/i686, /x64,
#                                       /native); converts its screenshots and prints the
#                                       console's tail when it fails
#
# Environment: TAVI_VM_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/tavi_marlo/vm), TAVI_VM_MIRROR
# (Debian mirror for the root), TAVI_I686_DIR, TAVI_X64_DIR and TAVI_NATIVE_DIR (default
# build/i686, build/x64, build/native), TAVI_VM_APPEND (more words of the payload's line,
# tavi.NAME=VALUE, for its settings).
# Exit status 77: qemu cannot run here at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
cache_base=${TAVI_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavi_marlo/vm}
readonly boot_timeout=1200 prepare_timeout=1800 standby_timeout=1800
# A saved machine has its 9p devices for good: share0 to share7, each given a folder (or an empty
# one) when it is restored.
readonly share_slots=8

skip_unless_qemu() {
  if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "vm: SKIPPED: no qemu-system-x86_64 here (tools/setup.sh installs it)"
    exit 77
  fi
}

# The cache key: every file of the recipe, and the Wine settings the prefix is booted with.
recipe_key() {
  (cd "$src" && sha256sum tests/vm/recipe/* tools/wine-env.sh) | sha256sum | cut -c1-16
}

# qemu with the measured flags: no SMAP on the emulated CPU, or every Wine process dies. The
# console is the serial port on qemu's standard output. The host backs the guest's memory with
# huge pages, so a restored machine, whose pages lie all over it, holds its whole memory at once:
# 2 GiB, where a case uses well under one.
machine_args=()
machine() {  # kernel folder, kernel arguments
  machine_args=(-accel "tcg,thread=multi" -cpu "max,-smap" -smp 2 -m 2048 -nodefaults -display none
    -no-reboot -nic none -serial stdio -kernel "$1/vmlinuz" -initrd "$1/initrd.img"
    -append "console=ttyS0 panic=-1 quiet loglevel=3 $2")
}

# The devices of the saved machine, the same when it is saved and when it is restored: its disk,
# the share slots and the control port, a virtio serial port tavi.ctl whose input is the FIFO
# CONTROL.in (qemu writes to the file CONTROL.out). A share is DIR, or DIR+ for writable.
devices_args=()
devices() {  # disk (qcow2), control, empty folder, shares...
  local disk=$1 control=$2 empty=$3 slot dir
  shift 3
  devices_args=(-drive "file=$disk,format=qcow2,if=virtio" -device virtio-serial-pci
    -chardev "pipe,id=control,path=$control" -device "virtserialport,chardev=control,name=tavi.ctl")
  for ((slot = 0; slot < share_slots; slot++)); do
    dir=${1:-$empty}
    [ $# -eq 0 ] || shift
    if [ "${dir%+}" != "$dir" ]; then
      devices_args+=(-virtfs "local,path=${dir%+},mount_tag=share$slot,security_model=none")
    else
      devices_args+=(-virtfs "local,path=$dir,mount_tag=share$slot,security_model=none,readonly=on")
    fi
  done
  [ $# -eq 0 ] || { echo "vm: more shares than the machine's $share_slots" >&2; return 2; }
}
readonly standby_append="tavi.payload=/share0/tests/vm/standby.sh tavi.shares=share0"

# The key of the saved machine: the image's, the standby script's, the machine's definition and
# the qemu that saves and restores it.
standby_key() {
  { echo "$1"; cat "$here/standby.sh"; declare -f machine devices save_standby; echo "$standby_append"
    qemu-system-x86_64 --version; } | sha256sum | cut -c1-16
}

# The payload's status from the console: the image's init reports it.
payload_status() {  # log
  local status
  status=$(sed -n 's/^tavi-vm: payload exit \([0-9]*\).*/\1/p' "$1" | tr -d '\r' | tail -1)
  [ -n "$status" ] || { echo "vm: the payload never reported" >&2; return 125; }
  return "$status"
}
qemu_status() {  # qemu's exit status, time limit
  if [ "$1" -eq 124 ] || [ "$1" -eq 137 ]; then
    echo "vm: the VM did not finish within $2 s" >&2
    return 124
  fi
  [ "$1" -eq 0 ] || { echo "vm: qemu failed ($1)" >&2; return "$1"; }
}

# The image's first boot, on its raw root, writable, with the source tree shared in as /src.
prepare() {  # image folder, log
  local rc=0
  machine "$1" "tavi.payload=/src/tests/vm/recipe/prepare.sh tavi.shares=src"
  timeout --kill-after=10 "$prepare_timeout" qemu-system-x86_64 "${machine_args[@]}" \
    -drive "file=$1/root.img,format=raw,if=virtio" \
    -virtfs "local,path=$src,mount_tag=src,security_model=none,readonly=on" \
    </dev/null >"$2" 2>&1 || rc=$?
  qemu_status "$rc" "$prepare_timeout" && payload_status "$2"
}

# A folder of its own for one qemu's disk overlay and FIFOs, gone when the script ends.
scratch=
make_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavi-vm.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir "$scratch/empty"
  mkfifo "$scratch/control.in"
  : >"$scratch/control.out"
}

# Boots the machine on an overlay of the image up to its Wine session and saves it into DEST:
# DEST/disk.qcow2 and DEST/state (qemu's migration stream).
save_standby() {  # image folder, destination
  local image=$1 dest=$2 log=$2/console.log
  make_scratch
  # The image beside the saved disk, named relative to it: the cache may be moved as one folder.
  qemu-img create -q -f qcow2 -b ../root.img -F raw "$dest/disk.qcow2" || return
  machine "$image" "$standby_append"
  devices "$dest/disk.qcow2" "$scratch/control" "$scratch/empty" "$src" || return
  mkfifo "$scratch/monitor.in"
  : >"$scratch/monitor.out"
  timeout --kill-after=10 "$standby_timeout" qemu-system-x86_64 "${machine_args[@]}" \
    "${devices_args[@]}" -chardev "pipe,id=monitor,path=$scratch/monitor" -mon chardev=monitor \
    </dev/null >"$log" 2>&1 &
  local qemu=$! monitor
  exec {monitor}<>"$scratch/monitor.in"
  until grep -aq '^tavi-vm: standby' "$log"; do
    if ! kill -0 "$qemu" 2>/dev/null; then
      wait "$qemu" || true
      echo "vm: the machine ended before its standby" >&2
      return 1
    fi
    sleep 1
  done
  # Saved running (the machine idles, waiting), it runs again as soon as it is restored.
  printf '%s\n' 'migrate_set_parameter max-bandwidth 100G' \
    "migrate \"exec:cat >'$dest/state'\"" 'info migrate' quit >&"$monitor"
  local rc=0
  wait "$qemu" || rc=$?
  exec {monitor}>&-
  cp "$scratch/monitor.out" "$dest/monitor.log"
  qemu_status "$rc" "$standby_timeout" || return
  grep -q '^Migration status: completed' "$dest/monitor.log" ||
    { echo "vm: saving the machine failed:" >&2; tr -d '\r' <"$dest/monitor.log" >&2; return 1; }
}

image() {
  skip_unless_qemu
  local key dir
  key=$(recipe_key)
  dir="$cache_base/$key"
  mkdir -p "$cache_base"
  exec 9>"$cache_base/lock"
  flock 9
  if [ ! -e "$dir/ready" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "vm: building the VM's root needs root" >&2
      return 1
    fi
    local began=$SECONDS
    echo >&2 "vm: building the VM into $dir (Debian's archive; several minutes)"
    rm -rf "$dir.new"
    "$here/recipe/build.sh" "$dir.new" "${TAVI_VM_MIRROR:-}" >&2
    echo >&2 "vm: $(date +%T) first boot: i386 packages, Wine prefix"
    if ! prepare "$dir.new" "$dir.new/prepare.log"; then
      tail -40 "$dir.new/prepare.log" >&2
      return 1
    fi
    echo "$((SECONDS - began))" >"$dir.new/build-seconds"
    touch "$dir.new/ready"
    # Older recipes' images are of no more use.
    find "$cache_base" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name "$key.new" -exec rm -rf {} +
    mv "$dir.new" "$dir"
    echo >&2 "vm: cold build took $(cat "$dir/build-seconds") s"
  else
    echo >&2 "vm: cached image (its cold build took $(cat "$dir/build-seconds") s)"
  fi
  local standby
  standby="$dir/standby-$(standby_key "$key")"
  if [ ! -e "$standby/ready" ]; then
    local began=$SECONDS
    echo >&2 "vm: $(date +%T) booting the machine to its Wine session and saving it"
    rm -rf "$standby.new"
    mkdir "$standby.new"
    if ! save_standby "$dir" "$standby.new"; then
      tail -40 "$standby.new/console.log" >&2
      return 1
    fi
    echo "$((SECONDS - began))" >"$standby.new/build-seconds"
    touch "$standby.new/ready"
    # Older standbys of this image are of no more use.
    find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'standby-*' ! -name "${standby##*/}" \
      ! -name "${standby##*/}.new" -exec rm -rf {} +
    mv "$standby.new" "$standby"
    echo >&2 "vm: saving the machine took $(cat "$standby/build-seconds") s"
  fi
  echo "$standby"
}

run() {
  skip_unless_qemu
  local payload=$1 out=$2
  shift 2
  local standby
  standby=$(image | tail -1) || return
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  local began=$SECONDS shares=("$src" "$out+") tags=(src out+) share
  for share in "$@"; do
    tags+=("${share%%=*}")
    shares+=("${share#*=}")
  done
  make_scratch
  qemu-img create -q -f qcow2 -b "$standby/disk.qcow2" -F qcow2 "$scratch/disk.qcow2" || return
  machine "$(dirname "$standby")" "$standby_append"
  devices "$scratch/disk.qcow2" "$scratch/control" "$scratch/empty" "${shares[@]}" || return
  local log=$out/console.log rc=0 control
  timeout --kill-after=10 "$boot_timeout" qemu-system-x86_64 "${machine_args[@]}" \
    "${devices_args[@]}" -incoming "exec:cat '$standby/state'" </dev/null >"$log" 2>&1 &
  local qemu=$!
  # The line waits in the FIFO, held open, until the restored machine reads it.
  exec {control}<>"$scratch/control.in"
  printf '%s\n' "tavi.time=$(date +%s) tavi.payload=/src/$payload tavi.shares=$(IFS=,; echo "${tags[*]}") ${TAVI_VM_APPEND:-}" >&"$control"
  wait "$qemu" || rc=$?
  exec {control}>&-
  echo "vm: restore and payload took $((SECONDS - began)) s; console: $log"
  qemu_status "$rc" "$boot_timeout" || return
  payload_status "$log"
}

run_case() {
  skip_unless_qemu
  local name=$1 out=$2 rc=0
  rm -rf "$out"
  mkdir -p "$out"
  run "tests/vm/cases/$name.sh" "$out" "i686=${TAVI_I686_DIR:-$src/build/i686}" \
    "x64=${TAVI_X64_DIR:-$src/build/x64}" "native=${TAVI_NATIVE_DIR:-$src/build/native}" || rc=$?
  local shot
  for shot in "$out"/*.xwd; do
    [ -e "$shot" ] || continue
    convert "xwd:$shot" "${shot%.xwd}.png" && rm -f "$shot"
    echo "vm: screenshot ${shot%.xwd}.png"
  done
  if [ "$rc" -ne 0 ]; then
    echo "vm: case $name FAILED ($rc):"
    grep -a '^FAIL ' "$out/console.log" | tr -d '\r'
    echo "vm: the console's end:"
    tail -60 "$out/console.log" | tr -d '\r'
  else
    grep -a '^\(ok\|figure\|note\) ' "$out/console.log" | tr -d '\r' || true
  fi
  return "$rc"
}

case "${1:-}" in
  image) image ;;
  run) shift; run "$@" ;;
  case) shift; run_case "$@" ;;
  *) sed -n '2,27p' "$0" >&2; exit 2 ;;
esac
