#!/usr/bin/env bash
# Makes the Debian packages of a build tree into a folder, as the release makes them: the same
# bytes from the same commit wherever, whenever and by whomever they are made. The file times come
# from SOURCE_DATE_EPOCH (the tree's packing sets it from the last commit unless the caller did);
# the umask is fixed here, since cpack gives the members of each package its modes.
#   package.sh TREE OUT
set -euo pipefail
if [ $# -ne 2 ]; then
  sed -n '6p' "$0" >&2
  exit 2
fi
tree=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
umask 022
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$tree" && LC_ALL=C.UTF-8 TZ=UTC cpack -G DEB -B "$out" >"$log" 2>&1); then
  cat "$log" >&2
  echo "package: cpack failed in $tree" >&2
  exit 1
fi
rm -rf "$out/_CPack_Packages"
