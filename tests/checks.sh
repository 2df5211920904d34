# What the script tests share, sourced by each: a scratch folder removed on exit, and checks that
# say "ok" or "FAILED" and mark the run failed without ending it. A script that starts something
# that lives in the folder (a Wine session) defines its own stop_extras to end it first.
# shellcheck shell=bash
# shellcheck disable=SC2034  # scratch and failed are the sourcing script's
scratch=$(mktemp -d)
stop_extras() { :; }
trap 'stop_extras; rm -rf "$scratch"' EXIT
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok     $what"; else echo "FAILED $what"; failed=1; fi
}
# shellcheck disable=SC2317  # called through check
lacks() {  # lacks PATTERN TEXT: no line of TEXT matches the extended PATTERN
  ! grep -Eq -- "$1" <<<"$2"
}
