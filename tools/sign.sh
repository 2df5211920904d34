#!/usr/bin/env bash
# Signs a Windows program with Authenticode (SHA-256) and, when a time-stamp server is named,
# with an RFC 3161 time stamp, so that Windows names its publisher and the signature stays valid
# after the certificate expires. The key's password is read from its file by osslsigncode
# itself: it never appears on a command line or in the output.
#   TAVI_SIGN_PKCS12=FILE TAVI_SIGN_PASS_FILE=FILE [TAVI_SIGN_TSA_URL=URL] sign.sh IN OUT
# FILE of TAVI_SIGN_PKCS12 holds the code-signing certificate, its chain and its key; that of
# TAVI_SIGN_PASS_FILE the key's password.
set -euo pipefail
if [ $# -ne 2 ] || [ -z "${TAVI_SIGN_PKCS12:-}" ] || [ -z "${TAVI_SIGN_PASS_FILE:-}" ]; then
  sed -n '6p' "$0" >&2
  exit 2
fi
in=$1
out=$2
for file in "$TAVI_SIGN_PKCS12" "$TAVI_SIGN_PASS_FILE"; do
  [ -r "$file" ] || { echo "sign: cannot read $file" >&2; exit 1; }
done

stamp=()
if [ -n "${TAVI_SIGN_TSA_URL:-}" ]; then
  stamp=(-ts "$TAVI_SIGN_TSA_URL")
fi

rm -f "$out"
if ! osslsigncode sign -pkcs12 "$TAVI_SIGN_PKCS12" -readpass "$TAVI_SIGN_PASS_FILE" -h sha256 \
  "${stamp[@]}" -in "$in" -out "$out" >"$out.log" 2>&1; then
  cat "$out.log" >&2
  rm -f "$out" "$out.log"
  echo "sign: osslsigncode could not sign $in" >&2
  exit 1
fi
rm -f "$out.log"
if [ ${#stamp[@]} -eq 0 ]; then
  echo "sign: $out is signed, without a time stamp (no TAVI_SIGN_TSA_URL)"
else
  echo "sign: $out is signed and time-stamped"
fi
