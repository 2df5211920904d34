#include "system_dlls.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pe {
namespace {

// The program is copied alone onto the user's machine, so it may import only what Windows
// itself carries: the user interface and common dialogs (user32, gdi32, comctl32, comdlg32), COM
// and the shell (ole32, oleaut32, shell32, shlwapi), the registry and device setup (advapi32,
// setupapi), the kernel, and msvcrt.dll, the C run-time that mingw-w64 links against and every
// Windows version ships. The Universal CRT's api-ms-win-crt-* sets are left out on purpose:
// Windows 7 only has them with an optional update, and this tool's builds do not use them.
constexpr std::array<std::string_view, 12> kSystemDlls{
    "kernel32.dll", "user32.dll",  "gdi32.dll",   "comctl32.dll", "comdlg32.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "advapi32.dll", "setupapi.dll", "msvcrt.dll"};

}  // namespace

bool SameDllName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsSystemDll(std::string_view name) {
  return std::any_of(kSystemDlls.begin(), kSystemDlls.end(),
                     [name](std::string_view dll) { return SameDllName(name, dll); });
}

}  // namespace pe
