#!/usr/bin/env bash
# Benchmark of the upgrade under Wine. It prints figures and asserts nothing about them, but a
# step that fails says why and ends the run with a non-zero status.
#   - whole command: the time from pressing confirm to the success message, the tool against a
#     bare program of ours that shows the same box after the same 64 KiB copy (tavi_bare);
#   - streaming: a bare 64 KiB WriteFile loop against the tool's run less its 1 MiB run (which
#     is finding the printer and showing the message, mostly), as a ratio and as what the tool
#     costs more per chunk;
#   - the tool's peak memory (resident set) after a 1 MiB and a large upgrade;
#   - the size of the shipped exe.
# Every side runs in each of five rounds, in alternating order; the figures are the medians of
# the rounds' ratios. Both sides meet the same conditions: the images are written and settled
# before anything is timed, the sink is emptied and settled before each side, the tool's dialog
# is open and polled every millisecond for a box during the loop as during a timed click.
#
# With 'stream', it times the stream alone instead: the printer is a FIFO drained by a native
# program of ours (tests/wine/fifo_sink.cpp) that times the bytes from the first to the last,
# for the tool (the dialog's confirm) and for the bare loop, in pairs of alternating order; the
# figures are the medians of the pairs: the loop's rate over the tool's, and the tool's cost per
# 64 KiB chunk over the loop's, in microseconds. Confirm -> message is given beside it, against
# the loop's own time, for what the whole command adds.
# Usage: tools/bench.sh [MiB]              (default 256)
#        tools/bench.sh stream [MiB [PAIRS]] (default 1024 MiB, 11 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=rounds
if [ "${1:-}" = stream ]; then
  mode=stream
  shift
fi
if [ $mode = stream ]; then
  mib=${1:-1024}
  pairs=${2:-11}
else
  mib=${1:-256}
fi
rounds=5
side=set-up
fail() {
  echo "bench: $side: $*" >&2
  exit 1
}
[[ $mib =~ ^[1-9][0-9]*$ ]] || fail "the image size must be a whole number of MiB, not '$mib'"
if [ $mode = stream ]; then
  [[ $pairs =~ ^[1-9][0-9]*$ ]] || fail "the number of pairs must be a whole number, not '$pairs'"
fi
"$root/tools/setup.sh"
"$root/tools/build.sh" i686 x64

state="$root/build/bench"
if [ $mode = stream ]; then state="$root/build/bench-stream"; fi
rm -rf "$state"
mkdir -p "$state"
exe="$root/build/x64/tavi_marlo.exe"
driver="$root/build/x64/tavi_driver.exe"
bare="$root/build/x64/tavi_bare.exe"
bare_caption=tavi_bare
# shellcheck source=tools/facts.sh
. "$root/tools/facts.sh"
caption=$(fact DIALOG_CAPTION)
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
# A FIFO's drain still waiting for a writer when a step fails.
drain=
stop_all() {
  if [ -n "$drain" ]; then kill "$drain" 2>/dev/null || true; fi
  wine_env_stop
}
trap stop_all EXIT
wine_env_start "$state" headless || fail "no Wine session"

instance='USB\VID_0525&PID_A4A8\BENCH'
sink="$state/printer.bin"
if [ $mode = stream ]; then
  sink="$state/printer.fifo"
  mkfifo "$sink" || fail "cannot make the printer's FIFO"
  if ! cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null ||
    ! cmake --build "$root/build/native" --target tavi_fifo_sink >/dev/null; then
    fail "cannot build the FIFO's drain"
  fi
  fifo_sink="$root/build/native/tests/wine/tavi_fifo_sink"
else
  : >"$sink"
