#!/usr/bin/env bash
# The way a bench keeps its station, in a fresh Debian root made as a board starts (debootstrap):
# a repository of version N of the terminal package, signed with a key made here and thrown away,
# is added with signed-by (a deb822 .sources file, a file: URI); apt installs the package, the
# station is enabled; a repository of version N+1 (the sources again with the version raised, the
# terminal program alone) is made and signed, and apt-get update && apt-get upgrade take it: the
# program is the new one, the station still enabled and restarted on it; a repository signed by
# another key, or changed after it was signed, is refused; a purge leaves nothing.
# A root cannot run systemd: the maintainer scripts' calls to it (systemctl daemon-reload,
# deb-systemd-invoke) go to stand-ins placed before the real ones in the PATH, which write down
# each call with the program's version at that moment and play a station's running or stopped
# state; enabling and purging go through the real systemctl and deb-systemd-helper, which work
# on the root's files without a running systemd.
#   apt_upgrade_test.sh SOURCE_TREE BUILD_TREE VERSION TERMINAL_PROGRAM TERMINAL_PACKAGE UNIT
#   apt_upgrade_test.sh root    makes the cached root unless it is there, and prints its folder
# Environment: TAVI_ROOT_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/tavi_marlo/root),
# TAVI_ROOT_MIRROR (the Debian mirror debootstrap takes the root from).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=bookworm
# What a board's root has beyond debootstrap's smallest: systemd, to enable the station with.
include=systemd

root_cache() {  # the cached root's folder, made once per recipe (this suite, these packages)
  local key base dir
  key=$(printf '%s\n' "$suite" "$include" "$(debootstrap --version)" | sha256sum | cut -c1-16)
  base=${TAVI_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavi_marlo/root}
  dir=$base/$suite-$key
  if [ ! -f "$dir/done" ]; then
    rm -rf "$dir.new"
    mkdir -p "$dir.new"
    echo "       debootstrap $suite into $dir (once)" >&2
    debootstrap --variant=minbase --include="$include" "$suite" "$dir.new/root" \
      "${TAVI_ROOT_MIRROR:-http://deb.debian.org/debian}" >"$dir.new/debootstrap.log" 2>&1 || {
      tail -n 20 "$dir.new/debootstrap.log" >&2
      echo "apt_upgrade_test: debootstrap failed" >&2
      return 1
    }
    rm -rf "$dir"
    mv "$dir.new" "$dir"
    touch "$dir/done"
  fi
  echo "$dir"
}
if [ "${1:-}" = root ]; then
  root_cache
  exit
fi

source_tree=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
version=$3
program=$4
package=$5
unit=$6
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a root of its own needs root (debootstrap, chroot, mount)"
  exit 77
fi
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
# Mounts (the root's /proc) end with this namespace of its own.
if [ -z "${TAVI_APT_TEST_NAMESPACE:-}" ]; then
  TAVI_APT_TEST_NAMESPACE=yes exec unshare --mount --propagation private "$0" "$@"
fi
started=$(date +%s)
cached=$(root_cache)
root=$scratch/root
cp -a "$cached/root" "$root"
mount -t proc proc "$root/proc"
# shellcheck disable=SC2317  # called by the exit trap
stop_extras() { umount "$root/proc" 2>/dev/null || true; }
echo "       the root ready in $(($(date +%s) - started)) s"
in_root() {  # in_root COMMAND...: in the root, with the stand-ins first in the PATH
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# shellcheck disable=SC2317  # called through check
quietly() {  # quietly COMMAND...: its output only when it fails
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output" | sed 's/^/       /'; return 1; }
}

# The root as a board that has systemd running, as the maintainer scripts see it; only the
# archive's own sources are gone, so that apt reads our repository alone.
rm -f "$root/etc/apt/sources.list"
mkdir -p "$root/run/systemd/system" "$root/etc/apt/keyrings" "$root/srv"
calls=/run/systemd-calls
state=/run/station-state
cat >"$root/usr/local/sbin/systemctl" <<STANDIN
#!/bin/sh
# Stand-in: daemon-reload written down; the rest (enable, is-enabled) done on the root's files
# by the real systemctl, which would otherwise look for the systemd that /run says is there.
if [ "\$*" = "--system daemon-reload" ]; then echo "systemctl \$*" >>$calls; exit 0; fi
exec /usr/bin/systemctl --root=/ "\$@"
STANDIN
# apt runs dpkg, and so the maintainer scripts, with a PATH of its own.
echo 'DPkg::Path "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";' \
  >"$root/etc/apt/apt.conf.d/50stand-ins"
cat >"$root/usr/local/sbin/deb-systemd-invoke" <<STANDIN
#!/bin/sh
# Stand-in: written down with the program's version at that moment; plays the station's state.
echo "deb-systemd-invoke \$* (program: \$($program --version 2>/dev/null || echo none), station: \$(cat $state))" >>$calls
case "\$1" in
  stop) echo stopped >$state ;;
  try-restart) [ "\$(cat $state)" = stopped ] || echo "running \$($program --version)" >$state ;;
  restart | start) echo "running \$($program --version)" >$state ;;
