#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine lacks,
# and generates the locales the tests speak in. Safe to run again: it does nothing when
# everything is there.
#   setup.sh          everything
#   setup.sh vm       only what building the test VM's image and saving its machine need
#                     (tests/vm/vm.sh image), so that the image can build while the rest installs
#   setup.sh release  everything, and what only the release's builds need (tools/release.sh)
set -euo pipefail

vm_needed=(qemu-system-x86 qemu-utils debootstrap kmod cpio)
needed=(
  cmake make g++ libgtest-dev
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth fonts-wqy-microhei imagemagick
  fonts-wine zlib1g-dev shellcheck clang-format clang libclang-rt-dev
  pkg-config umockdev libumockdev-dev
  libgtk-3-dev python3 python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-x11 xdotool x11-utils
  dpkg-dev lintian devscripts desktop-file-utils appstream bash-completion man-db groff-base
  gettext locales
  osslsigncode openssl
  "${vm_needed[@]}"
)
# The terminal package for the boards a bench uses: Debian's cross compilers, qemu-user to run
# what they build, and each architecture's C and C++ run-time libraries (multiarch), from which
# dpkg-shlibdeps takes the packages' dependencies, with the test library to link the unit tests.
foreign_architectures=(arm64 armhf)
needed+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
# systemd-analyze checks the station's service.
needed+=(systemd)
for architecture in "${foreign_architectures[@]}"; do
  for package in libc6 libstdc++6 libgcc-s1 libgtest-dev; do
    needed+=("$package:$architecture")
  done
done
case "${1:-}" in
  '') ;;
  vm) needed=("${vm_needed[@]}") foreign_architectures=() ;;
  # The dialog package for the boards, cross-built against each architecture's GTK (multiarch,
  # beside the build machine's own): only the release builds it.
  release)
    for architecture in "${foreign_architectures[@]}"; do
      needed+=("libgtk-3-dev:$architecture")
    done
    ;;
  *) sed -n '2,8p' "$0" >&2; exit 2 ;;
esac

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
  # Lists fetched within the hour are fresh enough: the test command runs this twice. An
  # architecture just added has none yet.
  stale=
  if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mmin -60 -print -quit)" ]; then
    stale=yes
  fi
  for architecture in "${foreign_architectures[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
      dpkg --add-architecture "$architecture"
      stale=yes
    fi
  done
  if [ -n "$stale" ]; then
    apt-get update -q
  fi
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ "${1:-}" != vm ] || exit 0

# The locales that the Linux programs' tests speak in (C.UTF-8 is always there).
locales=(zh_CN.UTF-8 en_US.UTF-8)
ungenerated=()
for locale in "${locales[@]}"; do
  # locale -a spells the charset in lower case without the hyphen: zh_CN.utf8.
  spelled=${locale%%.*}.utf8
  locale -a | grep -qx "$spelled" || ungenerated+=("$locale")
done
if ((${#ungenerated[@]})); then
  echo "setup: generating the locales ${ungenerated[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root (or generate the locales above) first" >&2
    exit 1
  fi
  for locale in "${ungenerated[@]}"; do
    sed -i "s/^# *\(${locale} UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "${locale} UTF-8" /etc/locale.gen || echo "${locale} UTF-8" >>/etc/locale.gen
  done
  locale-gen
fi
