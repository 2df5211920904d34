#!/usr/bin/env bash
# Points a linked PE file's delay-import directory at its delay-import descriptors, which GNU ld
# links but does not name in the header, and brings the header's checksum up to date.
#   delay_load_directory.sh <exe> <link map>
set -euo pipefail
exe=$1
map=$2

symbol() {  # the addresses of the map's symbols that match a pattern, one a line, in hex
  awk -v pattern="$1" '$2 ~ pattern && $1 ~ /^0x/ { print substr($1, 3) }' "$map" | sort -u
}
u16() { od -An -tu2 -j "$1" -N 2 "$exe" | tr -d ' '; }
u32() { od -An -tu4 -j "$1" -N 4 "$exe" | tr -d ' '; }
u64() { od -An -tu8 -j "$1" -N 8 "$exe" | tr -d ' '; }
put32() {  # offset, value: little-endian, in place
  local v=$2
  printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255)))" | dd of="$exe" bs=1 seek="$1" conv=notrunc status=none
}

mapfile -t descriptors < <(symbol '^_*DELAY_IMPORT_DESCRIPTOR_')
end=$(symbol '^delay_import_descriptors_end$')
if [ ${#descriptors[@]} -eq 0 ] || [ -z "$end" ]; then
  echo "delay_load_directory: no delay-import descriptors in $map" >&2
  exit 1
fi
start=$((16#${descriptors[0]}))
if [ $((16#$end - start)) -ne $((32 * ${#descriptors[@]})) ]; then
  echo "delay_load_directory: the descriptors in $map are not one table before its end" >&2
  exit 1
fi

header=$(u32 60)
optional=$((header + 24))
case $(u16 "$optional") in
  267) base=$(u32 $((optional + 28))) directories=$((optional + 96)) ;;
  523) base=$(u64 $((optional + 24))) directories=$((optional + 112)) ;;
  *) echo "delay_load_directory: $exe is not a PE image" >&2; exit 1 ;;
esac
put32 $((directories + 13 * 8)) $((start - base))
put32 $((directories + 13 * 8 + 4)) $((32 * (${#descriptors[@]} + 1)))

# The checksum: the file's 16-bit words (a PE file's length is a multiple of 512) summed with
# end-around carry, the field itself as zero, plus the file's length.
checksum=$((optional + 64))
put32 "$checksum" 0
size=$(stat -c %s "$exe")
sum=$(od -An -v -tu2 "$exe" | awk '{ for (i = 1; i <= NF; i++) { s += $i; s = s % 65536 + int(s / 65536) } }
  END { print s }')
put32 "$checksum" $((sum + size))
