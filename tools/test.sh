#!/usr/bin/env bash
# Runs the tests, after installing what is missing and building the trees they need.
#   test.sh           every test, the six trees built: the unit tests of the logic and the seam's
#                     conformance, the static checks of the shipped exe and its twin
#                     (reproducibility included), the house format and shellcheck, the 64-bit twin
#                     under Wine behind a headless X server, both Linux programs against faked
#                     printers and through the accessibility tree, both Debian packages through
#                     Debian's checkers, the ARM terminal trees' tests and packages under qemu-user,
#                     the tests again under the sanitizers and the fuzz targets, and the real stack
#                     in a VM (the shipped exe and the Linux program through the kernel's printer
#                     driver to a printer gadget). What CI runs.
#   test.sh --quick   the entries that need no VM, no foreign or sanitized tree and no package
#                     (layers unit, static, wine and linux), with only the Windows trees and the
#                     native one built and no VM image.
# Ends with ctest's summary. Every entry has one layer among its labels (ctest -L LAYER in
# build/native runs one). Entries run side by side: those with faked printers each in a network
# namespace of its own (where none can be made, one at a time), the ARM trees' builds one at a
# time (they share a tree), and those that keep more than one core busy count as more places.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=
case "${1:-}" in
  '') ;;
  --quick) quick=yes ;;
  *) sed -n '2,18p' "$0" >&2; exit 2 ;;
esac

if [ -n "$quick" ]; then
  "$root/tools/setup.sh"
  nice -n 5 "$root/tools/build.sh" i686 x64 native
  cd "$root/build/native"
  # Most of these entries wait on a program more than they compute: one more than the cores.
  exec ctest --output-on-failure --timeout 1800 -j "$(($(nproc) + 1))" -L '^(unit|static|wine|linux)$'
fi

# The VM's image needs only its own few packages, the sources and Debian's archive: built (or
# found cached) while the rest installs and the trees build; its ctest entry then waits for it
# and reports it.
"$root/tools/setup.sh" vm
mkdir -p "$root/build"
"$root/tests/vm/vm.sh" image >"$root/build/vm-image.log" 2>&1 &
image=$!
trap 'kill "$image" 2>/dev/null || true' EXIT
"$root/tools/setup.sh"
# The image is the longest path of the command: the builds and the tests that overlap it yield
# to it (on a machine of few cores they would otherwise starve its first boot). The VM's cases
# and most tests need only the Windows trees and the native one; the ARM and sanitized trees are
# built by ctest entries beside the tests (build_arm64, build_armhf, build_asan).
nice -n 5 "$root/tools/build.sh" --configure arm64 armhf asan
nice -n 5 "$root/tools/build.sh" i686 x64 native
cd "$root/build/native"
# One place more than the cores: the trees' builds (two places each) run at a lower priority and
# leave their cores to the tests beside them when these want them.
nice -n 5 ctest --output-on-failure --timeout 1800 -j "$(($(nproc) + 1))"
