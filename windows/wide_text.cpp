/*
 * Converts between UTF-8 and wide strings one code point at a time, using platform::DecodeUtf8 and
 * EncodeUtf8. kUtf16 decides at compile time whether code points above the BMP become surrogate
 * pairs or single units.
 */
#include "windows/wide_text.h"

#include "platform/utf8.h"

namespace wincli {
namespace {

constexpr bool kUtf16 = sizeof(wchar_t) == 2;

bool Surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendWide(char32_t c, std::wstring& out) {
  if (kUtf16 && c >= 0x10000) {
    // U+1F600 minus 0x10000 is 0xF600; its top bits give 0xD83D and its low ten bits give 0xDE00.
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
    char32_t value = 0;
    const std::size_t length = platform::DecodeUtf8(utf8, at, value);
    AppendWide(length != 0 ? value : platform::kReplacementCharacter, wide);
    // A failed decode skips one byte, so each bad byte becomes one U+FFFD and the loop always
    // advances.
    at += length != 0 ? length : 1;
  }
  return wide;
}

std::string Utf8Of(const std::wstring& wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    auto c = static_cast<char32_t>(wide[at]);
    if (kUtf16) c &= 0xFFFF;
    // A high surrogate is joined only with a following low one; a lone surrogate falls through and
    // is replaced below.
    if (kUtf16 && c >= 0xD800 && c < 0xDC00 && at + 1 < wide.size()) {
      const auto low = static_cast<char32_t>(wide[at + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++at;
      }
    }
    // Lone surrogates, and UTF-32 values above the largest code point, become U+FFFD.
    platform::EncodeUtf8(
        c > platform::kMaxCodePoint || Surrogate(c) ? platform::kReplacementCharacter : c, utf8);
  }
  return utf8;
}

}  // namespace wincli
