#!/usr/bin/env bash
# The exe's stack protector, on a planted overflow (tavi_smash.exe of the x64 tree) under Wine:
# a copy that fits returns; one byte beyond the array, or many, ends the process with the status
# of a stack buffer overrun before the function returns; each run has a guard of its own, not
# the value it starts with.
#   stack_protector_test.sh SOURCE_TREE X64_TREE
set -euo pipefail
root=$1
smash=$(cd "$2" && pwd)/tavi_smash.exe
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
# shellcheck disable=SC2317  # called by the exit trap
stop_extras() { wine_env_stop; }
# STATUS_STACK_BUFFER_OVERRUN (0xC0000409) as Wine hands an exit status to this system: its low
# byte.
overrun=$((0xC0000409 & 0xFF))
initial=ff0a0000

wine_env_start "$scratch/wine" headless
guards=()
for row in "16 0" "17 $overrun" "200 $overrun"; do
  read -r length want <<<"$row"
  status=0
  timeout 60 wine "$smash" "$length" >"$scratch/out" 2>"$scratch/err" || status=$?
  sed -i 's/\r$//' "$scratch/out"  # the C library's text mode ends its lines with CR LF
  guards+=("$(sed -n 's/^guard //p' "$scratch/out")")
  if [ "$want" -eq 0 ]; then
    check "$length bytes into 16: the function returns (status $status)" \
      grep -qx returned "$scratch/out"
  else
    check "$length bytes into 16: the process ends with the overrun status (got $status)" \
      test "$status" -eq "$want"
    check "$length bytes into 16: the function does not return" \
      test "$(grep -c '^returned$' "$scratch/out")" -eq 0
  fi
done
distinct=$(printf '%s\n' "${guards[@]}" | sort -u | wc -l)
check "each run has a guard of its own (${guards[*]})" \
  test "$distinct" -eq "${#guards[@]}"
check "no run keeps the guard it starts with" \
  test "$(printf '%s\n' "${guards[@]}" | grep -cx -e "$initial" -e '')" -eq 0
exit $failed
