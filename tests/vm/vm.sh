#!/usr/bin/env bash
# The test VM: Debian's stock kernel under qemu (software emulation) with a USB printer gadget on
# a software USB controller pair and the kernel's USB printer driver, a root with Wine for both
# architectures and a booted prefix. Kernel, root image and prefix are built once from Debian's
# archive and cached outside the source tree, keyed by a hash of their recipe.
#
#   vm.sh image                         build the cache unless it is there; print its folder
#   vm.sh run PAYLOAD OUT [TAG=DIR]...  boot once and run PAYLOAD (a script of the source tree,
#                                       relative to its root) inside; OUT is shared in writable as
#                                       /out, each DIR read-only as /TAG, the source tree as /src;
#                                       the console goes to OUT/console.log; exits with the
#                                       payload's status
#   vm.sh case NAME OUT                 run tests/vm/cases/NAME.sh with the shipped and the 64-bit
#                                       build and the native tree shared in (/i686, /x64,
#                                       /native); converts its screenshots and prints the
#                                       console's tail when it fails
#
# Environment: TAVI_VM_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/tavi_marlo/vm), TAVI_VM_MIRROR
# (Debian mirror for the root), TAVI_I686_DIR, TAVI_X64_DIR and TAVI_NATIVE_DIR (default
# build/i686, build/x64, build/native), TAVI_VM_APPEND (more kernel arguments, for a payload's
# settings).
# Exit status 77: qemu cannot run here at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
cache_base=${TAVI_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavi_marlo/vm}
readonly boot_timeout=1200 prepare_timeout=1800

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

# qemu with the measured flags: no SMAP on the emulated CPU, or every Wine process dies.
boot() {  # image, payload (path inside the VM), log, timeout, writable?, shares (TAG=DIR[+])...
  local image=$1 payload=$2 log=$3 limit=$4 snapshot=$5
  shift 5
  local kernel_dir
  kernel_dir=$(dirname "$image")
  local args=() tags=() share tag dir
  for share in "$@"; do
    tag=${share%%=*}
    dir=${share#*=}
    if [ "${dir%+}" != "$dir" ]; then
      args+=(-virtfs "local,path=${dir%+},mount_tag=$tag,security_model=none")
      tags+=("$tag+")
    else
      args+=(-virtfs "local,path=$dir,mount_tag=$tag,security_model=none,readonly=on")
      tags+=("$tag")
    fi
  done
  local list
  list=$(IFS=,; echo "${tags[*]}")
  [ "$snapshot" = snapshot ] && args+=(-snapshot)
  local rc=0
  timeout --kill-after=10 "$limit" qemu-system-x86_64 \
    -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 4096 -nographic -no-reboot -nic none \
    -kernel "$kernel_dir/vmlinuz" -initrd "$kernel_dir/initrd.img" \
    -append "console=ttyS0 panic=-1 quiet loglevel=3 tavi.payload=$payload tavi.shares=$list ${TAVI_VM_APPEND:-}" \
    -drive "file=$image,format=raw,if=virtio" "${args[@]}" </dev/null >"$log" 2>&1 || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "vm: the VM did not finish within $limit s" >&2
    return 124
  fi
  [ "$rc" -eq 0 ] || { echo "vm: qemu failed ($rc)" >&2; return "$rc"; }
  local status
  status=$(sed -n 's/^tavi-vm: payload exit \([0-9]*\).*/\1/p' "$log" | tr -d '\r' | tail -1)
  [ -n "$status" ] || { echo "vm: the payload never reported" >&2; return 125; }
  return "$status"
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
    if ! boot "$dir.new/root.img" /src/tests/vm/recipe/prepare.sh "$dir.new/prepare.log" "$prepare_timeout" \
        keep "src=$src"; then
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
  echo "$dir"
}

run() {
  skip_unless_qemu
  local payload=$1 out=$2
  shift 2
  local dir
  dir=$(image | tail -1) || return
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  local began=$SECONDS rc=0
  boot "$dir/root.img" "/src/$payload" "$out/console.log" "$boot_timeout" snapshot \
    "src=$src" "out=$out+" "$@" || rc=$?
  echo "vm: boot and payload took $((SECONDS - began)) s; console: $out/console.log"
  return "$rc"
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
  *) sed -n '2,22p' "$0" >&2; exit 2 ;;
esac
