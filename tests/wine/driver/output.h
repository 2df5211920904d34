// How the driver reports: "key=value" lines in UTF-8 on stdout, one value per line.
#pragma once

#include <string>

namespace driver {

void Line(const std::wstring& text);
// Prints "error=WHY" and gives the failing exit code.
int Fail(const std::wstring& why);
void Flush();

std::wstring Hex(unsigned long long value);
std::wstring Number(long long value);
// Line ends and backslashes inside a text, escaped so that the text stays on its line.
std::wstring Escaped(const std::wstring& text);

}  // namespace driver
