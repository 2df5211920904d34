#!/usr/bin/env bash
# Builds what ships and leaves it in dist/: the Windows programs (the i686 builds of the dialog
# and of the console program), the two Debian
# packages (terminal and dialog) for each of amd64, arm64 and armhf, each lintian-clean, and
# SHA256SUMS of them. The i686 build is reproducible, so anyone can rebuild it from the same
# sources and compare it with the sums.
#   tools/release.sh
# Given a code-signing key, the Windows programs are signed (tools/sign.sh) before their sums are
# taken:
#   TAVI_SIGN_PKCS12=FILE TAVI_SIGN_PASS_FILE=FILE [TAVI_SIGN_TSA_URL=URL] tools/release.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist

"$root/tools/setup.sh" release
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1 &&
  [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: the sources differ from their last commit; the files will not match a rebuild of it" >&2
fi
package_trees=(arm64-release armhf-release native)
"$root/tools/build.sh" i686 "${package_trees[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for tree in "${package_trees[@]}"; do
  if ! (cd "$root/build/$tree" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log" >&2
    echo "release: cpack failed in build/$tree" >&2
    exit 1
  fi
done
mapfile -t debs < <(find "$scratch" -maxdepth 1 -name '*.deb' | sort)
# The terminal and the dialog package of each tree.
if [ "${#debs[@]}" -ne $((2 * ${#package_trees[@]})) ]; then
  echo "release: cpack made ${#debs[@]} packages, not $((2 * ${#package_trees[@]}))" >&2
  exit 1
fi
for deb in "${debs[@]}"; do
  echo "release: lintian $(basename "$deb")"
  if ! "$root/tools/lint-package.sh" "$deb"; then
    echo "release: lintian finds errors or warnings in $(basename "$deb")" >&2
    exit 1
  fi
done

rm -rf "$dist"
mkdir -p "$dist"
cp "${debs[@]}" "$dist/"
# shellcheck source=tools/facts.sh
. "$root/tools/facts.sh"
exes=(tavi_marlo.exe "$(fact CONSOLE_EXE)")
for exe in "${exes[@]}"; do
  if [ -n "${TAVI_SIGN_PKCS12:-}" ]; then
    "$root/tools/sign.sh" "$root/build/i686/$exe" "$dist/$exe"
  else
    cp "$root/build/i686/$exe" "$dist/"
    echo "release: $exe is not signed (no TAVI_SIGN_PKCS12 and TAVI_SIGN_PASS_FILE)"
  fi
done
(
  cd "$dist"
  files=("${exes[@]}")
  for deb in "${debs[@]}"; do files+=("$(basename "$deb")"); done
  sha256sum "${files[@]}" >SHA256SUMS
)
echo "release: in $dist"
cat "$dist/SHA256SUMS"
