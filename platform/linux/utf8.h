// File names, sysfs texts and terminal output are bytes, the portable code's texts are wide. Bytes
// that are not UTF-8 become U+DC80..U+DCFF on the way in and the same bytes on the way out, so a
// file name of any bytes survives the round trip.
#pragma once

#include <string>

namespace platform::linux_os {

std::wstring WideFromUtf8(const std::string& bytes);
std::string Utf8FromWide(const wchar_t* text);

}  // namespace platform::linux_os
