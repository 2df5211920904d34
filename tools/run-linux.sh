#!/usr/bin/env bash
# Builds the Linux programs and sends a sample image through the terminal program to a simulated
# printer (umockdev: a fake usblp node in a fake sysfs), with its progress line on this terminal,
# then tells what the printer received and whether it equals the file. On a desktop it then opens
# the dialog program against another simulated printer, with the sample at the default path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

tree="$root/build/native"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j 2 --target tavi_marlo tavi_marlo-gtk tavi_fake_printer >/dev/null

state="$root/build/run-linux"
rm -rf "$state"
mkdir -p "$state"
image="$state/tavi_fw_all.acl"
sink="$state/printer-received.bin"
head -c $((48 * 65536 + 1234)) /dev/urandom >"$image"

echo "run-linux: a simulated printer (USB 0525:a4a8, /dev/usb/lp0) as the Linux program sees it:"
"$tree/tests/linux/tavi_fake_printer" -- --list
echo "run-linux: tavi_marlo $image"
status=0
# A slow printer, so that the progress line can be watched.
"$tree/tests/linux/tavi_fake_printer" --capture "$sink" --slow 40 -- "$image" || status=$?
echo "run-linux: tavi_marlo exited with status $status"
"$root/tools/printer.sh" report "$sink" "$image"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  desktop="$state/desktop"
  mkdir -p "$desktop"
  cp "$image" "$desktop/tavi_fw_all.acl"
  echo "run-linux: the dialog is open on $DISPLAY; press 确定 to upgrade the simulated printer"
  status=0
  (cd "$desktop" && "$tree/tests/linux/tavi_fake_printer" --capture "$desktop/printer-received.bin" \
    --slow 40 --program "$tree/linux/tavi_marlo-gtk" --) || status=$?
  echo "run-linux: the dialog program ended with status $status"
  [ ! -e "$desktop/printer-received.bin" ] ||
    "$root/tools/printer.sh" report "$desktop/printer-received.bin" "$desktop/tavi_fw_all.acl"
fi
