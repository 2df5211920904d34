/*
 * Decodes an icon directory whose entries come in one of two layouts. Both public functions share
 * one decoder that takes the entry size: a 16-byte entry ends in a file offset, and a 14-byte
 * entry ends in a resource number.
 */
#include "formats/icon_directory.h"

namespace pe {
namespace {

constexpr std::uint16_t kTypeIcon = 1;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;
constexpr std::size_t kGroupEntrySize = 14;

// A byte holds at most 255, so a stored side of 0 stands for 256.
int Side(std::uint8_t stored) { return stored == 0 ? 256 : stored; }

bool Decode(const Bytes& data, std::size_t entrySize, std::vector<IconDirectoryEntry>& entries) {
  ByteReader in(data);
  entries.clear();
  // The reserved word must be 0 and the type must be 1, so any other directory type is refused.
  if (in.U16(0) != 0 || in.U16(2) != kTypeIcon) return false;
  const std::size_t count = in.U16(4);
  for (std::size_t i = 0; i < count && in.Ok(); ++i) {
    const std::size_t at = kHeaderSize + entrySize * i;
    IconDirectoryEntry entry;
    entry.width = Side(in.U8(at));
    entry.height = Side(in.U8(at + 1));
    entry.colourCount = in.U8(at + 2);
    entry.planes = in.U16(at + 4);
    entry.bitsPerPixel = in.U16(at + 6);
    entry.bytes = in.U32(at + 8);
    if (entrySize == kFileEntrySize) {
      entry.offset = in.U32(at + 12);
    } else {
      entry.id = in.U16(at + 12);
    }
    entries.push_back(entry);
  }
  return in.Ok() && in.Has(kHeaderSize, entrySize * count);
}

}  // namespace

bool DecodeIconFile(const Bytes& data, std::vector<IconDirectoryEntry>& entries) {
  return Decode(data, kFileEntrySize, entries);
}

bool DecodeIconGroup(const Bytes& data, std::vector<IconDirectoryEntry>& entries) {
  return Decode(data, kGroupEntrySize, entries);
}

}  // namespace pe
