// Bounded wide-text building for the fixed buffers of discovery: every write stops at the buffer's
// capacity and always leaves a terminating null, so no copy or format can overrun a buffer or
// leave it unterminated. Works with 16-bit (Windows) and 32-bit (native) wchar_t alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace discovery {

class BoundedText {
 public:
  // Starts an empty text in buffer (capacity characters, the terminating null included).
  BoundedText(wchar_t* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (m_capacity != 0) m_buffer[0] = L'\0';
  }
  template <std::size_t N>
  explicit BoundedText(wchar_t (&buffer)[N]) : BoundedText(buffer, N) {}

  // Appends text up to its terminating null or until `limit` characters of it were taken.
  BoundedText& Append(const wchar_t* text, std::size_t limit = SIZE_MAX) {
    for (std::size_t i = 0; text != nullptr && i < limit && text[i] != L'\0'; ++i) Append(text[i]);
    return *this;
  }

  BoundedText& Append(wchar_t c) {
    if (m_length + 1 < m_capacity) {
      m_buffer[m_length++] = c;
      m_buffer[m_length] = L'\0';
    } else {
      m_truncated = true;
    }
    return *this;
  }

  // printf's "%0<width>d": the signed decimal, zero-padded after the sign to at least `width`
  // characters, sign included.
  BoundedText& AppendDecimal(std::int32_t value, std::size_t width) {
    const std::int64_t wide = value;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    wchar_t digits[20];
    std::size_t count = 0;
    std::uint64_t rest = magnitude;
    do {
      digits[count++] = static_cast<wchar_t>(L'0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    const std::size_t sign = value < 0 ? 1 : 0;
    if (sign != 0) Append(L'-');
    for (std::size_t pad = sign + count; pad < width; ++pad) Append(L'0');
    while (count != 0) Append(digits[--count]);
    return *this;
  }

  std::size_t length() const { return m_length; }
  // True when some character did not fit.
  bool truncated() const { return m_truncated; }

 private:
  wchar_t* m_buffer;
  std::size_t m_capacity;
  std::size_t m_length = 0;
  bool m_truncated = false;
};

}  // namespace discovery
