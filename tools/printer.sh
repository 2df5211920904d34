#!/usr/bin/env bash
# A simulated USB printer for the tool under Wine: registers a present printer interface in a Wine
# prefix, the way the USB printing-support driver would, and points its device path at a file of
# this system, which then receives whatever the tool writes to the printer.
#
#   printer.sh attach PREFIX INSTANCE_ID PORT_NUMBER SINK [unlinked]
#       INSTANCE_ID  e.g. 'USB\VID_0525&PID_A4A8\SIM0001' (upper case, as Wine reads it)
#       PORT_NUMBER  the "Port Number" value; '-' for none, 'nokey' for no "Device Parameters" key
#       SINK         the file (or device such as /dev/full) that receives the bytes; '-' for none
#       unlinked     the device is present but its interface is not
#   printer.sh detach PREFIX INSTANCE_ID
#       unplugs it again: its keys and its device link go
#   printer.sh path INSTANCE_ID
#       the device path Wine gives the printer's interface
#   printer.sh report SINK FILE
#       what the printer received, and whether it equals FILE
#
# Run 'attach' with WINEPREFIX, DISPLAY and the rest of the session's Wine settings in place.
set -euo pipefail

# shellcheck source=tools/facts.sh
. "$(dirname "$0")/facts.sh"
interface_class=$(fact USBPRINT_CLASS)
readonly interface_class interface_class_lower=${interface_class,,}
# The interface keys of the class, below HKEY_LOCAL_MACHINE.
class_key="$(fact DEVICE_CLASSES_KEY)\\$interface_class"
readonly class_key
# Any setup class will do; Wine ignores a device without one.
readonly device_class='{4d36e979-e325-11ce-bfc1-08002be10318}'

attach() {
  local prefix=$1 instance=$2 port=$3 sink=$4 linked=1
  [ "${5:-}" = unlinked ] && linked=0
  local mangled=${instance//\\/#}
  local key="HKEY_LOCAL_MACHINE\\$class_key\\##?#$mangled#$interface_class_lower"
  local reg
  reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\%s]\r\n' "$instance"
    printf '"ClassGUID"="%s"\r\n\r\n' "$device_class"
    printf '[%s]\r\n' "$key"
    printf '"DeviceInstance"="%s"\r\n\r\n' "${instance//\\/\\\\}"
    printf '[%s\\#\\Control]\r\n' "$key"
    printf '"Linked"=dword:%08x\r\n\r\n' "$linked"
    if [ "$port" != nokey ]; then
      printf '[%s\\#\\Device Parameters]\r\n' "$key"
      if [ "$port" != - ]; then printf '"Port Number"=dword:%08x\r\n' "$port"; fi
      printf '\r\n'
    fi
  } >"$reg"
  local rc=0
  WINEPREFIX=$prefix timeout 60 wine reg import "$(winepath_of "$reg")" >/dev/null 2>&1 || rc=$?
  rm -f "$reg"
  if [ "$rc" -ne 0 ]; then
    echo "printer: registering $instance failed ($rc)" >&2
    return 1
  fi
  if [ "$sink" != - ]; then
    ln -sfn "$sink" "$prefix/dosdevices/$(device_name "$mangled")"
  fi
}

detach() {
  local prefix=$1 instance=$2
  local mangled=${instance//\\/#}
  WINEPREFIX=$prefix timeout 60 wine reg delete \
    "HKLM\\$class_key\\##?#$mangled#$interface_class_lower" \
    /f >/dev/null 2>&1 || true
  WINEPREFIX=$prefix timeout 60 wine reg delete "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\$instance" /f \
    >/dev/null 2>&1 || true
  rm -f "$prefix/dosdevices/$(device_name "$mangled")"
}

# Wine opens \\?\NAME as dosdevices/NAME; it builds NAME from the instance id in lower case.
device_name() {
  local name="$1#$interface_class"
  printf '%s' "${name,,}"
}

path() {
  local instance=$1
  printf '\\\\?\\%s\n' "$(device_name "${instance//\\/#}")"
}

winepath_of() {
  local path
  path=$(readlink -f "$1")
  printf 'Z:%s' "${path//\//\\}"
}

report() {
  local sink=$1 file=$2
  local got want
  got=$(stat -c %s "$sink")
  want=$(stat -c %s "$file")
  echo "printer received: $got bytes, sha256 $(sha256sum <"$sink" | cut -d' ' -f1)"
  echo "firmware file:    $want bytes, sha256 $(sha256sum <"$file" | cut -d' ' -f1)"
  if cmp -s "$sink" "$file"; then
    echo "printer received exactly the firmware file"
  else
    echo "printer did NOT receive the firmware file"
  fi
}

case "${1:-}" in
  attach) shift; attach "$@" ;;
  detach) shift; detach "$@" ;;
  path) shift; path "$@" ;;
  report) shift; report "$@" ;;
  *) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" >&2; exit 2 ;;
esac
