#!/usr/bin/env bash
# Builds another tree whose programs some of the native tree's entries run (their fixture), at a
# lower priority than the tests beside it: the test command starts the tests once the trees they
# need are built, and the VM's cases, the longest path, should not wait for these.
#   build_tree.sh TREE [TARGET]
set -euo pipefail
exec nice -n 5 cmake --build "$1" -j "$(nproc)" ${2:+--target "$2"}
