/*
 * Converts between byte text and wide text that holds one code point per wchar_t. WideFromUtf8
 * decodes UTF-8 with DecodeUtf8 and turns each byte it rejects into kEscapeBase plus that byte.
 * Utf8FromWide writes those escape points back as the raw bytes, so the two calls undo each other
 * on any byte string.
 */
#include "platform/linux/utf8.h"

#include <cstddef>
#include <cstdint>

#include "platform/utf8.h"

namespace platform::linux_os {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;

}  // namespace

std::wstring WideFromUtf8(const std::string& bytes) {
  static_assert(sizeof(wchar_t) == 4, "wide texts hold whole code points here");
  std::wstring text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(bytes, at, c);
    // DecodeUtf8 answers 0 for a byte that starts no valid sequence. That one byte is escaped and
    // the scan resumes right after it, so byte 0xFF becomes U+DCFF.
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
    // An escape point such as U+DCE9 writes back the single byte 0xE9. This test has to come
    // before the surrogate test, which would otherwise turn it into the replacement character.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(c - kEscapeBase);
    } else if (c > kMaxCodePoint || (c >= 0xD800 && c <= 0xDFFF)) {
      EncodeUtf8(kReplacementCharacter, bytes);  // nothing a file name can hold
    } else {
      EncodeUtf8(c, bytes);
    }
  }
  return bytes;
}

}  // namespace platform::linux_os
