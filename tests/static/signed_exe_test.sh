#!/usr/bin/env bash
# The release's signing (tools/sign.sh) with a throwaway certificate authority made here: a
# code-signing certificate and a time-stamp authority it issued, the signing key in a PKCS#12
# file whose random password only a file holds. The time is stamped as a release's is, over
# HTTP by an RFC 3161 server: here one on the loopback that answers with that authority. The
# signed exe verifies against that authority, signature and time stamp, differs from the build
# only where a signature goes, and the signed x64 twin still sends an image to a simulated
# printer under Wine.
#   signed_exe_test.sh SOURCE_TREE I686_TREE X64_TREE
set -euo pipefail
root=$1
i686_exe=$(cd "$2" && pwd)/tavi_marlo.exe
x64_tree=$(cd "$3" && pwd)
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
# shellcheck disable=SC2317  # called by the exit trap
stop_extras() {
  wine_env_stop
  if [ -n "${stamper:-}" ]; then kill "$stamper" 2>/dev/null || true; fi
}
# shellcheck disable=SC2317  # called through check
not_in() {  # not_in TEXT FILE: FILE does not hold TEXT
  ! grep -qF -- "$1" "$2"
}
# shellcheck disable=SC2317  # called through check
has() {  # has LINE FILE: one line of FILE is LINE, blanks around it aside
  sed 's/^[[:space:]]*//; s/[[:space:]]*$//' "$2" | grep -qxF -- "$1"
}

