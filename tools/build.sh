#!/usr/bin/env bash
# Builds the six trees from one source tree:
#   build/i686    the shipped program (32-bit)
#   build/x64     its 64-bit twin and the test driver, which run under Wine here
#   build/arm64   the terminal program and its package for 64-bit ARM boards, with the tests
#   build/armhf   that need no desktop, which run under qemu-user; the same for 32-bit ARM
#   build/native  the portable logic and every test (ctest in this tree runs them all, the ARM
#                 trees' and the sanitized tree's too)
#   build/asan    (clang) the native tests again under ASan and UBSan, and the fuzz targets: only
#                 what the native tree's asan_* and fuzz_* entries run
# and, named as arguments only (tools/release.sh), the release's trees for the boards:
#   build/arm64-release  both Linux programs and their packages for 64-bit ARM, no tests; and
#   build/armhf-release  the same for 32-bit ARM (the multiarch GTK of `tools/setup.sh release`)
# With tree names as arguments, builds only those (the cross trees need no native one).
# --configure TREE...: only configures them; the native tree's tests then build the ARM and the
# sanitized trees themselves (entries build_TREE), beside the tests that need no more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
build=yes
if [ "${1:-}" = --configure ]; then
  build=
  shift
fi

configure() {  # tree, extra cmake arguments...
  local tree=$1
  shift
  cmake -S "$root" -B "$root/build/$tree" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  [ -z "$build" ] || cmake --build "$root/build/$tree" -j "$jobs"
}

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(i686 x64 arm64 armhf native asan)
for tree in "${trees[@]}"; do
  case $tree in
    i686) configure i686 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
    x64) configure x64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" ;;
    # The trees of each kind share the generators they build for this machine (built one after
    # the other here).
    arm64 | armhf)
      configure "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$tree.cmake" \
        -DTAVI_TERMINAL_ONLY=ON -DTAVI_TERMINAL_TESTS=ON \
        -DTAVI_GENERATORS_TREE="$root/build/generators-terminal"
      ;;
    arm64-release | armhf-release)
      configure "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-${tree%-release}.cmake" \
        -DTAVI_GENERATORS_TREE="$root/build/generators-release"
      ;;
    native)
      configure native -DTAVI_I686_DIR="$root/build/i686" -DTAVI_X64_DIR="$root/build/x64" \
        -DTAVI_ARM64_DIR="$root/build/arm64" -DTAVI_ARMHF_DIR="$root/build/armhf" \
        -DTAVI_ASAN_DIR="$root/build/asan"
      ;;
    asan)
      cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Release -DTAVI_SANITIZED=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DTAVI_I686_DIR="$root/build/i686" \
        -DTAVI_X64_DIR="$root/build/x64" >/dev/null
      [ -z "$build" ] || cmake --build "$root/build/asan" -j "$jobs" --target sanitized
      ;;
    *) echo "build: unknown tree $tree" >&2; exit 2 ;;
  esac
done