fi
"$root/tools/printer.sh" attach "$WINEPREFIX" "$instance" 1 "$sink" || fail "no simulated printer"
device=$("$root/tools/printer.sh" path "$instance")
winpath() {
  local p
  p=$(readlink -f "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# The images, each at the tool's default path in a folder of its own, written and settled.
for size in 1 "$mib"; do
  mkdir -p "$state/work-$size"
  head -c $((size * 1024 * 1024)) /dev/urandom >"$state/work-$size/tavi_fw_all.acl"
done
sync
cat "$state"/work-*/tavi_fw_all.acl >/dev/null

empty_sink() {
  : >"$sink"
  sync
}

check_sink() {  # image, side
  cmp -s "$sink" "$1" || fail "$2: the printer received other bytes than the image"
}

drive() {  # driver arguments...; its output in $out, failing the run when it fails
  out=$(timeout 3600 wine "$driver" "$@" 2>&1) || fail "driver $1 failed: $out"
}

# A program's window appears late when Wine is slow to start it: the driver gives up after ten
# seconds, so it is asked again while the program runs.
wait_dialog() {  # caption, pid, log
  local try
  for try in 1 2 3 4 5 6; do
    timeout 60 wine "$driver" dump "$1" >/dev/null 2>&1 && return 0
    kill -0 "$2" 2>/dev/null || fail "the program ended without showing '$1' (see $3)"
    echo "bench: waiting for '$1' ($try)" >&2
  done
  fail "'$1' did not appear within six tries (see $3)"
}

# The tool's own process: the one of this session's prefix started as tavi_marlo.exe, not
# another prefix's or another user's.
tool_peak_kib() {
  local dir pid arg0 peak=
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    { IFS= read -r -d "" arg0 <"$dir/cmdline"; } 2>/dev/null || continue
    [[ $arg0 == *tavi_marlo.exe ]] || continue
    tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")
  done
  [ -n "$peak" ] || fail "the tool's process was not found"
  echo "$peak"
}

start_tool() {  # size
  local log="$state/tool.log"
  (cd "$state/work-$1" && exec timeout 3600 wine "$exe") >>"$log" 2>&1 &
  tool=$!
  wait_dialog "$caption" "$tool" "$log"
}

stop_tool() {
  drive click "$caption" 2
  timeout 60 tail --pid="$tool" -f /dev/null || fail "the tool did not end"
  wait "$tool" || true
}

# One upgrade through the tool: sets seconds and peak.
side_tool() {  # size
  local image="$state/work-$1/tavi_fw_all.acl"
  empty_sink
  start_tool "$1"
  drive timed-click "$caption" 1 3600000
  seconds=$(sed -n 's/^seconds=//p' <<<"$out")
  [ -n "$seconds" ] || fail "no time from the tool's run: $out"
  peak=$(tool_peak_kib)
  drive msgbox "$caption"
  check_sink "$image" "the tool"
  stop_tool
}

# The bare loop, timed while the tool's dialog is open and polled as a timed click polls it.
side_loop() {
  local image="$state/work-$mib/tavi_fw_all.acl"
  empty_sink
  start_tool "$mib"
  drive writeloop "$device" "$(winpath "$image")" "$caption"
  seconds=$(sed -n 's/^seconds=//p' <<<"$out")
  [ -n "$seconds" ] || fail "no time from the loop: $out"
  check_sink "$image" "the loop"
  stop_tool
}

# The bare program: the same click, the same copy, the same box.
side_bare() {
  local image="$state/work-$mib/tavi_fw_all.acl" log="$state/bare.log"
  empty_sink
  timeout 3600 wine "$bare" "$device" "$(winpath "$image")" >>"$log" 2>&1 &
  local pid=$!
  wait_dialog "$bare_caption" "$pid" "$log"
  drive timed-click "$bare_caption" 1 3600000
  seconds=$(sed -n 's/^seconds=//p' <<<"$out")
  [ -n "$seconds" ] || fail "no time from the bare program: $out"
  drive msgbox "$bare_caption"
  check_sink "$image" "the bare program"
  drive close "$bare_caption"
  timeout 60 tail --pid="$pid" -f /dev/null || fail "the bare program did not end"
  wait "$pid" || fail "the bare program failed (see $log)"
}

if [ $mode = stream ]; then
  image="$state/work-$mib/tavi_fw_all.acl"
  want=$("$fifo_sink" --sum "$image") || fail "cannot sum the image"
  drain_start() {
    "$fifo_sink" "$sink" >"$state/drain.out" 2>&1 &
    drain=$!
  }
  # Sets drained, the seconds from the first byte to the last.
  drain_end() {  # side
    timeout 60 tail --pid="$drain" -f /dev/null || fail "the FIFO's drain did not end"
    wait "$drain" || fail "the FIFO's drain failed: $(cat "$state/drain.out")"
    drain=
    local got
    got=$(<"$state/drain.out")
    [ "${got% seconds=*}" = "$want" ] || fail "$1: the printer received other bytes than the image ($got)"
    drained=${got##*seconds=}
  }
  stream_tool() {
    drain_start
    start_tool "$mib"
    drive timed-click "$caption" 1 3600000
    click=$(sed -n 's/^seconds=//p' <<<"$out")
    [ -n "$click" ] || fail "no time from the tool's run: $out"
    drive msgbox "$caption"
    stop_tool
    drain_end "the tool"
  }
  stream_loop() {
    drain_start
    start_tool "$mib"
    drive writeloop "$device" "$(winpath "$image")" "$caption"
    own=$(sed -n 's/^seconds=//p' <<<"$out")
    [ -n "$own" ] || fail "no time from the loop: $out"
    stop_tool
    drain_end "the loop"
  }
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  results="$state/pairs.txt"
  : >"$results"
  for pair in $(seq 1 "$pairs"); do
    order=(tool loop)
    if ((pair % 2 == 0)); then order=(loop tool); fi
    for which in "${order[@]}"; do
      side="pair $pair, $which"
      case $which in
        tool)
          stream_tool
          tool_drained=$drained
          ;;
        loop)
          stream_loop
          loop_drained=$drained
          ;;
      esac
    done
    echo "$tool_drained $loop_drained $click $own" >>"$results"
    echo "bench: pair $pair of $pairs (${order[*]}): at the printer tool $tool_drained s," \
      "loop $loop_drained s; confirm -> message $click s, loop's own time $own s" >&2
  done
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  awk -v mib="$mib" -v pairs="$pairs" -v before="$load_before" -v after="$load_after" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
      n++
      tool[n] = $1; loop[n] = $2; click[n] = $3; own[n] = $4
      rate[n] = $2 / $1; cost[n] = ($1 - $2) / chunks * 1e6
      whole[n] = $4 / $3; wholecost[n] = ($3 - $4) / chunks * 1e6
    }
    BEGIN { chunks = mib * 16 }
    END {
      printf "stream of %d MiB (%d chunks of 64 KiB) to a FIFO, medians of %d pairs in alternating order:\n", mib, chunks, n
      printf "  at the printer, first byte -> last: tool %.3f s, loop %.3f s\n", median(tool, n), median(loop, n)
      printf "  loop / tool:                        %.3f\n", median(rate, n)
      printf "  per-chunk cost, (tool - loop) / chunks: %.2f us\n", median(cost, n)
      printf "  confirm -> message %.3f s against the loop'"'"'s own %.3f s: %.3f, %.2f us a chunk\n", median(click, n), median(own, n), median(whole, n), median(wholecost, n)
      printf "  load average before: %s, after: %s\n", before, after
    }' "$results"
  exit 0
