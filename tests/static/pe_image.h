// What the static checks need from a PE file: its header fields, the DLLs it imports and its
// resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_reader.h"

namespace pe {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint16_t kSubsystemWindowsGui = 2;
constexpr std::uint16_t kSubsystemWindowsConsole = 3;
constexpr std::uint16_t kFileRelocsStripped = 0x0001;
constexpr std::uint32_t kSectionExecutable = 0x20000000u;
constexpr std::uint32_t kSectionWritable = 0x80000000u;

// A resource type or name: a number, or (when name is not empty) a text.
struct ResourceId {
  std::uint16_t number = 0;
  std::u16string name;

  bool operator==(const ResourceId& other) const {
    return number == other.number && name == other.name;
  }
};

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  Bytes data;
};

struct SectionHeader {
  std::string name;
  std::uint32_t characteristics = 0;
};

struct Image {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;  // the file header's
  std::uint16_t magic = 0;
  std::uint16_t subsystem = 0;
  std::uint16_t dllCharacteristics = 0;
  std::uint32_t relocationsSize = 0;  // of the base relocation directory
  std::vector<SectionHeader> sections;
  std::vector<std::string> imports;       // DLL names as spelled in the file: loaded at start-up
  std::vector<std::string> delayImports;  // and those loaded on first use
  // The delay-loaded functions, and how many of their slots hold, before the first call, an
  // address in the exe's code (the stub that loads the DLL): any other value is jumped to.
  std::size_t delayFunctions = 0;
  std::size_t delaySlotsIntoCode = 0;
  std::size_t fileSize = 0;
  std::vector<Resource> resources;  // in the order of the resource directory
};

// False, with the reason in error, when the file cannot be read or is not a well-formed PE file.
bool ReadImage(const std::string& path, Image& image, std::string& error);

// The resource with a numeric type and name, or null.
const Resource* FindResource(const Image& image, std::uint16_t type, std::uint16_t name);

// "#5" for a number, the text itself for a name: for messages.
std::string Describe(const ResourceId& id);

}  // namespace pe
