// The C library's formatting entry points, defined in the exe so that they are found before the
// library's: they format with FormatInto (small_format.h), which knows every conversion the
// programs' texts use, without the library's floating-point conversions.
#include <cstdarg>
#include <cstddef>

#include "windows/small_format.h"

// The library's own names: defined here, they take the place of its definitions.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

int __cdecl __mingw_vsnprintf(char* out, std::size_t capacity, const char* format,
                              va_list arguments) {
  return wincli::FormatInto(out, capacity, format, arguments);
}

int __cdecl __mingw_snprintf(char* out, std::size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = wincli::FormatInto(out, capacity, format, arguments);
  va_end(arguments);
  return length;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
