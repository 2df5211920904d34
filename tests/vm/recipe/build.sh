#!/usr/bin/env bash
# Builds the VM's kernel, initramfs and root image from Debian's archive into DEST (a new folder):
#   DEST/vmlinuz DEST/initrd.img DEST/root.img DEST/kernel-version
# Runs as root on the host, which executes no 32-bit code: the i386 packages are only unpacked
# here and configured on the VM's first boot. Nothing is installed on the host itself, and the
# host's apt is not used (the test command installs with it meanwhile).
#   build.sh DEST [MIRROR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=$1
mirror=${2:-http://deb.debian.org/debian}
readonly suite=bookworm image_size=6G
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
root="$dest/root"
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$dest/kernel" "$dest/initramfs" "$root"
}
trap cleanup EXIT
step() { echo "vm-build: $(date +%T) $*"; }

step "root: debootstrap $suite from $mirror"
amd64=() i386=()
while read -r name; do
  case $name in '' | '#'*) ;; *:i386) i386+=("$name") ;; *) amd64+=("$name") ;; esac
done <"$here/packages"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$dest/debootstrap.log" 2>&1 ||
  { tail -20 "$dest/debootstrap.log" >&2; exit 1; }
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
in_root dpkg --add-architecture i386
in_root apt-get update -q >/dev/null

# The kernel through the root's own apt, which leaves the host's free for its own installs.
step "kernel"
package=$(in_root apt-cache depends linux-image-amd64 | sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -1)
[ -n "$package" ] || { echo "vm-build: no current linux-image-*-amd64 in the archive" >&2; exit 1; }
in_root sh -c "cd /tmp && apt-get download -q $package" >"$dest/download.log" 2>&1 ||
  { cat "$dest/download.log" >&2; exit 1; }
dpkg-deb -x "$root/tmp/$package"_*.deb "$dest/kernel"
rm -f "$root/tmp/$package"_*.deb
version=$(ls "$dest/kernel/lib/modules")
echo "$version" >"$dest/kernel-version"
cp "$dest/kernel/boot/vmlinuz-$version" "$dest/vmlinuz"
depmod -b "$dest/kernel" "$version"

step "root: ${amd64[*]}"
in_root apt-get install -y -q --no-install-recommends "${amd64[@]}" >"$dest/apt.log" 2>&1 ||
  { tail -20 "$dest/apt.log" >&2; exit 1; }
step "root: ${i386[*]} (unpacked only)"
in_root apt-get clean
in_root apt-get install -y -q --no-install-recommends --download-only "${i386[@]}" >>"$dest/apt.log" 2>&1 ||
  { tail -20 "$dest/apt.log" >&2; exit 1; }
in_root sh -c 'dpkg --unpack /var/cache/apt/archives/*.deb' >>"$dest/apt.log" 2>&1
# Those whose scripts run only 64-bit programs are configured now; the rest fail here, harmlessly.
in_root dpkg --configure -a >>"$dest/apt.log" 2>&1 || true
in_root apt-get clean

step "root: modules, init"
mkdir -p "$root/lib/modules"
cp -a "$dest/kernel/lib/modules/$version" "$root/lib/modules/"
install -m 755 "$here/init" "$root/sbin/tavi-init"
mkdir -p "$root/src" "$root/out"
echo tavi-vm >"$root/etc/hostname"
umount "$root/proc" && mounted=()

step "initramfs"
# Just enough to mount the root: the virtio disk and ext4 are modules in Debian's kernel.
mkdir -p "$dest/initramfs"/{bin,dev,proc,newroot,lib/modules}
cp "$root/bin/busybox" "$dest/initramfs/bin/busybox"
ln -s busybox "$dest/initramfs/bin/sh"
for module in virtio_pci virtio_blk crc32c_generic ext4; do
  modprobe -d "$dest/kernel" -S "$version" --show-depends "$module" | awk '$1 == "insmod" {print $2}'
done | awk '!seen[$0]++' | while read -r file; do
  cp "$file" "$dest/initramfs/lib/modules/"
  basename "$file" >>"$dest/initramfs/lib/modules/order"
done
install -m 755 "$here/initramfs-init" "$dest/initramfs/init"
(cd "$dest/initramfs" && find . | cpio -o -H newc --quiet | gzip -1 >"$dest/initrd.img")

step "image"
mke2fs -q -t ext4 -L tavi-root -d "$root" "$dest/root.img" "$image_size"
step "done"
