#!/usr/bin/env bash
# Builds what ships and leaves it in dist/: the Windows program (the i686 build), the two Debian
# packages, and SHA256SUMS of them. The i686 build is reproducible, so anyone can rebuild it from
# the same sources and compare it with the sums.
#   tools/release.sh
# Given a code-signing key, the Windows program is signed (tools/sign.sh) before its sum is taken:
#   TAVI_SIGN_PKCS12=FILE TAVI_SIGN_PASS_FILE=FILE [TAVI_SIGN_TSA_URL=URL] tools/release.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist

"$root/tools/setup.sh"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1 &&
  [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: the sources differ from their last commit; the files will not match a rebuild of it" >&2
fi
"$root/tools/build.sh" i686 native

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! (cd "$root/build/native" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log" >&2
  echo "release: cpack failed" >&2
  exit 1
fi
mapfile -t debs < <(find "$scratch" -maxdepth 1 -name '*.deb' | sort)
if [ "${#debs[@]}" -ne 2 ]; then
  echo "release: cpack made ${#debs[@]} packages, not the terminal and the dialog package" >&2
  exit 1
fi

rm -rf "$dist"
mkdir -p "$dist"
cp "${debs[@]}" "$dist/"
if [ -n "${TAVI_SIGN_PKCS12:-}" ]; then
  "$root/tools/sign.sh" "$root/build/i686/tavi_marlo.exe" "$dist/tavi_marlo.exe"
else
  cp "$root/build/i686/tavi_marlo.exe" "$dist/"
  echo "release: tavi_marlo.exe is not signed (no TAVI_SIGN_PKCS12 and TAVI_SIGN_PASS_FILE)"
fi
(
  cd "$dist"
  files=(tavi_marlo.exe)
  for deb in "${debs[@]}"; do files+=("$(basename "$deb")"); done
  sha256sum "${files[@]}" >SHA256SUMS
)
echo "release: in $dist"
cat "$dist/SHA256SUMS"
