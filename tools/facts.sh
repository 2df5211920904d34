# shellcheck shell=bash
# Sourced by the scripts: the facts they share with the program, read from facts/facts.h, where
# each is one '#define TAVI_NAME "value"' line.
#   fact NAME    prints the value of TAVI_NAME with its C escapes (only \\ is used) undone

fact() {
  local header line value
  header="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/facts/facts.h"
  if ! line=$(grep -m1 "^#define TAVI_$1 \"" "$header"); then
    echo "facts: $header has no fact $1" >&2
    return 1
  fi
  value=${line#*\"}
  value=${value%\"}
  printf '%s' "${value//\\\\/\\}"
}
