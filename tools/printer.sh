#!/usr/bin/env bash
# A simulated USB printer for the tool under Wine: registers a present printer interface in a Wine
# prefix, the way the USB printing-support driver would, and points its device path at a file of
# this system, which then receives whatever the tool writes to the printer.
#
#   printer.sh attach PREFIX INSTANCE_ID PORT_NUMBER SINK [unlinked]
#       INSTANCE_ID  e.g. 'USB\VID_0525&PID_A4A8\SIM0001' (upper case, as Wine reads it)
#       PORT_NUMBER  the port number value; '-' for none, 'nokey' for no "Device Parameters" key
#       SINK         the file (or device such as /dev/full) that receives the bytes; '-' for none
#       unlinked     the device is present but its interface is not
#   printer.sh detach PREFIX INSTANCE_ID
#       unplugs it again: its keys and its device link go
#   printer.sh attach-all PREFIX    (lines 'INSTANCE_ID PORT_NUMBER SINK [unlinked]' on stdin;
#                                    a line '- INSTANCE_ID' unplugs that one first)
#       the same for many printers with one registry import (one Wine command)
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
# An interface's key of parameters, below its own key, and the value there that holds its port
# number.
interface_key_tail=$(fact INTERFACE_KEY_TAIL)
port_number_value=$(fact PORT_NUMBER_VALUE)
readonly interface_key_tail port_number_value
# Any setup class will do; Wine ignores a device without one.
readonly device_class='{4d36e979-e325-11ce-bfc1-08002be10318}'

reg_header() { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; }

# The registry keys of one present printer, in .reg form: the device's, and its interface's.
keys_of() {  # instance, port number, linked (0 or 1)
  local instance=$1 port=$2 linked=$3
  local key="HKEY_LOCAL_MACHINE\\$class_key\\##?#${instance//\\/#}#$interface_class_lower"
  printf '[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\%s]\r\n' "$instance"
  printf '"ClassGUID"="%s"\r\n\r\n' "$device_class"
  printf '[%s]\r\n' "$key"
  printf '"DeviceInstance"="%s"\r\n\r\n' "${instance//\\/\\\\}"
  printf '[%s\\#\\Control]\r\n' "$key"
  printf '"Linked"=dword:%08x\r\n\r\n' "$linked"
  if [ "$port" != nokey ]; then
    printf '[%s%s]\r\n' "$key" "$interface_key_tail"
    if [ "$port" != - ]; then printf '"%s"=dword:%08x\r\n' "$port_number_value" "$port"; fi
    printf '\r\n'
  fi
}

# The same keys' removal.
removal_of() {  # instance
  printf '[-HKEY_LOCAL_MACHINE\\%s\\##?#%s#%s]\r\n\r\n' "$class_key" "${1//\\/#}" "$interface_class_lower"
  printf '[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\%s]\r\n\r\n' "$1"
}

# Imports the .reg file into the prefix, then removes the file.
import() {  # prefix, file, seconds, what
  local rc=0
  WINEPREFIX=$1 timeout "$3" wine reg import "$(winepath_of "$2")" >/dev/null 2>&1 || rc=$?
  rm -f "$2"
  if [ "$rc" -ne 0 ]; then
    echo "printer: $4 failed ($rc)" >&2
    return 1
  fi
}

link_sink() {  # prefix, instance, sink
  if [ "$3" != - ]; then
    ln -sfn "$3" "$1/dosdevices/$(device_name "${2//\\/#}")"
  fi
}

attach() {
  local prefix=$1 instance=$2 port=$3 sink=$4 linked=1
  [ "${5:-}" = unlinked ] && linked=0
  local reg
  reg=$(mktemp --suffix=.reg)
  { reg_header; keys_of "$instance" "$port" "$linked"; } >"$reg"
  # The device before its interface's keys, as a printer's interface is registered once it opens:
  # a program that lists the printer between the two would find a path that does not open.
  link_sink "$prefix" "$instance" "$sink"
  import "$prefix" "$reg" 60 "registering $instance" || return 1
}

# Many printers, one Wine command: in the test VM each Wine command takes seconds.
attach_all() {
  local prefix=$1 instance port sink flag linked reg removals keys
  local -a printers=()
  removals=$(mktemp) keys=$(mktemp)
  while read -r instance port sink flag; do
    [ -n "$instance" ] || continue
    if [ "$instance" = - ]; then
      removal_of "$port" >>"$removals"
      rm -f "$prefix/dosdevices/$(device_name "${port//\\/#}")"
      continue
    fi
    if [ -z "$sink" ]; then
      echo "printer: attach-all: '$instance' wants a PORT_NUMBER and a SINK" >&2
      rm -f "$removals" "$keys"
      return 2
    fi
    linked=1
    [ "$flag" = unlinked ] && linked=0
    keys_of "$instance" "$port" "$linked" >>"$keys"
    printers+=("$instance" "$sink")
  done
  reg=$(mktemp --suffix=.reg)
  # The removals first: a printer may be unplugged and plugged in again in one import.
  { reg_header; cat "$removals" "$keys"; } >"$reg"
  rm -f "$removals" "$keys"
  # The devices before their interfaces' keys, as in attach.
  local i
  for ((i = 0; i < ${#printers[@]}; i += 2)); do
    link_sink "$prefix" "${printers[i]}" "${printers[i + 1]}"
  done
  import "$prefix" "$reg" $((60 + ${#printers[@]})) "registering $((${#printers[@]} / 2)) printers" ||
    return 1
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
  attach-all) shift; attach_all "$@" ;;
  path) shift; path "$@" ;;
  report) shift; report "$@" ;;
  *) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" >&2; exit 2 ;;
esac
