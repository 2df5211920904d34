#!/usr/bin/env bash
# The shipped exe runs as a 32-bit process, shows dialog 102 with its texts, exactly as its
# 64-bit twin does, opens the file dialog for Browse, and Esc ends it.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
session_start

# Every text of the dialog's template, from the resource script.
mapfile -t texts <<<"$(sed -n 's/^ *CONTROL "\([^"]\+\)".*/\1/p' /src/res/tavi_marlo.rc)"
browse_control=$(sed -n 's/^#define IDC_BROWSE \([0-9]*\)$/\1/p' /src/res/resource.h)

# show BUILD BITS: starts BUILD's exe from the tool's folder, reads its dialog, takes a picture,
# checks the word size of its process, opens and cancels the file dialog, then presses Esc.
show() {
  local build=$1 want_bits=$2
  if ! start_tool "$build" >"/out/dialog-$build.txt"; then
    echo "note $build: $(tail -3 "/tmp/tool-$build.log")"
    fail "$build: shows its dialog"
    return
  fi
  ok "$build: shows its dialog at $(uptime_seconds) s"
  screenshot "dialog-$build"
  check "$build: caption $caption" grep -qxF "caption=$caption" "/out/dialog-$build.txt"
  local text
  for text in "${texts[@]}"; do
    check "$build: control text $text" grep -q "text=$text\$" "/out/dialog-$build.txt"
  done
  local pid=${tool_pid:-0} bits
  bits=$(bits_of "$pid")
  echo "note $build: process $pid runs $(readlink "/proc/$pid/exe" 2>/dev/null), $bits-bit"
  check "$build: runs as a $want_bits-bit process" [ "$bits" = "$want_bits" ]
  drive click "$caption" "$browse_control" >/dev/null
  if drive filedlg "$caption" cancel 600000 >"/out/filedlg-$build.txt"; then
    ok "$build: Browse opens the file dialog, and Cancel closes it"
  else
    fail "$build: Browse opens the file dialog, and Cancel closes it"
  fi
  drive key "$caption" 27 >/dev/null
  check "$build: Esc ends it" ended_within "$pid" 30
}

show i686 32
show x64 64
# Started from the same folder, the two read the same to the last pixel and path.
check "i686 and x64 dialogs read the same" diff /out/dialog-i686.txt /out/dialog-x64.txt
finish
