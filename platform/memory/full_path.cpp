// The full-path grammar of the in-memory files (see full_path.h).
#include "platform/memory/full_path.h"

#include <algorithm>
#include <vector>

#include "platform/ignoring_case.h"

namespace platform::memory {
namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  // With position 0, rfind only matches at the very start, so this is a prefix test.
  return text.rfind(prefix, 0) == 0;
}

bool IsTrimmedAtEnd(wchar_t c) { return c == L'.' || c == L' '; }

}  // namespace

std::wstring FullPathOf(const std::wstring& name, const std::wstring& currentDirectory) {
  // Device and literal names skip every rewrite, '/' conversion included.
  if (StartsWith(name, L"\\\\?\\") || StartsWith(name, L"\\\\.\\")) return name;
  std::wstring path = name;
  std::replace(path.begin(), path.end(), L'/', L'\\');

  // Split into a root ("C:" or "\\server\share") and the rest, which begins with a separator.
  const std::wstring drive = currentDirectory.substr(0, 2);
  // For "C:\work" the drive is "C:" and currentRest is "\work".
  const std::wstring currentRest = currentDirectory.substr(2);
  std::wstring root;
  std::wstring rest;
  // A UNC root is "\\server\share", and rest starts at the next backslash. With only "\\server"
  // given, shareEnd is npos, so the whole name is the root and rest is empty.
  if (StartsWith(path, L"\\\\")) {
    const auto serverEnd = path.find(L'\\', 2);
    const auto shareEnd =
        serverEnd == std::wstring::npos ? serverEnd : path.find(L'\\', serverEnd + 1);
    root = path.substr(0, shareEnd);
    rest = shareEnd == std::wstring::npos ? L"" : path.substr(shareEnd);
  } else if (path.size() >= 2 && path[1] == L':') {
    root = path.substr(0, 2);
    rest = path.substr(2);
    // A drive-relative name joins the current directory only on the same drive, compared without
    // case. Against "C:\work", "c:foo" gives "\work\foo" while "D:foo" gives "\foo".
    if (rest.empty() || rest[0] != L'\\') {
      const bool sameDrive = CompareIgnoringCase(root.c_str(), drive.c_str()) == 0;
      rest = (sameDrive ? currentRest : L"") + L"\\" + rest;
    }
  } else if (!path.empty() && path[0] == L'\\') {
    root = drive;
    rest = path;
  } else {
    root = drive;
    rest = currentRest + L"\\" + path;
  }

  std::vector<std::wstring> raw;
  // rest always begins with a separator, so the first piece is empty. The loop also runs once past
  // a trailing backslash, which yields an empty last piece.
  for (std::size_t start = 0; start <= rest.size();) {
    const auto end = std::min(rest.find(L'\\', start), rest.size());
    raw.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  std::wstring& last = raw.back();
  if (last != L"." && last != L"..") {
    while (!last.empty() && IsTrimmedAtEnd(last.back())) last.pop_back();
  }
  // A trailing separator, or a last segment of only dots and blanks other than "." or "..", leaves
  // this piece empty and keeps a trailing backslash.
  const bool endsWithSeparator = last.empty();

  std::vector<std::wstring> segments;
  for (const auto& segment : raw) {
    if (segment.empty() || segment == L".") continue;
    if (segment == L"..") {
      // A ".." at the root stays at the root.
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }

  std::wstring full = root;
  for (const auto& segment : segments) full += L"\\" + segment;
  // A bare root still gets its backslash: "C:" becomes "C:\".
  if (segments.empty() || endsWithSeparator) full += L"\\";
  return full;
}

}  // namespace platform::memory
