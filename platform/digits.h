// Numbers written out by hand: the C library's formatted output would bring its whole printf
// engine, floating point included, into the shipped exe for a handful of digits.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline void AppendDecimal(std::wstring& text, std::uint32_t value) {
  wchar_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text += digits[--count];
}

// Exactly `width` hex digits, the lowest of `value`.
inline void AppendHex(std::wstring& text, std::uint32_t value, int width, bool upperCase) {
  const wchar_t* const alphabet = upperCase ? L"0123456789ABCDEF" : L"0123456789abcdef";
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
    text += alphabet[(value >> shift) & 0xF];
}

}  // namespace platform
