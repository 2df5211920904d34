// The allow-list that the import check applies: Windows' own DLLs pass, mingw's run-time DLLs
// and the optional Universal CRT do not.
#include "system_dlls.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* dll;
  bool system;
};

constexpr Case kCases[] = {
    {"KERNEL32.dll", true},
    {"kernel32.dll", true},
    {"USER32.dll", true},
    {"GDI32.dll", true},
    {"COMCTL32.dll", true},
    {"comdlg32.dll", true},
    {"ole32.dll", true},
    {"OLEAUT32.dll", true},
    {"SHELL32.dll", true},
    {"SHLWAPI.dll", true},
    {"ADVAPI32.dll", true},
    {"SETUPAPI.dll", true},
    {"msvcrt.dll", true},
    {"libstdc++-6.dll", false},
    {"libgcc_s_dw2-1.dll", false},
    {"libgcc_s_seh-1.dll", false},
    {"libwinpthread-1.dll", false},
    {"api-ms-win-crt-runtime-l1-1-0.dll", false},
    {"ucrtbase.dll", false},
    {"kernel32", false},
    {"kernel32.dll.local", false},
    {"", false},
};

TEST(SystemDlls, AllowListMatchesWindowsOwnDllsIgnoringCase) {
  for (const Case& c : kCases) {
    EXPECT_EQ(pe::IsSystemDll(c.dll), c.system) << c.dll;
  }
}

}  // namespace
