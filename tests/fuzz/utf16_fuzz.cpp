// The UTF-16 texts of compiled resources as UTF-8: always valid UTF-8, which the toolkit takes,
// and the same code points back, a surrogate without its partner read as U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text.h"
#include "platform/linux/utf8.h"
#include "tests/fuzz/fields.h"

namespace {

std::u32string CodePoints(const std::u16string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      points += 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (high || low) {
      points += 0xFFFD;
    } else {
      points += unit;
    }
  }
  return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;  // the texts of a resource end at a null
    text += unit;
  }
  const std::string utf8 = pe::Utf8(text);
  // The independent reader turns every byte that is not UTF-8 into an escape of its own.
  const std::wstring back = platform::linux_os::WideFromUtf8(utf8);
  const std::u32string expected = CodePoints(text);
  if (back.size() != expected.size()) fuzz::Broken();
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (static_cast<char32_t>(back[i]) != expected[i]) fuzz::Broken();
  }
  return 0;
}
