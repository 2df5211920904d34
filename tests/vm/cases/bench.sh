#!/usr/bin/env bash
# Figures, asserted nowhere: the shipped exe's upgrade through the kernel's USB printer driver
# against a bare loop of 64 KiB writes to the same /dev/usb/lp0, in the same boot, from confirm to
# message and at the gadget; and the Linux program's against dd.
#   Setting tavi.mib: the image's size in MiB; default 64.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
mib=$(setting mib)
mib=${mib:-64}
session_start
attach_gadget_printer || fail "registering the gadget's printer"
start_tool i686 >/dev/null || fail "the tool shows its dialog"

readonly image=/tmp/firmware.acl small=/tmp/firmware-small.acl rounds=5
head -c $((mib * 1024 * 1024)) /dev/urandom >"$image"
head -c $((1024 * 1024)) /dev/urandom >"$small"
sent=$(message kMsgSent)
device=$(timeout 120 wine /i686/tavi_probe.exe path USB001 | value_of path)
TIMEFORMAT=%R
rate() { awk -v mib="$mib" -v s="$1" 'BEGIN { printf "%.1f MiB/s", mib / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The gadget side reads everything and counts it.
drain() { dd if=/dev/g_printer0 of=/dev/null bs=64k 2>/dev/null & }

# run_tool FILE: seconds from confirm to the tool's message, which must be "sent".
tool_seconds=
run_tool() {
  drive set-text "$caption" "$path_control" "Z:${1//\//\\}" >/dev/null
  drain
  tool_seconds=$(drive timed-click "$caption" 1 600000 | value_of seconds)
  local said
  said=$(drive msgbox "$caption" | value_of box.text)
  kill $! 2>/dev/null
  [ "$said" = "$sent" ] || fail "the tool said '$said' for $1"
}
# The bare loop: a 32-bit program like the tool, polling the tool's dialog as the timed click
# does while the tool sends.
loop_seconds=
run_loop() {
  drain
  loop_seconds=$(timeout 600 wine /i686/tavi_driver.exe writeloop "$device" "Z:${image//\//\\}" \
    "$caption" | value_of seconds)
  kill $! 2>/dev/null
}
timed() {  # COMMAND...: its wall-clock seconds, with the gadget draining
  drain
  { time "$@" >/dev/null 2>&1; } 2>&1
  kill $! 2>/dev/null
}

tools=() loops=() smalls=() dds=() linuxes=()
for ((round = 1; round <= rounds; round++)); do
  run_tool "$image"
  tools+=("$tool_seconds")
  run_loop
  loops+=("$loop_seconds")
  run_tool "$small"
  smalls+=("$tool_seconds")
  dds+=("$(timed dd if="$image" of=/dev/usb/lp0 bs=64k)")
  linuxes+=("$(timed /native/linux/tavi_marlo "$image")")
done
tool=$(echo "${tools[*]}" | median)
loop=$(echo "${loops[*]}" | median)
fixed=$(echo "${smalls[*]}" | median)
native=$(echo "${dds[*]}" | median)
linux=$(echo "${linuxes[*]}" | median)

echo "figure image: $mib MiB through usblp to the printer gadget; medians of $rounds rounds"
echo "figure tool, confirm -> message: $tool s ($(rate "$tool")); rounds: ${tools[*]}"
echo "figure bare 64 KiB WriteFile loop, 32-bit, same polling: $loop s ($(rate "$loop")); rounds: ${loops[*]}"
echo "figure loop / tool: $(ratio "$loop" "$tool")"
echo "figure tool, 1 MiB (finding the printer, the message): $fixed s; rounds: ${smalls[*]}"
echo "figure streaming alone: loop / (tool - tool 1 MiB): $(ratio "$loop" "$(awk -v a="$tool" -v b="$fixed" 'BEGIN { print a - b }')")"
echo "figure native 64 KiB write loop (dd): $native s ($(rate "$native")); rounds: ${dds[*]}"
echo "figure Linux program: $linux s ($(rate "$linux")); rounds: ${linuxes[*]}"
echo "figure dd / Linux program: $(ratio "$native" "$linux")"

# At the printer: the gadget times the image from its first byte to its last, for the tool and
# for the bare loop without a caption (its chunks back to back, one wait before its close), in
# pairs of alternating order. Nothing polls either side while it streams: the tool's box is read
# only once the gadget has the whole image.
readonly sink=/native/tests/wine/tavi_fifo_sink
whole=$("$sink" --sum "$image")
sink_pid=
sink_start() {
  timeout 600 "$sink" --bytes $((mib * 1024 * 1024)) /dev/g_printer0 >/tmp/sink.out 2>&1 &
  sink_pid=$!
}
# sink_end SIDE: waits for the whole image at the gadget; sink_seconds, its first byte to its last.
# Blocked in wait, never polling: a poll forks a sleep five times a second, which on the VM's two
# emulated processors slows the stream beside it, and only the tool's stream would have it (the
# shell waits for the loop's process instead).
sink_seconds=
sink_end() {
  sink_seconds=
  if ! wait "$sink_pid"; then
    fail "$1: the gadget did not receive the whole image"
    return
  fi
  local got
  got=$(</tmp/sink.out)
  if [ "${got% seconds=*}" != "$whole" ]; then
    fail "$1: the gadget received other bytes than the image ($got)"
    return
  fi
  sink_seconds=${got##*seconds=}
}
at_gadget_tool() {
  drive set-text "$caption" "$path_control" "Z:${image//\//\\}" >/dev/null
  sink_start
  drive click "$caption" 1 >/dev/null
  sink_end "the tool"
  local said
  said=$(drive msgbox "$caption" 60000 | value_of box.text)
  [ "$said" = "$sent" ] || fail "at the gadget: the tool said '$said'"
}
at_gadget_loop() {
  sink_start
  timeout 600 wine /i686/tavi_driver.exe writeloop "$device" "Z:${image//\//\\}" >/dev/null
  sink_end "the loop"
}
# Each pair has the loop once more beside the loop: the ratio of the two loops is the spread a
# pair's ratio has in that run from the host alone.
gadget_tools=() gadget_loops=() gadget_ratios=() gadget_spreads=()
for ((pair = 1; pair <= rounds; pair++)); do
  if ((pair % 2 == 1)); then
    at_gadget_tool
    tool_at=$sink_seconds
    at_gadget_loop
    loop_at=$sink_seconds
    at_gadget_loop
    again_at=$sink_seconds
  else
    at_gadget_loop
    again_at=$sink_seconds
    at_gadget_loop
    loop_at=$sink_seconds
    at_gadget_tool
    tool_at=$sink_seconds
  fi
  if [ -z "$tool_at" ] || [ -z "$loop_at" ] || [ -z "$again_at" ]; then continue; fi
  gadget_tools+=("$tool_at")
  gadget_loops+=("$loop_at")
  gadget_ratios+=("$(ratio "$loop_at" "$tool_at")")
  gadget_spreads+=("$(ratio "$loop_at" "$again_at")")
done
echo "figure at the gadget, first byte to last, $rounds pairs of alternating order, nothing polled:"
echo "figure   tool $(echo "${gadget_tools[*]}" | median) s; pairs: ${gadget_tools[*]}"
echo "figure   bare loop, no wait per chunk: $(echo "${gadget_loops[*]}" | median) s; pairs: ${gadget_loops[*]}"
echo "figure   loop / tool, median of the pairs: $(echo "${gadget_ratios[*]}" | median); pairs: ${gadget_ratios[*]}"
echo "figure   loop / the loop again beside it: $(echo "${gadget_spreads[*]}" | median); pairs: ${gadget_spreads[*]}"
stop_tool

# Two printers of ours: --all to both at once against two single sends, one after the other.
# shellcheck source=tests/vm/cases/gadgets.sh
. /src/tests/vm/cases/gadgets.sh
gadgets_up || fail "three printer gadgets"
timed_both() {  # COMMAND...: its wall-clock seconds, with both gadgets draining
  local first second
  dd if=/dev/g_printer0 of=/dev/null bs=64k 2>/dev/null &
  first=$!
  dd if=/dev/g_printer1 of=/dev/null bs=64k 2>/dev/null &
  second=$!
  { time "$@" >/dev/null 2>&1; } 2>&1
  kill "$first" "$second" 2>/dev/null
}
# shellcheck disable=SC2317  # called through timed_both
singles() {
  /native/linux/tavi_marlo --port USB000 "$image" && /native/linux/tavi_marlo --port USB001 "$image"
}
alls=() pairs=()
for ((round = 1; round <= rounds; round++)); do
  alls+=("$(timed_both /native/linux/tavi_marlo --all "$image")")
  pairs+=("$(timed_both singles)")
done
all=$(echo "${alls[*]}" | median)
pair=$(echo "${pairs[*]}" | median)
echo "figure --all to two printers: $all s; rounds: ${alls[*]}"
echo "figure two single sends, one after the other: $pair s; rounds: ${pairs[*]}"
echo "figure two single sends / --all: $(ratio "$pair" "$all")"
finish