esac
STANDIN
chmod 755 "$root/usr/local/sbin/systemctl" "$root/usr/local/sbin/deb-systemd-invoke"
echo stopped >"$root$state"
: >"$root$calls"
calls_since() {  # calls_since MARK: the calls written down since the mark was taken
  tail -n +"$(($1 + 1))" "$root$calls"
}
mark() { wc -l <"$root$calls"; }

# Two throwaway keys: the maintainer's, and another.
keys=$scratch/keys
mkdir -m 700 "$keys"
for name in maintainer other; do
  GNUPGHOME=$keys/$name
  export GNUPGHOME
  mkdir -m 700 "$GNUPGHOME"
  gpg --batch --quiet --passphrase '' --quick-gen-key "$name <$name@example.org>" ed25519 sign 1d
  gpg --batch --export-secret-keys >"$keys/$name.key"
  gpgconf --kill gpg-agent
done
unset GNUPGHOME

repository() {  # repository KEY DEB...: the repository in the root's /srv/repo, signed by KEY
  local key=$1
  shift
  rm -rf "$root/srv/repo"
  mkdir -p "$root/srv/repo"
  cp "$@" "$root/srv/repo/"
  TAVI_APT_KEY=$keys/$key.key "$source_tree/tools/apt-repo.sh" "$root/srv/repo" >/dev/null
}
sources=/etc/apt/sources.list.d/$package.sources
keyring=/etc/apt/keyrings/$package.gpg

# Version N: the tree's package.
"$source_tree/tools/package.sh" "$tree" "$scratch/n"
deb_n=$(find "$scratch/n" -name "${package}_${version}_amd64.deb")
repository maintainer "$deb_n"
cp "$root/srv/repo/archive-keyring.gpg" "$root$keyring"
cat >"$root$sources" <<SOURCES
Types: deb
URIs: file:/srv/repo/
Suites: ./
Signed-By: $keyring
SOURCES
check "apt-get update verifies the repository of $version" quietly in_root apt-get update
before=$(mark)
check "apt-get install $package" quietly in_root apt-get install -y -q "$package"
check "$program --version is $version" test "$(in_root "$program" --version)" = "$program $version"
echo "       calls on install: $(calls_since "$before" | tr '\n' ';')"
check "the install neither enables nor starts the station" \
  lacks 'deb-systemd-invoke (start|restart|try-restart|enable)' "$(calls_since "$before")"
check "and the station has no link" \
  test -z "$(find "$root/etc/systemd/system" -name "$unit" 2>/dev/null)"
check "the image's folder is there" test -d "$root/var/lib/$package"
check "the configuration is a conffile" grep -qx "/etc/$package/station.conf" \
  "$root/var/lib/dpkg/info/$package.conffiles"

# The administrator enables the station, edits its configuration and puts the image there; it runs.
wants=/etc/systemd/system/multi-user.target.wants/$unit
check "systemctl enable $unit" quietly in_root systemctl enable "$unit"
check "the station is enabled ($wants)" test -L "$root$wants"
echo "# edited on the board" >>"$root/etc/$package/station.conf"
head -c 1000 /dev/urandom >"$root/var/lib/$package/firmware.acl"
echo "running $program $version" >"$root$state"

