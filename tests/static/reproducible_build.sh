#!/usr/bin/env bash
# Two clean builds of the shipped exe, from copies of the sources in two different folders (of
# different depths), must give the same bytes: no time stamp, no folder name in the binary.
#   reproducible_build.sh <source tree>
set -euo pipefail
source_tree=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build() {  # folder: copies the sources there and builds the i686 tree with the usual recipe
  mkdir -p "$1"
  tar -C "$source_tree" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
  "$1/tools/build.sh" i686 >"$1.log" 2>&1 || { cat "$1.log" >&2; exit 1; }
}

first=$scratch/one
second=$scratch/another/place/of/the/sources
build "$first"
build "$second"
exe=build/i686/tavi_marlo.exe
if ! cmp -s "$first/$exe" "$second/$exe"; then
  echo "the two builds differ in $(cmp -l "$first/$exe" "$second/$exe" | wc -l) bytes; first:" >&2
  cmp -l "$first/$exe" "$second/$exe" | head -5 >&2
  exit 1
fi
echo "two builds in two folders: the same $(stat -c %s "$first/$exe") bytes"
