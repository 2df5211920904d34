#!/usr/bin/env bash
# Benchmark of the upgrade under Wine, printing figures (it asserts nothing):
#   - the time from pressing confirm to the success message for a 256 MiB image, against a bare
#     64 KiB WriteFile loop of ours to the same kind of sink in the same run; the figure is the
#     loop's time divided by the tool's (1.00: no overhead beyond the platform's own write);
#   - the tool's peak memory (resident set) after sending a 1 MiB and a 256 MiB image;
#   - the size of the shipped exe.
# Usage: tools/bench.sh [MiB]   (default 256)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-256}
"$root/tools/setup.sh"
"$root/tools/build.sh" i686 x64

state="$root/build/bench"
rm -rf "$state"
mkdir -p "$state/work"
exe="$root/build/x64/tavi_marlo.exe"
driver="$root/build/x64/tavi_driver.exe"
caption='欢迎使用'
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$state" headless

sink="$state/printer.bin"
: >"$sink"
"$root/tools/printer.sh" attach "$WINEPREFIX" 'USB\VID_0525&PID_A4A8\BENCH' 1 "$sink"
device='\\?\usb#vid_0525&pid_a4a8#bench#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}'
winpath() { local p; p=$(readlink -f "$1"); printf 'Z:%s' "${p//\//\\}"; }

# One upgrade of a SIZE MiB image: prints the seconds from confirm to the message, and the
# tool's peak resident memory in KiB.
upgrade() {
  local size=$1 image="$state/work/tavi_fw_all.acl"
  head -c $((size * 1024 * 1024)) /dev/urandom >"$image"
  : >"$sink"
  (cd "$state/work" && exec timeout 3600 wine "$exe" >>"$state/tool.log" 2>&1) &
  local tool=$!
  timeout 60 wine "$driver" dump "$caption" >/dev/null
  local seconds
  seconds=$(timeout 3600 wine "$driver" timed-click "$caption" 1 3600000 | sed -n 's/^seconds=//p')
  local pid peak
  # The Windows process is the one of those named after the exe that holds the most memory
  # (the others are the launchers).
  peak=0
  for pid in $(pgrep -f 'tavi_marlo.exe'); do
    local hwm
    hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  done
  timeout 60 wine "$driver" msgbox "$caption" >/dev/null
  cmp -s "$sink" "$image" || { echo "bench: the printer received other bytes" >&2; exit 1; }
  timeout 30 wine "$driver" click "$caption" 2 >/dev/null
  wait "$tool" || true
  echo "$seconds $peak"
}

read -r small_seconds peak_small < <(upgrade 1)
read -r tool_seconds peak_large < <(upgrade "$mib")
: >"$sink"
loop_seconds=$(timeout 3600 wine "$driver" writeloop "$device" "$(winpath "$state/work/tavi_fw_all.acl")" |
  sed -n 's/^seconds=//p')
cmp -s "$sink" "$state/work/tavi_fw_all.acl" || { echo "bench: the loop wrote other bytes" >&2; exit 1; }

awk -v mib="$mib" -v tool="$tool_seconds" -v loop="$loop_seconds" 'BEGIN {
  printf "image %d MiB: tool %.3f s, bare 64 KiB loop %.3f s, figure (loop / tool) %.3f\n",
    mib, tool, loop, loop / tool }'
awk -v small="$small_seconds" -v tool="$tool_seconds" -v loop="$loop_seconds" 'BEGIN {
  printf "image 1 MiB: tool %.3f s: finding the printer and showing the message, mostly\n", small
  printf "streaming alone (256 MiB run less the 1 MiB run): figure %.3f\n", loop / (tool - small) }'
printf 'peak memory of the tool: %d KiB after 1 MiB, %d KiB after %d MiB\n' \
  "$peak_small" "$peak_large" "$mib"
printf 'shipped exe: %d bytes\n' "$(stat -c %s "$root/build/i686/tavi_marlo.exe")"
