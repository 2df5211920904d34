#!/usr/bin/env bash
# The amd64 packages of a build tree and those of a rebuild of a copy of its sources, made with
# the variations Debian's reproducibility checker applies to a build (another folder of another
# depth and a tree of another name, umask, locale, time zone, home, number of jobs, the kernel
# release that uname tells, an extra variable in the environment, another time of day), must be
# the same bytes; diffoscope shows where they differ when they do. The copy has no history: its
# builder sets SOURCE_DATE_EPOCH to the commit's time, as docs/fleet.md tells a user to.
#   reproducible_packages.sh SOURCE_TREE BUILD_TREE
set -euo pipefail
source_tree=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"

"$source_tree/tools/package.sh" "$tree" "$scratch/first"
epoch=$("$source_tree/tools/source-date.sh")
echo "       SOURCE_DATE_EPOCH=$epoch ($(date -u -d "@$epoch" '+%F %T UTC'))"

copy=$scratch/a/much/deeper/place/for/the/sources
mkdir -p "$copy" "$scratch/home"
tar -C "$source_tree" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -
second_jobs=1
[ "$(nproc)" -gt 1 ] && second_jobs=$(($(nproc) + 1))
varied() {  # varied COMMAND...: runs it as the second build runs everything
  (
    umask 0002
    env -u LANGUAGE LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 TZ=Pacific/Kiritimati HOME="$scratch/home" \
      SOURCE_DATE_EPOCH="$epoch" TAVI_VARIED_BUILD=yes setarch "$(uname -m)" --uname-2.6 "$@"
  )
}
started=$(date +%s)
if ! varied cmake -S "$copy" -B "$copy/build/varied" -DCMAKE_BUILD_TYPE=Release -DTAVI_TESTS=OFF \
  >"$scratch/second.log" 2>&1 ||
  ! varied cmake --build "$copy/build/varied" -j "$second_jobs" >>"$scratch/second.log" 2>&1 ||
  ! varied "$copy/tools/package.sh" "$copy/build/varied" "$scratch/second" >>"$scratch/second.log" 2>&1; then
  tail -n 40 "$scratch/second.log"
  echo "FAILED the varied rebuild"
  exit 1
fi
echo "       the varied rebuild (-j $second_jobs) took $(($(date +%s) - started)) s"

mapfile -t debs < <(cd "$scratch/first" && find . -maxdepth 1 -name '*.deb' -printf '%f\n' | LC_ALL=C sort)
check "the tree made its packages (${debs[*]})" test "${#debs[@]}" -gt 0
for deb in "${debs[@]}"; do
  echo "       first:  $(cd "$scratch/first" && sha256sum "$deb")"
  echo "       second: $( (cd "$scratch/second" && sha256sum "$deb") 2>/dev/null || echo "none")"
  if cmp -s "$scratch/first/$deb" "$scratch/second/$deb"; then
    check "$deb: the same bytes from the varied rebuild" true
  else
    check "$deb: the same bytes from the varied rebuild" false
    if [ -f "$scratch/second/$deb" ]; then
      diffoscope --text - --max-text-report-size 20000 "$scratch/first/$deb" \
        "$scratch/second/$deb" | sed 's/^/       /' || true
    fi
  fi
done
second=$(find "$scratch/second" -maxdepth 1 -name '*.deb' | wc -l)
check "and the rebuild made no other package" test "$second" -eq "${#debs[@]}"
exit $failed
