#!/usr/bin/env bash
# Builds the three trees from one source tree:
#   build/i686    the shipped program (32-bit)
#   build/x64     its 64-bit twin and the test driver, which run under Wine here
#   build/native  the portable logic and every test (ctest in this tree runs them all)
# With tree names as arguments, builds only those (the cross trees need no native one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() {  # tree, extra cmake arguments...
  local tree=$1
  shift
  cmake -S "$root" -B "$root/build/$tree" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$root/build/$tree" -j "$jobs"
}

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(i686 x64 native)
for tree in "${trees[@]}"; do
  case $tree in
    i686) configure i686 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
    x64) configure x64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" ;;
    native) configure native -DTAVI_I686_DIR="$root/build/i686" -DTAVI_X64_DIR="$root/build/x64" ;;
    *) echo "build: unknown tree $tree" >&2; exit 2 ;;
  esac
done
