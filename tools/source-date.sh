#!/usr/bin/env bash
# Prints the time, in seconds since 1970, that a build of these sources gives its files so that
# every rebuild gives the same bytes: SOURCE_DATE_EPOCH when the builder set it, else the time of
# the sources' last commit, else (sources without their history) FALLBACK.
#   source-date.sh [FALLBACK]
set -euo pipefail
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif epoch=$(git -C "$(dirname "$0")/.." log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  echo "$epoch"
elif [ -n "${1:-}" ]; then
  echo "$1"
else
  echo "source-date: no SOURCE_DATE_EPOCH and no commit to take it from" >&2
  exit 1
fi
