#include "windows/wide_text.h"

namespace wincli {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kUtf16 = sizeof(wchar_t) == 2;

bool Surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(char32_t c, std::string& out) {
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

void AppendWide(char32_t c, std::wstring& out) {
  if (kUtf16 && c >= 0x10000) {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

}  // namespace

std::wstring WideOf(const std::string& utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = 1;
    char32_t value = lead;
    char32_t least = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      length = lead < 0xF0 ? 3 : 0, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC0) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      length = 0;
    }
    bool valid = length != 0 && at + length <= utf8.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      const auto next = static_cast<unsigned char>(utf8[at + i]);
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    if (valid && (value < least || value > 0x10FFFF || Surrogate(value))) valid = false;
    AppendWide(valid ? value : kReplacement, wide);
    at += valid ? length : 1;
  }
  return wide;
}

std::string Utf8Of(const std::wstring& wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    auto c = static_cast<char32_t>(wide[at]);
    if (kUtf16) c &= 0xFFFF;
    if (kUtf16 && c >= 0xD800 && c < 0xDC00 && at + 1 < wide.size()) {
      const auto low = static_cast<char32_t>(wide[at + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++at;
      }
    }
    AppendUtf8(c > 0x10FFFF || Surrogate(c) ? kReplacement : c, utf8);
  }
  return utf8;
}

}  // namespace wincli
