// UTF-8 and the platform's wide texts (UTF-16 on Windows, UTF-32 natively), both ways; what is
// not well-formed becomes U+FFFD. Portable, so that the printer list is tested natively too.
#pragma once

#include <string>

namespace wincli {

std::wstring WideOf(const std::string& utf8);
std::string Utf8Of(const std::wstring& wide);

}  // namespace wincli
