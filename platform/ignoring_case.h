// Texts compared without regard to case, as lstrcmpiW compares them on the sides that stand in
// for Windows: A-Z always, other letters as the C library folds them; a null text orders before
// every other, the empty one included.
#pragma once

#include <cwctype>

#include "platform/fold_az.h"

namespace platform {

inline int CompareIgnoringCase(const wchar_t* left, const wchar_t* right) {
  if (left == nullptr || right == nullptr) {
    return (left == nullptr ? 0 : 1) - (right == nullptr ? 0 : 1);
  }
  const auto fold = [](wchar_t c) {
    return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(FoldAZ(c))));
  };
  for (;; ++left, ++right) {
    const wchar_t a = fold(*left);
    const wchar_t b = fold(*right);
    if (a != b) return a < b ? -1 : 1;
    if (a == L'\0') return 0;
  }
}

}  // namespace platform
