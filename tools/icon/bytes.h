// Appending fixed-width integers to a byte buffer in a stated byte order.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutLe32(Bytes& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFFu);
  PutLe16(out, value >> 16);
}

inline void PutBe32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace icon
