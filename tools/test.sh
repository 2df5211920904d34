#!/usr/bin/env bash
# Runs every test: unit tests of the logic, static checks of the shipped exe, and the end-to-end
# tests of the 64-bit twin under Wine behind a headless X server. Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/tools/setup.sh"
"$root/tools/build.sh"
cd "$root/build/native"
ctest --output-on-failure --timeout 1800
