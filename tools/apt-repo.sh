#!/usr/bin/env bash
# Makes the Debian packages of a folder into an apt repository that boards update from: a flat
# one (its indexes beside the packages, made by apt-ftparchive), signed with the maintainer's
# OpenPGP key (InRelease, and Release with Release.gpg), and the key's public half as a keyring
# for signed-by (archive-keyring.gpg).
#   TAVI_APT_KEY=FILE [TAVI_APT_PASS_FILE=FILE] apt-repo.sh DIR
# FILE of TAVI_APT_KEY holds the secret key (gpg --export-secret-keys), that of
# TAVI_APT_PASS_FILE its passphrase if it has one; gpg reads both from their files, never from a
# command line. The indexes' date is SOURCE_DATE_EPOCH's (source-date.sh), so they are the same
# at every run of the same commit; the signatures carry the time they were made.
set -euo pipefail
if [ $# -ne 1 ] || [ -z "${TAVI_APT_KEY:-}" ]; then
  sed -n '6p' "$0" >&2
  exit 2
fi
dir=$(cd "$1" && pwd)
for file in "$TAVI_APT_KEY" ${TAVI_APT_PASS_FILE:+"$TAVI_APT_PASS_FILE"}; do
  [ -r "$file" ] || { echo "apt-repo: cannot read $file" >&2; exit 1; }
done
epoch=$("$(dirname "$0")/source-date.sh")

GNUPGHOME=$(mktemp -d)
export GNUPGHOME
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$GNUPGHOME"' EXIT
gpg_=(gpg --batch --quiet --no-tty)
if [ -n "${TAVI_APT_PASS_FILE:-}" ]; then
  gpg_+=(--pinentry-mode loopback --passphrase-file "$TAVI_APT_PASS_FILE")
fi
if ! "${gpg_[@]}" --import "$TAVI_APT_KEY" 2>"$GNUPGHOME/import.log"; then
  cat "$GNUPGHOME/import.log" >&2
  echo "apt-repo: gpg could not import the key in $TAVI_APT_KEY" >&2
  exit 1
fi
key=$("${gpg_[@]}" --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$key" ] || { echo "apt-repo: $TAVI_APT_KEY holds no secret key" >&2; exit 1; }

cd "$dir"
rm -f Packages Packages.gz Release InRelease Release.gpg archive-keyring.gpg
apt-ftparchive packages . >"$GNUPGHOME/Packages"
mv "$GNUPGHOME/Packages" Packages
gzip -9n -c Packages >Packages.gz
date=$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S UTC')
architectures=$(sed -n 's/^Architecture: //p' Packages | sort -u | tr '\n' ' ')
apt-ftparchive -o "APT::FTPArchive::Release::Date=$date" \
  -o "APT::FTPArchive::Release::Architectures=${architectures% }" release . >"$GNUPGHOME/Release"
mv "$GNUPGHOME/Release" Release
"${gpg_[@]}" --local-user "$key" --digest-algo SHA512 --clearsign -o InRelease Release
"${gpg_[@]}" --local-user "$key" --digest-algo SHA512 --armor --detach-sign -o Release.gpg Release
"${gpg_[@]}" --export "$key" >archive-keyring.gpg
echo "apt-repo: $dir signed by $key"
