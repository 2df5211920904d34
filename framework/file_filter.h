// The file dialogs' filter text: "Name|pattern|Name|pattern||".
#pragma once

#include <string>
#include <vector>

namespace framework {

struct FileFilterEntry {
  std::wstring name;
  std::wstring pattern;
};

// Pairs in order; parsing stops at the first empty field, so "||" ends the list.
std::vector<FileFilterEntry> ParseFileFilter(const wchar_t* filter);

// The patterns of one entry's pattern field, which may hold several separated by semicolons.
std::vector<std::wstring> PatternsOf(const FileFilterEntry& entry);

// The classic dialog's form: each name and pattern ends with a null, and the list with another.
std::wstring ClassicFileFilter(const std::vector<FileFilterEntry>& entries);

}  // namespace framework
