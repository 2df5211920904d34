/*
 * Converts UTF-16 text to UTF-8 and formats numbers as hexadecimal text. Surrogate pairs are
 * joined into one code point, and any unpaired surrogate becomes U+FFFD.
 */
#include "formats/text.h"

#include <cstdio>

namespace pe {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes the
      // four-byte branch. The ++i consumes the second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // A surrogate without its partner has no UTF-8 form; the toolkit refuses the bytes it would
      // otherwise become.
      c = kReplacement;
    }
    // The byte count follows the code point: one byte below 0x80, two below 0x800, three below
    // 0x10000, else four. For example, U+00E9 becomes 0xC3 0xA9.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Uppercase digits with no padding: 200 gives "0xC8". The longest text, "0xFFFFFFFF", fits with
  // its terminator.
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace pe