# The authority and what it issues; nothing of it outlives the test.
ca=$scratch/ca
mkdir -m 700 "$ca"
cat >"$ca/extensions.cnf" <<'END'
[signer]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
[tsa]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
END
quiet() { "$@" >>"$ca/openssl.log" 2>&1 || { cat "$ca/openssl.log"; exit 1; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/ca.key" -out "$ca/ca.pem" -days 2 \
  -subj "/CN=Throwaway test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"
for who in signer tsa; do
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$ca/$who.key" -out "$ca/$who.csr" \
    -subj "/CN=Throwaway test $who"
  quiet openssl x509 -req -in "$ca/$who.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" \
    -CAcreateserial -days 2 -extfile "$ca/extensions.cnf" -extensions "$who" -out "$ca/$who.pem"
done
(umask 077 && openssl rand -hex 24 >"$ca/password")
quiet openssl pkcs12 -export -inkey "$ca/signer.key" -in "$ca/signer.pem" -certfile "$ca/ca.pem" \
  -passout "file:$ca/password" -out "$ca/signer.p12"
password=$(cat "$ca/password")

# The time-stamp server, for as long as the test may run; the exit trap ends it sooner.
cat >"$ca/tsa.cnf" <<END
[tsa]
serial = $ca/tsa.serial
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
signer_digest = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
END
echo 01 >"$ca/tsa.serial"
python3 "$(dirname "$0")/timestamp_server.py" "$ca/tsa.port" 600 \
  openssl ts -reply -config "$ca/tsa.cnf" -section tsa -queryfile /dev/stdin \
  -signer "$ca/tsa.pem" -inkey "$ca/tsa.key" -chain "$ca/ca.pem" 2>"$ca/tsa.log" &
stamper=$!
for _ in $(seq 300); do
  [ -s "$ca/tsa.port" ] || ! kill -0 "$stamper" 2>/dev/null && break
  sleep 0.1
done
[ -s "$ca/tsa.port" ] || { echo "FAILED the time-stamp server did not start"; cat "$ca/tsa.log"; exit 1; }
tsa_url=http://127.0.0.1:$(cat "$ca/tsa.port")/

sign() {  # sign IN OUT: as the release does
  TAVI_SIGN_PKCS12=$ca/signer.p12 TAVI_SIGN_PASS_FILE=$ca/password TAVI_SIGN_TSA_URL=$tsa_url \
    "$root/tools/sign.sh" "$1" "$2"
}
# Versions word their verification differently; the log says which one ran.
osslsigncode --version 2>&1 | sed -n '1s/^/       /p'
signed=$scratch/tavi_marlo.exe
status=0
sign "$i686_exe" "$signed" >"$scratch/sign.log" 2>&1 || status=$?
sed 's/^/       /' "$scratch/sign.log" "$ca/tsa.log"
check "sign.sh signs the shipped exe" test "$status" -eq 0 -a -f "$signed"
check "sign.sh says nothing of the password" not_in "$password" "$scratch/sign.log"
[ -f "$signed" ] || exit 1

status=0
osslsigncode verify -CAfile "$ca/ca.pem" -TSA-CAfile "$ca/ca.pem" -in "$signed" \
  >"$scratch/verify" 2>&1 || status=$?
sed 's/^/       verify: /' "$scratch/verify"
check "osslsigncode verify succeeds" test "$status" -eq 0
for line in "Message digest algorithm  : SHA256" "Signature verification: ok" \
  "Timestamp Server Signature verification: ok" "Number of verified signatures: 1" \
  "Subject: /CN=Throwaway test signer"; do
  check "verify says: $line" has "$line" "$scratch/verify"
done
current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' "$scratch/verify")
calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' "$scratch/verify")
check "the signed digest is the file's (${current:-none})" \
  test -n "$current" -a "$current" = "$calculated"
status=0
osslsigncode verify -CAfile /etc/ssl/certs/ca-certificates.crt -in "$signed" \
  >"$scratch/verify-other" 2>&1 || status=$?
check "it does not verify against other authorities" test "$status" -ne 0

# The console program beside it is signed and verifies the same way.
# shellcheck source=tools/facts.sh
. "$root/tools/facts.sh"
console_name=$(fact CONSOLE_EXE)
signed_console=$scratch/$console_name
status=0
sign "$(dirname "$i686_exe")/$console_name" "$signed_console" >"$scratch/sign-console.log" 2>&1 ||
  status=$?
check "sign.sh signs the shipped $console_name" test "$status" -eq 0 -a -f "$signed_console"
status=0
osslsigncode verify -CAfile "$ca/ca.pem" -TSA-CAfile "$ca/ca.pem" -in "$signed_console" \
  >"$scratch/verify-console" 2>&1 || status=$?
check "osslsigncode verify succeeds on $console_name" test "$status" -eq 0
for line in "Signature verification: ok" "Timestamp Server Signature verification: ok"; do
  check "verify says of $console_name: $line" has "$line" "$scratch/verify-console"
done

# The signature is appended; in the build's bytes only the header's checksum and the entry of
# the certificate table change.
u32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
header=$(u32 "$i686_exe" 60)
checksum=$((header + 24 + 64))
certificates=$((header + 24 + 96 + 4 * 8))
size=$(stat -c %s "$i686_exe")
changed=$(cmp -l -n "$size" "$i686_exe" "$signed" | awk '{ print $1 - 1 }' | tr '\n' ' ' || true)
outside=()
for offset in $changed; do
  if ! ((offset >= checksum && offset < checksum + 4 ||
    offset >= certificates && offset < certificates + 8)); then
    outside+=("$offset")
  fi
done
check "the signed exe is the build's bytes and its signature (changed: ${changed:-none})" \
  test "${#outside[@]}" -eq 0 -a "$(stat -c %s "$signed")" -gt "$size"
check "the certificate table starts where the build's bytes end" \
  test "$(u32 "$signed" "$certificates")" -ge "$size"

# The signed x64 twin sends an image under Wine, driven as tools/run.sh does without a display.
caption=$(fact DIALOG_CAPTION)
work=$scratch/work
mkdir -p "$work"
sign "$x64_tree/tavi_marlo.exe" "$work/tavi_marlo.exe" >/dev/null
wine_env_start "$scratch/wine" headless
sink=$scratch/printer.bin
: >"$sink"
"$root/tools/printer.sh" attach "$WINEPREFIX" 'USB\VID_0525&PID_A4A8\SIM0001' 1 "$sink"
head -c $((2 * 65536 + 77)) /dev/urandom >"$work/tavi_fw_all.acl"
(cd "$work" && timeout 120 wine "$work/tavi_marlo.exe" >"$scratch/tool.log" 2>&1) &
tool=$!
driver=$x64_tree/tavi_driver.exe
timeout 60 wine "$driver" dump "$caption" >/dev/null
timeout 30 wine "$driver" click "$caption" 1 >/dev/null
timeout 60 wine "$driver" msgbox "$caption" 30000 >"$scratch/box" || true
sed -n 's/^box.text=/       the signed tool said: /p' "$scratch/box"
timeout 30 wine "$driver" click "$caption" 2 >/dev/null || true
wait "$tool" || true
check "the signed x64 tool sent the whole image to the printer" \
  cmp -s "$sink" "$work/tavi_fw_all.acl"
exit $failed
