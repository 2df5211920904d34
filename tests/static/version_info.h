// Decoding of a version resource (RT_VERSION) into its tree of keyed nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_reader.h"

namespace pe {

struct VersionNode {
  std::u16string key;
  std::uint16_t type = 0;  // 1: the value is text, 0: binary
  Bytes value;             // binary values only
  std::u16string text;     // text values only, without the terminator
  std::vector<VersionNode> children;

  // The first child with that key, or null.
  const VersionNode* Child(const std::u16string& childKey) const;
};

struct FixedFileInfo {
  std::uint32_t signature, structVersion;
  std::uint32_t fileVersionMs, fileVersionLs, productVersionMs, productVersionLs;
  std::uint32_t fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype, fileDateMs, fileDateLs;
};

// False when the data is not a well-formed version resource.
bool DecodeVersionInfo(const Bytes& data, VersionNode& root);

// The fixed part that is the root node's value; false when the value has not its size.
bool DecodeFixedFileInfo(const Bytes& value, FixedFileInfo& info);

}  // namespace pe
