// The program's Windows resources, compiled from the same script as the Windows program's and
// built into this one: found by type and numeric identifier.
#pragma once

#include <cstdint>

#include "byte_reader.h"

namespace desktop {

constexpr std::uint16_t kResourceIcon = 3;
constexpr std::uint16_t kResourceDialog = 5;
constexpr std::uint16_t kResourceGroupIcon = 14;

// The data of the resource of this type and identifier in a compiled resource file (.res), or
// nothing when it holds none or is malformed.
pe::Bytes FindResource(const pe::Bytes& resFile, std::uint16_t type, std::uint16_t id);

// The program's own compiled resources.
const pe::Bytes& CompiledResources();

// The PNG image among the images of icon group `groupId`, or nothing when it has none.
pe::Bytes PngOfIconGroup(const pe::Bytes& resFile, std::uint16_t groupId);

}  // namespace desktop
