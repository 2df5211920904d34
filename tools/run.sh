#!/usr/bin/env bash
# Builds the tool and starts it under Wine with a simulated printer attached and a sample firmware
# image at the default path, so that pressing confirm performs a real upgrade. On a desktop the
# dialog opens on your display; without one it runs on a headless X server, where this script
# takes a screenshot, presses confirm itself and says where the pictures are. When the tool has
# closed, the script tells what the printer received. Then the Linux programs do the same
# (tools/run-linux.sh), and the script ends with what each simulated printer received.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" x64

state="$root/build/run"
work="$state/work"
rm -rf "$state"
mkdir -p "$work"
exe="$root/build/x64/tavi_marlo.exe"
driver="$root/build/x64/tavi_driver.exe"
# shellcheck source=tools/facts.sh
. "$root/tools/facts.sh"
caption=$(fact DIALOG_CAPTION)

# The Wine part brings its own headless X server where there is no display; the Linux part must
# see the user's display, or none, not that one.
user_display=${DISPLAY:-}
user_wayland=${WAYLAND_DISPLAY:-}

# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
echo "run: preparing a Wine prefix (this takes a few seconds)"
wine_env_start "$state"

# The printer, and a sample image of a size that takes several chunks.
sink="$state/printer-received.bin"
: >"$sink"
"$root/tools/printer.sh" attach "$WINEPREFIX" 'USB\VID_0525&PID_A4A8\SIM0001' 1 "$sink"
head -c $((3 * 65536 + 1234)) /dev/urandom >"$work/tavi_fw_all.acl"
echo "run: simulated printer attached on USB001; sample image $work/tavi_fw_all.acl"

cd "$work"
timeout 86400 wine "$exe" >>"$state/tool.log" 2>&1 &
tool=$!

if [ "$TAVI_HEADLESS" = 1 ]; then
  timeout 60 wine "$driver" dump "$caption" >/dev/null
  import -display "$DISPLAY" -window root "$state/dialog.png"
  echo "run: no display here; the dialog runs on a headless X server: screenshot $state/dialog.png"
  timeout 30 wine "$driver" click "$caption" 1 >/dev/null
  sleep 1
  import -display "$DISPLAY" -window root "$state/message.png"
  echo "run: pressed confirm; the tool answered (screenshot $state/message.png):"
  timeout 60 wine "$driver" msgbox "$caption" 30000 | sed -n 's/^box.text=/  /p'
  timeout 30 wine "$driver" click "$caption" 2 >/dev/null
else
  echo "run: the dialog is open on $DISPLAY; press 确定 to upgrade the simulated printer"
fi
wait "$tool" || true
"$root/tools/printer.sh" report "$sink" "$work/tavi_fw_all.acl"
wine_env_stop
trap - EXIT

# The Linux form, through the kernel printer driver of a simulated printer.
linux_env=(env -u DISPLAY -u WAYLAND_DISPLAY)
[ -z "$user_display" ] || linux_env+=("DISPLAY=$user_display")
[ -z "$user_wayland" ] || linux_env+=("WAYLAND_DISPLAY=$user_wayland")
"${linux_env[@]}" "$root/tools/run-linux.sh"

echo "run: what each simulated printer received:"
summary() {  # what, sink, file
  if [ ! -e "$2" ]; then
    echo "  $1: nothing was sent"
  elif cmp -s "$2" "$3"; then
    echo "  $1: exactly the firmware file"
  else
    echo "  $1: NOT the firmware file ($(stat -c %s "$2") of $(stat -c %s "$3") bytes)"
  fi
}
summary "the Windows program under Wine" "$sink" "$work/tavi_fw_all.acl"
linux_state="$root/build/run-linux"
summary "the Linux terminal program" "$linux_state/printer-received.bin" \
  "$linux_state/tavi_fw_all.acl"
[ ! -d "$linux_state/desktop" ] ||
  summary "the Linux dialog program" "$linux_state/desktop/printer-received.bin" \
    "$linux_state/desktop/tavi_fw_all.acl"
