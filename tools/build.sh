#!/usr/bin/env bash
# Builds the three trees from one source tree:
#   build/i686    the shipped program (32-bit)
#   build/x64     its 64-bit twin and the test driver, which run under Wine here
#   build/native  the portable logic and every test (ctest in this tree runs them all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() {  # tree, extra cmake arguments...
  local tree=$1
  shift
  cmake -S "$root" -B "$root/build/$tree" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$root/build/$tree" -j "$jobs"
}

configure i686 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
configure x64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
configure native -DTAVI_I686_DIR="$root/build/i686" -DTAVI_X64_DIR="$root/build/x64"
