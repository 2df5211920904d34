/*
 * Turns the driver's wide text into UTF-8 on stdout: Line adds the line end, Fail writes an error
 * line and flushes it at once, and Hex, Number and Escaped build the values that go into such
 * lines.
 */
#include "output.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace driver {
namespace {

void Put(const std::wstring& text) {
  // The first call, given no buffer, only counts the UTF-8 bytes; the second fills a string of
  // exactly that size.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes,
                        nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

void Line(const std::wstring& text) { Put(text + L"\n"); }

int Fail(const std::wstring& why) {
  Line(L"error=" + why);
  Flush();
  return 1;
}

void Flush() { std::fflush(stdout); }

std::wstring Hex(unsigned long long value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"0x%llX", value);
  return text;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

// A line break inside a text becomes backslash and n, and a backslash becomes two, so each line
// holds one whole value.
std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else if (c == L'\\') {
      out += L"\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace driver
