# shellcheck shell=bash
# Sourced by the scripts: the facts they share with the program, read from the headers of facts/
# (facts.h, messages.h), where each is one '#define TAVI_NAME "value"' line.
#   fact NAME    prints the value of TAVI_NAME with its C escapes (only \\ is used) undone

fact() {
  local folder line value
  folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/facts"
  if ! line=$(cat "$folder"/*.h | grep -m1 "^#define TAVI_$1 \""); then
    echo "facts: $folder has no fact $1" >&2
    return 1
  fi
  value=${line#*\"}
  value=${value%\"}
  printf '%s' "${value//\\\\/\\}"
}
