#!/usr/bin/env bash
# Benchmarks the Linux program: it sends an image (default 1024 MiB) to a simulated printer whose
# node is /dev/null, against `dd bs=64k` writing the same file to the same node, both under the
# same umockdev preload, five pairs; prints the median rates and the median of the pairs' ratios,
# and the program's peak memory (VmHWM) after a 1 MiB and a full-size upgrade; and its start-up:
# `tavi_marlo --version` against `dd --version`, whole processes, twenty pairs. Figures only.
#   tools/bench-linux.sh [MiB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-1024}
"$root/tools/setup.sh"

tree="$root/build/native"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j 2 --target tavi_marlo tavi_fake_printer >/dev/null
printer="$tree/tests/linux/tavi_fake_printer"
program="$tree/linux/tavi_marlo"

state="$root/build/bench-linux"
rm -rf "$state"
mkdir -p "$state"
trap 'rm -rf "$state"' EXIT
image="$state/image.acl"
small="$state/small.acl"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$image"
head -c $((1024 * 1024)) /dev/urandom >"$small"
cat "$image" >/dev/null  # both read it from the page cache

# run time of one run, from the simulated printer's report
seconds() { "$printer" --null-sink --timing "$@" 2>&1 >/dev/null | sed -n 's/^run time: //p' | cut -d' ' -f1; }
peak() { "$printer" --null-sink --peak-memory -- "$1" 2>&1 >/dev/null | sed -n 's/^peak memory: //p'; }

tool_times=()
dd_times=()
for pair in 1 2 3 4 5; do
  tool_times+=("$(seconds -- "$image")")
  dd_times+=("$(seconds --program dd -- if="$image" of=/dev/usb/lp0 bs=64k status=none)")
  echo "pair $pair: tavi_marlo ${tool_times[-1]} s, dd ${dd_times[-1]} s"
done

awk -v mib="$mib" -v tool="${tool_times[*]}" -v dd="${dd_times[*]}" '
  function median(list, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
    return list[(n + 1) / 2]
  }
  BEGIN {
    n = split(tool, t, " "); split(dd, d, " ")
    for (i = 1; i <= n; i++) { tr[i] = mib / t[i]; dr[i] = mib / d[i]; ratio[i] = d[i] / t[i] }
    printf "image: %d MiB to /dev/null through the usblp node, five pairs\n", mib
    printf "tavi_marlo, median rate:       %.1f MiB/s\n", median(tr, n)
    printf "dd bs=64k, median rate:        %.1f MiB/s\n", median(dr, n)
    printf "tavi_marlo / dd, median ratio: %.3f\n", median(ratio, n)
  }'
echo "peak memory (VmHWM), 1 MiB image:   $(peak "$small")"

echo "peak memory (VmHWM), $mib MiB image: $(peak "$image")"

# Start-up: whole processes, in alternating order; nanoseconds from date around each.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
start_tool=()
start_dd=()
for _ in $(seq 20); do
  start_tool+=("$(elapsed "$program" --version)")
  start_dd+=("$(elapsed dd --version)")
done
awk -v tool="${start_tool[*]}" -v dd="${start_dd[*]}" \
    -v libs="$(LD_TRACE_LOADED_OBJECTS=1 "$program" | wc -l)" '
  function median(list, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
    return (list[n / 2] + list[n / 2 + 1]) / 2
  }
  BEGIN {
    n = split(tool, t, " "); split(dd, d, " ")
    for (i = 1; i <= n; i++) { tm[i] = t[i] / 1e6; dm[i] = d[i] / 1e6; ratio[i] = t[i] / d[i] }
    printf "start-up, twenty pairs: tavi_marlo --version %.2f ms, dd --version %.2f ms (medians)\n", median(tm, n), median(dm, n)
    printf "start-up, tavi_marlo / dd, median ratio: %.2f; shared objects loaded: %d\n", median(ratio, n), libs
  }'
