/*
 * Converts between the '|'-separated filter text and its parts: ParseFileFilter splits it into
 * name and pattern pairs, PatternsOf splits one pattern field at semicolons, and ClassicFileFilter
 * joins pairs back in the null-separated form.
 */
#include "framework/file_filter.h"

namespace framework {

std::vector<FileFilterEntry> ParseFileFilter(const wchar_t* filter) {
  std::vector<FileFilterEntry> entries;
  if (filter == nullptr) return entries;
  const std::wstring text(filter);
  std::wstring::size_type at = 0;
  for (;;) {
    const auto nameEnd = text.find(L'|', at);
    // An empty name, as at the "||" end or in an empty text, stops parsing; a name with no '|'
    // after it is dropped.
    if (nameEnd == std::wstring::npos || nameEnd == at) break;
    const auto patternEnd = text.find(L'|', nameEnd + 1);
    if (patternEnd == std::wstring::npos || patternEnd == nameEnd + 1) break;
    entries.push_back(
        {text.substr(at, nameEnd - at), text.substr(nameEnd + 1, patternEnd - nameEnd - 1)});
    at = patternEnd + 1;
  }
  return entries;
}

std::vector<std::wstring> PatternsOf(const FileFilterEntry& entry) {
  std::vector<std::wstring> patterns;
  std::wstring::size_type start = 0;
  for (;;) {
    const auto end = entry.pattern.find(L';', start);
    // With no ';' left, npos minus start exceeds the length, so substr takes the rest:
    // "*.txt;*.log" gives "*.txt" and "*.log".
    patterns.push_back(entry.pattern.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return patterns;
}

std::wstring ClassicFileFilter(const std::vector<FileFilterEntry>& entries) {
  std::wstring classic;
  for (const auto& entry : entries) {
    classic += entry.name;
    classic += L'\0';
    classic += entry.pattern;
    classic += L'\0';
  }
  classic += L'\0';
  return classic;
}

}  // namespace framework
