#!/usr/bin/env bash
# The Debian package from the install rules: made with CPack, unpacked into a scratch root, and
# the installed program started from there.
#   package_test.sh BUILD_TREE VERSION
set -euo pipefail
tree=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok     $what"; else echo "FAILED $what"; failed=1; fi
}

(cd "$tree" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)
check "cpack made a .deb ($deb)" test -n "$deb"
[ -n "$deb" ] || exit 1
dpkg-deb -I "$deb" >"$scratch/info"
check "its version is $version" grep -q "Version: $version" "$scratch/info"
check "it declares its dependencies" grep -q "Depends:.*libgtk-3-0" "$scratch/info"
dpkg -x "$deb" "$scratch/root"
root=$scratch/root/usr
check "the program is in bin" test -x "$root/bin/tavi_marlo"
check "the menu entry is in share/applications" test -f "$root/share/applications/tavi_marlo.desktop"
for line in Exec=tavi_marlo Icon=tavi_marlo; do
  check "the menu entry says $line" grep -qx "$line" "$root/share/applications/tavi_marlo.desktop"
done
for size in 16 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/tavi_marlo.png
  check "the ${size}px icon is ${size}x${size}" \
    bash -c "identify -format '%wx%h' '$icon' | grep -qx '${size}x${size}'"
done
check "the installed program starts and tells its version" \
  bash -c "'$root/bin/tavi_marlo' --version | grep -qx 'tavi_marlo $version'"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/tavi_marlo" >/dev/null 2>&1 || status=$?
check "without a file or a desktop it exits with the usage status (got $status)" test "$status" -eq 2
exit $failed
