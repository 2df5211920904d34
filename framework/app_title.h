// The application title: the executable's file name without its extension.
#pragma once

#include <string>

namespace framework {

std::wstring AppTitleFromModulePath(const std::wstring& modulePath);

// The module path with its extension replaced by `extension` (which includes the dot), e.g. the
// help file that lives beside the executable.
std::wstring ReplaceExtension(const std::wstring& modulePath, const std::wstring& extension);

}  // namespace framework
