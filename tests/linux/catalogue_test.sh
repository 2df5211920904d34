#!/usr/bin/env bash
# The message catalogues against the template that the build made from the code: each one
# translates every text, none fuzzily, with the same printf directives as the text, keeps no
# text that the programs no longer have, and says it in plain ASCII where it is English (so that
# a terminal in the C locale shows it).
#   catalogue_test.sh TEMPLATE.pot PO_DIR LINGUA...
set -euo pipefail
template=$1
po_dir=$2
shift 2
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"
texts=$(grep -c '^msgid ' "$template")
check "the template holds the programs' texts ($((texts - 1)))" test "$texts" -gt 1
for lingua in "$@"; do
  po=$po_dir/$lingua.po
  check "$lingua.po: msgfmt --check accepts it as it is" msgfmt --check -o /dev/null "$po"
  merged=$scratch/$lingua.po
  msgmerge --quiet --no-wrap -o "$merged" "$po" "$template"
  statistics=$(msgfmt --check --statistics -o /dev/null "$merged" 2>&1) || true
  echo "       $lingua: $statistics"
  check "$lingua.po: every text of the template translated, none fuzzy, directives matching" \
    msgfmt --check -o /dev/null "$merged"
  check "$lingua.po: no text untranslated or fuzzy" \
    lacks 'fuzzy|untranslated' "$statistics"
  # Each text by where it is written: a text of several lines is split over them.
  missing=$(msgattrib --untranslated --no-wrap "$merged" | sed -n 's/^#: /       missing: /p')
  [ -z "$missing" ] || printf '%s\n' "$missing"
  fuzzy=$(msgattrib --only-fuzzy --no-wrap "$merged" | sed -n 's/^#: /       fuzzy: /p')
  [ -z "$fuzzy" ] || printf '%s\n' "$fuzzy"
  gone=$(msgattrib --only-obsolete --no-wrap "$merged" | sed -n 's/^#~ msgid "\(..*\)"$/       gone: \1/p')
  [ -z "$gone" ] || printf '%s\n' "$gone"
  check "$lingua.po: no text the programs no longer have" test -z "$gone"
  if [[ $lingua == en* ]]; then
    wide=$(msgattrib --no-wrap "$merged" | sed -n 's/^msgstr "\(.*\)"$/\1/p' | LC_ALL=C grep -n '[^ -~]' || true)
    [ -z "$wide" ] || printf '       not ASCII: %s\n' "$wide"
    check "$lingua.po: plain ASCII" test -z "$wide"
  fi
done
exit $failed
