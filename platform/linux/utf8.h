// File names, sysfs texts and terminal output are bytes, the portable code's texts are wide. Bytes
// that are not UTF-8 become U+DC80..U+DCFF on the way in and the same bytes on the way out, so a
// file name of any bytes survives the round trip.
#pragma once

#include <string>

namespace platform::linux_os {

std::wstring WideFromUtf8(const std::string& bytes);
std::string Utf8FromWide(const wchar_t* text);

// The bytes as valid UTF-8, for a reader that takes nothing else (JSON): each byte that is not
// part of a UTF-8 sequence becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes);

}  // namespace platform::linux_os