fi

results="$state/rounds.txt"
: >"$results"
peak_small=0
peak_large=0
for round in $(seq 1 "$rounds"); do
  sides=(tool bare loop small)
  if ((round % 2 == 0)); then sides=(small loop bare tool); fi
  declare -A got=()
  for which in "${sides[@]}"; do
    side="round $round, $which"
    case $which in
      tool)
        side_tool "$mib"
        if ((peak > peak_large)); then peak_large=$peak; fi
        ;;
      small)
        side_tool 1
        if ((peak > peak_small)); then peak_small=$peak; fi
        ;;
      bare) side_bare ;;
      loop) side_loop ;;
    esac
    got[$which]=$seconds
  done
  echo "${got[tool]} ${got[bare]} ${got[loop]} ${got[small]}" >>"$results"
  echo "bench: round $round of $rounds: tool ${got[tool]} s, bare program ${got[bare]} s," \
    "loop ${got[loop]} s, tool on 1 MiB ${got[small]} s" >&2
done

awk -v mib="$mib" -v rounds="$rounds" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    n++
    tool[n] = $1; bare[n] = $2; loop[n] = $3; small[n] = $4
    whole[n] = $2 / $1; plain[n] = $3 / $1; streaming[n] = $3 / ($1 - $4)
    # The 1 MiB run sends 16 of the chunks too: the difference streams the others.
    chunks = mib * 16 - 16
    if (chunks > 0) cost[n] = (($1 - $4) - $3 * chunks / (mib * 16)) / chunks * 1e6
  }
  END {
    printf "image %d MiB, medians of %d rounds:\n", mib, rounds
    printf "  tool, confirm -> message:            %.3f s\n", median(tool, n)
    printf "  bare program, click -> same message: %.3f s\n", median(bare, n)
    printf "  whole command (bare / tool):         %.3f\n", median(whole, n)
    printf "  bare 64 KiB loop:                    %.3f s\n", median(loop, n)
    printf "  loop / tool:                         %.3f\n", median(plain, n)
    printf "  tool, 1 MiB (finding the printer, showing the message): %.3f s\n", median(small, n)
    printf "  streaming alone (loop / (tool %d MiB - tool 1 MiB)): %.3f\n", mib, median(streaming, n)
    if (chunks > 0) printf "  per-chunk cost of that stream over the loop: %.2f us\n", median(cost, n)
  }' "$results"
printf 'peak memory of the tool: %d KiB after 1 MiB, %d KiB after %d MiB\n' \
  "$peak_small" "$peak_large" "$mib"
printf 'shipped exe: %d bytes\n' "$(stat -c %s "$root/build/i686/tavi_marlo.exe")"
