# shellcheck shell=bash
# Sourced by the scripts: the facts they share with the program, read from the headers of facts/
# (facts.h, messages.h), where each is one '#define TAVI_NAME "value"' line.
#   fact NAME    prints the value of TAVI_NAME with its C escapes (only \\ is used) undone

fact() {
  local folder line value
  folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/facts"
  # No pipe: under pipefail a reader that stops at the first match would fail its writer.
  if ! line=$(grep -h -m1 "^#define TAVI_$1 \"" "$folder"/*.h); then
    echo "facts: $folder has no fact $1" >&2
    return 1
  fi
  line=${line%%$'\n'*}
  value=${line#*\"}
  value=${value%\"}
  printf '%s' "${value//\\\\/\\}"
}
