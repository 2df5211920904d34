// The registry's spelling of a GUID, shared by the sides of the seam that answer StringFromGUID2
// themselves.
#pragma once

#include "platform/win32_types.h"

namespace platform {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters and the null; 0 when they do not fit.
inline int FormatGuid(const GUID& guid, wchar_t* text, int capacity) {
  constexpr int kGuidTextChars = 39;
  if (text == nullptr || capacity < kGuidTextChars) return 0;
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  wchar_t* out = text;
  const auto put = [&out](unsigned long value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
      *out++ = kHex[(value >> shift) & 0xF];
  };
  *out++ = L'{';
  put(guid.Data1, 8);
  *out++ = L'-';
  put(guid.Data2, 4);
  *out++ = L'-';
  put(guid.Data3, 4);
  *out++ = L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) *out++ = L'-';
    put(guid.Data4[i], 2);
  }
  *out++ = L'}';
  *out = L'\0';
  return kGuidTextChars;
}

}  // namespace platform
