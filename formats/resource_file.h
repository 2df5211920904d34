// A compiled resource file (.res), as the resource compiler writes it: its resources found by
// type and numeric identifier.
#pragma once

#include <cstdint>

#include "formats/byte_reader.h"

namespace pe {

constexpr std::uint16_t kResourceIcon = 3;
constexpr std::uint16_t kResourceDialog = 5;
constexpr std::uint16_t kResourceGroupIcon = 14;

// The data of the resource of this type and identifier in a compiled resource file (.res), or
// nothing when it holds none or is malformed.
Bytes FindInResFile(const Bytes& resFile, std::uint16_t type, std::uint16_t id);

// The PNG image among the images of icon group `groupId`, or nothing when it has none.
Bytes PngOfIconGroup(const Bytes& resFile, std::uint16_t groupId);

}  // namespace pe
