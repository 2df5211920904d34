#!/usr/bin/env bash
# Figures of the real stack, asserted nowhere: in the test VM (tests/vm), the shipped exe's
# upgrade through the kernel's USB printer driver to a printer gadget against a bare loop of
# 64 KiB writes to the same /dev/usb/lp0 in the same boot, from confirm to message and at the
# gadget, from the first byte to the last; and the VM's cold and cached times.
#   tools/bench-vm.sh [MiB]     the image's size; default 64
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-64}
"$root/tools/setup.sh"
"$root/tools/build.sh" i686 x64 >/dev/null
# The native tree gives the Linux program and the gadget side's timer.
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release -DTAVI_I686_DIR="$root/build/i686" \
  -DTAVI_X64_DIR="$root/build/x64" >/dev/null
cmake --build "$root/build/native" --target tavi_marlo tavi_fifo_sink >/dev/null

out="$root/build/vm-bench"
rm -rf "$out"
mkdir -p "$out"
began=$SECONDS
"$root/tests/vm/vm.sh" image >/dev/null
echo "bench-vm: VM ready in $((SECONDS - began)) s"
TAVI_VM_APPEND="tavi.mib=$mib" "$root/tests/vm/vm.sh" case bench "$out/run" 2>&1 | sed -n 's/^figure /bench-vm: /p; s/^vm: restore and payload took \(.*\);.*/bench-vm: cached run (the saved machine restored, benchmark): \1/p; s/^vm: cached image (\(.*\))/bench-vm: \1/p; s/^FAIL /bench-vm: FAILED: /p'
