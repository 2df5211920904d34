#include "formats/resource_file.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace pe {
namespace {

// A type or name field: 0xFFFF and a number, or a null-terminated UTF-16 name (which never
// matches the numbers looked for). Gives the offset past it.
std::size_t NameOrNumber(ByteReader& reader, std::size_t at, std::uint32_t& number) {
  if (reader.U16(at) == 0xFFFF) {
    number = reader.U16(at + 2);
    return at + 4;
  }
  number = 0x10000;  // a name
  while (reader.Ok() && reader.U16(at) != 0) at += 2;
  return at + 2;
}

}  // namespace

Bytes FindInResFile(const Bytes& resFile, std::uint16_t type, std::uint16_t id) {
  ByteReader reader(resFile);
  std::size_t at = 0;
  while (at + 8 <= resFile.size()) {
    const std::uint32_t dataSize = reader.U32(at);
    const std::uint32_t headerSize = reader.U32(at + 4);
    std::uint32_t entryType = 0;
    std::uint32_t entryId = 0;
    std::size_t field = NameOrNumber(reader, at + 8, entryType);
    NameOrNumber(reader, field, entryId);
    const std::size_t data = at + headerSize;
    if (!reader.Ok() || headerSize < 8 || data + dataSize > resFile.size()) return {};
    if (entryType == type && entryId == id) {
      const auto begin = resFile.begin() + static_cast<std::ptrdiff_t>(data);
      return Bytes(begin, begin + static_cast<std::ptrdiff_t>(dataSize));
    }
    at = Align4(data + dataSize);
  }
  return {};
}

Bytes PngOfIconGroup(const Bytes& resFile, std::uint16_t groupId) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const Bytes group = FindInResFile(resFile, kResourceGroupIcon, groupId);
  ByteReader reader(group);
  const std::uint16_t count = reader.U16(4);
  // Each entry: 12 bytes of image facts, then the image's resource number.
  for (std::size_t entry = 0; reader.Ok() && entry < count; ++entry) {
    const std::uint16_t imageId = reader.U16(6 + entry * 14 + 12);
    if (!reader.Ok()) break;
    Bytes image = FindInResFile(resFile, kResourceIcon, imageId);
    if (image.size() > sizeof kPngSignature &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin())) {
      return image;
    }
  }
  return {};
}

}  // namespace pe
