// The full form of a file name by the platform's rules, good enough for tests: '/' is a separator;
// relative names join the current directory, rooted ones its drive; "." and ".." segments go;
// trailing dots and blanks of the last segment go; "\\?\" and "\\.\" names stay as they are.
#pragma once

#include <string>

namespace platform::memory {

// `currentDirectory`: a drive-absolute path without a trailing backslash.
std::wstring FullPathOf(const std::wstring& name, const std::wstring& currentDirectory);

}  // namespace platform::memory
