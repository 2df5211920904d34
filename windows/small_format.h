// printf's formatting of the conversions the programs' texts use, in a few hundred bytes of code:
// flags - and 0, a width, a precision, the length modifiers hh h l ll z j t, and d i u x X c s f %.
// The console exe takes it in place of the C library's formatter (small_printf.cpp), which would
// come with the floating-point library and exceed the exe's size.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace wincli {

// As vsnprintf: writes at most `capacity` bytes with the terminating null (none for 0) and gives
// the length the whole text takes, or -1 for a conversion it does not know.
int FormatInto(char* out, std::size_t capacity, const char* format, std::va_list arguments);

}  // namespace wincli