# Version N+1: the sources with the version raised, built and packed as a release packs.
next=${version%.*}.$((${version##*.} + 1))
copy=$scratch/next
mkdir -p "$copy"
tar -C "$source_tree" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -
sed -i "s/\"ProductVersion\", \"$version\"/\"ProductVersion\", \"$next\"/" "$copy/res/tavi_marlo.rc"
built=$(date +%s)
if ! { cmake -S "$copy" -B "$copy/build/terminal" -DCMAKE_BUILD_TYPE=Release -DTAVI_TERMINAL_ONLY=ON &&
  cmake --build "$copy/build/terminal" -j "$(nproc)" &&
  "$copy/tools/package.sh" "$copy/build/terminal" "$scratch/n1"; } >"$scratch/next.log" 2>&1; then
  tail -n 30 "$scratch/next.log"
  echo "FAILED version $next built"
  exit 1
fi
echo "       version $next built and packed in $(($(date +%s) - built)) s"
deb_n1=$(find "$scratch/n1" -name "${package}_${next}_amd64.deb")
repository maintainer "$deb_n1"
echo "       the station before the upgrade: $(cat "$root$state"), enabled: $(in_root systemctl is-enabled "$unit" 2>&1)"
check "apt-get update verifies the repository of $next" quietly in_root apt-get update
before=$(mark)
check "apt-get upgrade takes $next" quietly in_root apt-get upgrade -y -q
check "$program --version is $next" test "$(in_root "$program" --version)" = "$program $next"
upgrade_calls=$(calls_since "$before")
echo "       calls on upgrade: $(tr '\n' ';' <<<"$upgrade_calls")"
echo "       the station after the upgrade: $(cat "$root$state"), enabled: $(in_root systemctl is-enabled "$unit" 2>&1)"
check "the upgrade restarts a running station once, on the new program" \
  test "$(grep -c "^deb-systemd-invoke try-restart $unit (program: $program $next" <<<"$upgrade_calls")" -eq 1
check "and nothing else starts or stops it" \
  test "$(grep -c '^deb-systemd-invoke' <<<"$upgrade_calls")" -eq 1
check "the station is still enabled" test -L "$root$wants"
check "the configuration kept its edit" grep -qx '# edited on the board' "$root/etc/$package/station.conf"
echo stopped >"$root$state"
before=$(mark)
check "apt-get install --reinstall $package" quietly in_root apt-get install -y -q --reinstall "$package"
check "a stopped station stays stopped (try-restart only)" \
  test "$(calls_since "$before" | grep '^deb-systemd-invoke' | cut -d' ' -f2)" = try-restart -a \
  "$(cat "$root$state")" = stopped

# Repositories apt must refuse: one signed by another key, one changed after it was signed. The
# lists apt has are dropped first: an index it already holds it would not fetch again.
# shellcheck disable=SC2317  # called through check
refused() {  # refused WHAT: apt-get update fails and says why
  local output status=0
  find "$root/var/lib/apt/lists" -maxdepth 1 -type f ! -name lock -delete
  output=$(in_root apt-get update 2>&1) || status=$?
  echo "       $1: $(grep -E '^(E|W): ' <<<"$output" | head -n 2 | tr '\n' ' ')"
  [ "$status" -ne 0 ] && grep -q '^E: ' <<<"$output"
}
repository other "$deb_n1"
check "a repository signed by another key is refused" refused "another key"
repository maintainer "$deb_n1"
sed -i 's/^Architectures: .*/& arm64/' "$root/srv/repo/InRelease"
check "a repository whose InRelease was changed after signing is refused" refused "InRelease changed"
repository maintainer "$deb_n1"
echo "Tag: changed" >>"$root/srv/repo/Packages"
gzip -9n -c "$root/srv/repo/Packages" >"$root/srv/repo/Packages.gz"
rm "$root/srv/repo/InRelease"
check "a repository whose Packages were changed after signing is refused" refused "Packages changed"

# A purge leaves nothing: no conffile, no link, no folder, no record of the links.
before=$(mark)
check "apt-get purge $package" quietly in_root apt-get purge -y -q "$package"
echo "       calls on purge: $(calls_since "$before" | tr '\n' ';')"
check "the removal stops the station" grep -q "^deb-systemd-invoke stop $unit" <(calls_since "$before")
left=()
for path in "/etc/$package" "$wants" "/var/lib/$package" \
  "/var/lib/systemd/deb-systemd-helper-enabled/$unit.dsh-also" "/usr/bin/$program"; do
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then left+=("$path"); fi
done
check "the purge leaves nothing${left[*]:+ (left: ${left[*]})}" test "${#left[@]}" -eq 0
# shellcheck disable=SC2016  # dpkg-query's own field
check "dpkg knows the package no more" \
  test -z "$(in_root dpkg-query -W -f='${Status}' "$package" 2>/dev/null)"
echo "       the whole path took $(($(date +%s) - started)) s"
exit "$failed"
