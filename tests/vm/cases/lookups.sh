#!/usr/bin/env bash
# The shipped exe's two printer lookups (its 32-bit device-setup records) give what its 64-bit
# twin's give, on the same registry: the probe of each build, on printers registered the way the
# USB printing-support driver registers them.
# shellcheck source=tests/vm/cases/session.sh
. /src/tests/vm/cases/session.sh
session_start

readonly ours='USB\VID_0525&PID_A4A8'
readonly other='USB\VID_0525&PID_0000'

step() { echo "note $(uptime_seconds) s: $*"; }

# scenario NAME PORT_ASKED WANT_PORT WANT_PATH_OF INSTANCE=PORT...: registers the printers in a
# registry without printers (the previous scenario's unplugged in the same import) and runs both
# probes.
previous=()
scenario() {
  local name=$1 asked=$2 want_port=$3 want_path_of=$4
  shift 4
  # One Wine command registers them all: one per printer took most of the case's time in the VM.
  local printer
  step "$name: $# printers"
  {
    for printer in "${previous[@]}"; do printf -- '- %s\n' "$printer"; done
    for printer in "$@"; do printf '%s %s -\n' "${printer%=*}" "${printer##*=}"; done
  } | /src/tools/printer.sh attach-all "$WINEPREFIX" || { fail "$name: registering the printers"; return; }
  previous=()
  for printer in "$@"; do previous+=("${printer%=*}"); done
  step "$name: registered"
  # The two builds' probes only read the registry: side by side, on the VM's two cores.
  local build probes=()
  for build in i686 x64; do
    timeout 120 wine "/$build/tavi_probe.exe" port A4A8 0525 path "$asked" \
      >"/out/$name-$build.txt" 2>/dev/null &
    probes+=($!)
  done
  wait "${probes[@]}"
  step "$name: probed"
  check "$name: the i686 and x64 lookups agree" diff "/out/$name-i686.txt" "/out/$name-x64.txt"
  check "$name: port lookup gives '$want_port'" \
    [ "$(value_of port <"/out/$name-i686.txt")" = "$want_port" ]
  local want_path=
  if [ -n "$want_path_of" ]; then
    want_path="\\\\?\\$(printf '%s' "$want_path_of" | tr '\\A-Z' '#a-z')#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"
  fi
  check "$name: path lookup of $asked gives '$want_path'" \
    [ "$(value_of path <"/out/$name-i686.txt")" = "$want_path" ]
}

# many COUNT: COUNT-1 printers of another product, then ours, last in the registry's order.
many() {
  local i
  for ((i = 1; i < $1; i++)); do printf '%s\\N%03d=4\n' "$other" "$i"; done
  printf '%s\\Z%03d=3\n' "$ours" "$1"
}

scenario one-printer USB001 USB001 "$ours\\P1" "$ours\\P1=1"
scenario three-printers USB005 USB005 "$ours\\P5" 'USB\VID_04B8&PID_0001\O1=1' "$ours\\P5=5" \
  'USB\VID_0525&PID_A4A9\X1=2'
scenario dot4-interface-first USB003 "" "$ours\\P2" 'DOT4\VID_0525&PID_A4A8\D2=2' "$ours\\P2=3"
mapfile -t printers <<<"$(many 127)"
scenario 127-devices USB003 USB003 "$ours\\Z127" "${printers[@]}"
mapfile -t printers <<<"$(many 128)"
scenario 128-devices USB003 "" "$ours\\Z128" "${printers[@]}"
finish
