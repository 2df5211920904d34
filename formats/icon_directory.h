// The directory of an icon: in an .ico file (entries point at image data by file offset) and in
// an RT_GROUP_ICON resource (entries name RT_ICON resources by number).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/byte_reader.h"

namespace pe {

struct IconDirectoryEntry {
  int width = 0;  // 256 where the directory says 0
  int height = 0;
  std::uint8_t colourCount = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t bytes = 0;
  std::uint32_t offset = 0;  // .ico file only
  std::uint16_t id = 0;      // resource only
};

// False when the data is not a complete directory of type icon (1).
bool DecodeIconFile(const Bytes& data, std::vector<IconDirectoryEntry>& entries);
bool DecodeIconGroup(const Bytes& data, std::vector<IconDirectoryEntry>& entries);

}  // namespace pe
