// Bounds-checked little-endian reads from a byte buffer. A read past the end gives 0 and marks
// the reader as failed, so a decoder checks once at the end instead of at every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe {

using Bytes = std::vector<std::uint8_t>;

class ByteReader {
 public:
  explicit ByteReader(const Bytes& bytes) : m_bytes(bytes) {}

  bool Ok() const { return m_ok; }
  void Fail() { m_ok = false; }
  std::size_t Size() const { return m_bytes.size(); }

  std::uint8_t U8(std::size_t at) { return Has(at, 1) ? m_bytes[at] : 0; }
  std::uint16_t U16(std::size_t at) {
    return Has(at, 2) ? static_cast<std::uint16_t>(m_bytes[at] | m_bytes[at + 1] << 8) : 0;
  }
  std::uint32_t U32(std::size_t at) {
    return Has(at, 4)
               ? static_cast<std::uint32_t>(U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16)
               : 0;
  }

  std::uint64_t U64(std::size_t at) {
    return Has(at, 8) ? U32(at) | static_cast<std::uint64_t>(U32(at + 4)) << 32 : 0;
  }

  // A null-terminated UTF-16 text; at moves past the terminator.
  std::u16string Text16(std::size_t& at) {
    std::u16string text;
    for (;;) {
      const std::uint16_t unit = U16(at);
      if (!m_ok) return text;
      at += 2;
      if (unit == 0) return text;
      text.push_back(static_cast<char16_t>(unit));
    }
  }

  // count UTF-16 units, no terminator.
  std::u16string Counted16(std::size_t at, std::size_t count) {
    std::u16string text;
    if (!Has(at, count * 2)) return text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(U16(at + 2 * i)));
    return text;
  }

  // A null-terminated 8-bit text.
  std::string Text8(std::size_t at) {
    std::string text;
    for (std::uint8_t c = U8(at); m_ok && c != 0; c = U8(++at))
      text.push_back(static_cast<char>(c));
    return text;
  }

  Bytes Slice(std::size_t at, std::size_t count) {
    if (!Has(at, count)) return {};
    const auto from = m_bytes.begin() + static_cast<std::ptrdiff_t>(at);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(count));
  }

  bool Has(std::size_t at, std::size_t count) {
    if (at <= m_bytes.size() && count <= m_bytes.size() - at) return true;
    m_ok = false;
    return false;
  }

 private:
  const Bytes& m_bytes;
  bool m_ok = true;
};

inline std::size_t Align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

}  // namespace pe
