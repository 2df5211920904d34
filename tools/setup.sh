#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine lacks.
# Safe to run again: it installs nothing when everything is there.
set -euo pipefail

needed=(
  cmake make g++ libgtest-dev
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth fonts-wqy-microhei imagemagick
  fonts-wine zlib1g-dev shellcheck clang-format
  pkg-config umockdev libumockdev-dev
  libgtk-3-dev python3 python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-x11 xdotool x11-utils
  qemu-system-x86 debootstrap kmod cpio
  dpkg-dev lintian desktop-file-utils appstream bash-completion man-db groff-base
)

missing=()
for package in "${needed[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root (or install the packages above) first" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
