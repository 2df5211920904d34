/*
 * Opens files by names of any length: CreateFileW takes a name's full form. Only when that form
 * needs more than MAX_PATH characters with its null does it open the file by LongForm's prefixed
 * form. Shorter names, and names whose full form cannot be had, reach the inner platform as given.
 */
#include "windows/long_paths.h"

#include <cwchar>

namespace wincli {
namespace {

bool StartsWith(const std::wstring& text, const wchar_t* head) {
  return text.compare(0, std::wcslen(head), head) == 0;
}

bool Separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring LongForm(const std::wstring& fullPath) {
  if (StartsWith(fullPath, L"\\\\?\\") || StartsWith(fullPath, L"\\\\.\\")) return fullPath;
  if (fullPath.size() >= 3 && fullPath[1] == L':' && Separator(fullPath[2])) {
    return L"\\\\?\\" + fullPath;
  }
  // \\srv\share\f becomes \\?\UNC\srv\share\f.
  if (fullPath.size() > 2 && Separator(fullPath[0]) && Separator(fullPath[1])) {
    return L"\\\\?\\UNC\\" + fullPath.substr(2);
  }
  return fullPath;
}

HANDLE LongPaths::CreateFileW(const wchar_t* name, DWORD access, DWORD share,
                              SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                              HANDLE templateFile) {
  // The size query: the full form's length with its null.
  const DWORD needed = name == nullptr ? 0 : GetFullPathNameW(name, 0, nullptr, nullptr);
  // A needed of 300 gives a 300-character buffer, a length of 299 and a string cut to it. A needed
  // of MAX_PATH or less leaves the buffer empty, so length is 0 and the name passes unchanged.
  std::wstring full(needed > MAX_PATH ? needed : 0, L'\0');
  const DWORD length =
      full.empty() ? 0 : GetFullPathNameW(name, static_cast<DWORD>(full.size()), &full[0], nullptr);
  // A length at or above the buffer size means the full form outgrew the buffer after the size
  // query.
  if (length == 0 || length >= full.size()) {
    return ForwardingPlatform::CreateFileW(name, access, share, security, disposition, flags,
                                           templateFile);
  }
  full.resize(length);
  // The long form takes no forward slashes: the system does not turn them into separators there.
  for (wchar_t& c : full) {
    if (c == L'/') c = L'\\';
  }
  return ForwardingPlatform::CreateFileW(LongForm(full).c_str(), access, share, security,
                                         disposition, flags, templateFile);
}

}  // namespace wincli
