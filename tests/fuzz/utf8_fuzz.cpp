// File names and sysfs texts of any bytes as wide texts and back: the same bytes, every time, and
// a wide text that holds only code points.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/utf8.h"
#include "tests/fuzz/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A NUL ends a wide text as it ends a file name.
  const std::string name = bytes.substr(0, bytes.find('\0'));
  const std::wstring wide = platform::linux_os::WideFromUtf8(name);
  for (const wchar_t c : wide) {
    if (c == L'\0' || static_cast<char32_t>(c) > 0x10FFFF) fuzz::Broken();
  }
  if (platform::linux_os::Utf8FromWide(wide.c_str()) != name) fuzz::Broken();
  return 0;
}
