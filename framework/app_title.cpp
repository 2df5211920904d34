#include "framework/app_title.h"

namespace framework {
namespace {

std::wstring::size_type NameStart(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the file name, or npos. A leading dot names a file, not an
// extension.
std::wstring::size_type ExtensionDot(const std::wstring& path) {
  const auto start = NameStart(path);
  const auto dot = path.find_last_of(L'.');
  return dot == std::wstring::npos || dot <= start ? std::wstring::npos : dot;
}

}  // namespace

std::wstring AppTitleFromModulePath(const std::wstring& modulePath) {
  const auto start = NameStart(modulePath);
  const auto dot = ExtensionDot(modulePath);
  return modulePath.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
}

std::wstring ReplaceExtension(const std::wstring& modulePath, const std::wstring& extension) {
  return modulePath.substr(0, ExtensionDot(modulePath)) + extension;
}

}  // namespace framework
