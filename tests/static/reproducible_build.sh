#!/usr/bin/env bash
# The shipped exes of a build tree (the dialog and the console program) and a clean build of a
# copy of its sources in another folder (of another depth) must be the same bytes: no time stamp,
# no folder name in the binary.
#   reproducible_build.sh <source tree> <i686 build tree of those sources>
set -euo pipefail
source_tree=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
# shellcheck source=tools/facts.sh
. "$source_tree/tools/facts.sh"
names=(tavi_marlo.exe "$(fact CONSOLE_EXE)")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for name in "${names[@]}"; do
  [ -e "$tree/$name" ] || { echo "no $tree/$name: tools/build.sh i686" >&2; exit 1; }
done
copy=$scratch/another/place/of/the/sources
mkdir -p "$copy"
tar -C "$source_tree" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
"$copy/tools/build.sh" i686 >"$copy.log" 2>&1 || { cat "$copy.log" >&2; exit 1; }
for name in "${names[@]}"; do
  exe=$tree/$name
  rebuilt=$copy/build/i686/$name
  if ! cmp -s "$exe" "$rebuilt"; then
    echo "$exe and a clean build in another folder differ in $(cmp -l "$exe" "$rebuilt" | wc -l)" \
      "bytes (is that tree built from these sources?); first:" >&2
    cmp -l "$exe" "$rebuilt" | head -5 >&2
    exit 1
  fi
  echo "the tree's $name and a clean build in another folder: the same $(stat -c %s "$exe") bytes"
done
