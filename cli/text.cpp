/*
 * Keeps the lookup installed once by SetLookup. Tr passes texts through it, and Format prints a
 * looked-up text's values into a string.
 */
#include "cli/text.h"

#include <cstdarg>
#include <cstdio>

namespace cli {
namespace {

Lookup lookup = nullptr;

}  // namespace

void SetLookup(Lookup chosen) { lookup = chosen; }

const char* Tr(const char* text) { return lookup == nullptr ? text : lookup(text); }

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The first vsnprintf uses up `arguments`, so the second needs this copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // A negative length, which vsnprintf returns on a formatting error, gives an empty string.
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte makes room for the terminating null that vsnprintf writes.
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace cli
