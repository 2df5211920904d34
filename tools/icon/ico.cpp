/*
 * Builds an icon file: a 6-byte header, one 16-byte directory entry per image, then the image data
 * in the same order.
 */
#include "ico.h"

namespace icon {
namespace {

constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kTypeIcon = 1;

}  // namespace

Bytes WriteIco(const std::vector<IconEntry>& entries) {
  Bytes out;
  PutLe16(out, 0);
  PutLe16(out, kTypeIcon);
  PutLe16(out, static_cast<std::uint32_t>(entries.size()));
  // The first image starts right after the directory, 214 bytes in for 13 entries. Each later
  // offset adds the previous entry's size, which holds because the data is appended in entry
  // order.
  auto offset = static_cast<std::uint32_t>(kDirectorySize + kEntrySize * entries.size());
  for (const IconEntry& entry : entries) {
    // A side of 256 is written as 0; a colour count only exists below 256 colours.
    const auto side = static_cast<std::uint8_t>(entry.size == 256 ? 0 : entry.size);
    // 4 bits gives 16; 8 and 32 bits give 0.
    const auto colours =
        static_cast<std::uint8_t>(entry.bitsPerPixel < 8 ? 1 << entry.bitsPerPixel : 0);
    out.insert(out.end(), {side, side, colours, 0});
    PutLe16(out, 1);  // planes
    PutLe16(out, static_cast<std::uint32_t>(entry.bitsPerPixel));
    PutLe32(out, static_cast<std::uint32_t>(entry.data.size()));
    PutLe32(out, offset);
    offset += static_cast<std::uint32_t>(entry.data.size());
  }
  for (const IconEntry& entry : entries)
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  return out;
}

}  // namespace icon
