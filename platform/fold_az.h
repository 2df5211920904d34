// Case folding of A-Z only, other characters as they are: how the lookups compare identifiers,
// and how the sysfs side compares the fixed parts of key names.
#pragma once

namespace platform {

constexpr wchar_t FoldAZ(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace platform
