#!/usr/bin/env bash
# Checks Debian packages with lintian at the level the project holds its packages to: no error
# and no warning. Its informational and pedantic tags are printed, not judged. The status is
# lintian's.
#   lint-package.sh DEB...
set -euo pipefail
status=0
output=$(lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$@" 2>&1) ||
  status=$?
grep -v 'running with root privileges' <<<"$output" || true
exit "$status"
