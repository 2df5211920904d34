#!/usr/bin/env bash
# Benchmarks the station (tavi_marlo --station): its cost per printer, with umockdev printers
# plugged in back to back at one port, each the moment the one before has taken the image
# (default 30 printers, a 1 MiB image); and its processor use while it waits with no printer
# for a minute, on this machine's own sysfs and device events, read from /proc/PID/stat.
# Figures only.
#   tools/bench-station.sh [PRINTERS] [IDLE_SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
printers=${1:-30}
idle=${2:-60}
"$root/tools/setup.sh"

tree="$root/build/native"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j 2 --target tavi_marlo tavi_station_bench >/dev/null
program="$tree/linux/tavi_marlo"

state=$(mktemp -d)
station=
# shellcheck disable=SC2317  # the exit trap
cleanup() {
  [ -z "$station" ] || kill "$station" 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
image="$state/image.acl"
head -c $((1024 * 1024)) /dev/urandom >"$image"

# The printers' lock is an abstract socket of the network namespace: one of our own, where
# unshare can make one.
isolated=()
if unshare -n true 2>/dev/null; then isolated=(unshare -n); fi
"${isolated[@]}" "$tree/tests/linux/tavi_station_bench" "$printers" "$image"

# Idle: started, given a moment to settle, then its user and system ticks over the minute.
"$program" --station "$image" >/dev/null 2>"$state/idle.err" &
station=$!
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$station/stat"; }
before=$(ticks)
sleep "$idle"
after=$(ticks)
kill -INT "$station"
wait "$station" || true
station=
awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v seconds="$idle" 'BEGIN {
  printf "station, idle with no printer for %d s: %d ticks of %d per second, %.3f%% of a core\n",
    seconds, ticks, hz, ticks / hz / seconds * 100 }'
