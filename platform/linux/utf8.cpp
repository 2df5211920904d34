#include "platform/linux/utf8.h"

#include <cstddef>
#include <cstdint>

namespace platform::linux_os {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at bytes[at], and its length; 0 when the bytes there are not the
// shortest UTF-8 form of a code point outside the surrogates.
std::size_t DecodeOne(const std::string& bytes, std::size_t at, char32_t& out) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if (!IsContinuation(next)) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ValidUtf8(const std::string& bytes) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string valid;
  valid.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeOne(bytes, at, c);
    if (length == 0) {
      Encode(kReplacement, valid);
      at += 1;
    } else {
      valid.append(bytes, at, length);
      at += length;
    }
  }
  return valid;
}

std::wstring WideFromUtf8(const std::string& bytes) {
  static_assert(sizeof(wchar_t) == 4, "wide texts hold whole code points here");
  std::wstring text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeOne(bytes, at, c);
    if (length == 0) {
      c = kEscapeBase + static_cast<unsigned char>(bytes[at]);
      at += 1;
    } else {
      at += length;
    }
    text += static_cast<wchar_t>(c);
  }
  return text;
}

std::string Utf8FromWide(const wchar_t* text) {
  std::string bytes;
  for (; text != nullptr && *text != L'\0'; ++text) {
    const auto c = static_cast<char32_t>(*text);
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(c - kEscapeBase);
    } else if (c > kMaxCodePoint || (c >= 0xD800 && c <= 0xDFFF)) {
      Encode(0xFFFD, bytes);  // nothing a file name can hold
    } else {
      Encode(c, bytes);
    }
  }
  return bytes;
}

}  // namespace platform::linux_os
