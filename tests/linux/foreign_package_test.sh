#!/usr/bin/env bash
# The terminal package of another architecture, from its own cross-built tree: made by cpack,
# of that architecture, its dependencies the packages of that architecture's libraries that the
# program needs, lintian-clean, its program hardened; unpacked, its program tells its version and
# sends to faked printers under the architecture's emulator.
#   foreign_package_test.sh TREE ARCHITECTURE VERSION PROGRAM PACKAGE SEND_TEST EMULATOR...
set -euo pipefail
tree=$1
architecture=$2
version=$3
program=$4
package=$5
send_test=$6
shift 6
emulator=("$@")
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"

if ! (cd "$tree" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log"
  echo "FAILED cpack -G DEB in $tree"
  exit 1
fi
deb=$scratch/out/${package}_${version}_${architecture}.deb
check "cpack made $(basename "$deb")" test -f "$deb"
[ -f "$deb" ] || exit 1
dpkg-deb -I "$deb" | sed 's/^/       /'
field() {  # field NAME: the control field's value
  dpkg-deb -f "$deb" "$1"
}
check "its architecture is $architecture" test "$(field Architecture)" = "$architecture"
check "its version is $version" test "$(field Version)" = "$version"

root=$scratch/root
dpkg -x "$deb" "$root"
binary=$root/usr/bin/$program
check "$program in usr/bin" test -x "$binary"
[ -x "$binary" ] || exit 1

# Each library the program needs is of this architecture's multiarch folders, and the package
# that holds it (of this architecture) is among the dependencies.
multiarch=$(dpkg-architecture -a "$architecture" -qDEB_HOST_MULTIARCH 2>/dev/null)
depends=$(field Depends)
depended=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")  # the package names, a line each
mapfile -t needed < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "$program needs libraries (${needed[*]})" test "${#needed[@]}" -gt 0
for soname in "${needed[@]}"; do
  owner=
  for folder in "/lib/$multiarch" "/usr/lib/$multiarch"; do
    owner=$(dpkg -S "$folder/$soname" 2>/dev/null | sed -n '1s/:.*//p' || true)
    [ -z "$owner" ] || break
  done
  check "$soname is $architecture's, of ${owner:-no package}, a dependency" \
    grep -qxF -- "${owner:-none}" <<<"$depended"
done
check "no dependency names another architecture" \
  test -z "$(grep -Eo '[a-z0-9.+-]+:[a-z0-9]+' <<<"$depends" || true)"
check "no dependency is a cross toolchain's library" \
  test -z "$(grep -Eo '[a-z0-9.+-]+-cross' <<<"$depends" || true)"

status=0
"$(dirname "$0")/../../tools/lint-package.sh" "$deb" >"$scratch/lintian" 2>&1 || status=$?
sed 's/^/       lintian: /' "$scratch/lintian"
check "lintian reports no error and no warning" test "$status" -eq 0

# Hardened as the amd64 programs, less the control-flow check, which looks for amd64's
# protection. The build machine's objdump cannot disassemble this architecture (its complaint is
# dropped): the stack-clash check says "unknown", as on amd64.
status=0
hardening-check --nocfprotection "$binary" >"$scratch/hardening" 2>/dev/null || status=$?
sed 's/^/       hardening-check: /' "$scratch/hardening"
check "hardening-check passes" test "$status" -eq 0

check "$program tells its version under ${emulator[0]}" \
  test "$("${emulator[@]}" "$binary" --version)" = "$program $version"
if "$send_test" --gtest_color=no "${emulator[@]}" "$binary" >"$scratch/send.log" 2>&1; then
  echo "ok     the packaged $program sends to faked printers under ${emulator[0]}"
else
  sed 's/^/       /' "$scratch/send.log"
  echo "FAILED the packaged $program sends to faked printers under ${emulator[0]}"
  failed=1
fi
exit $failed
