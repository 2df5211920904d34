#include "framework/restart_command.h"

#include <cwchar>

namespace framework {

const wchar_t* ArgumentsOf(const wchar_t* commandLine) {
  const wchar_t* p = commandLine;
  // The program name ends at the first blank, unless it is quoted; its quotes are not escapable.
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::wstring RestartCommandLine(const std::wstring& arguments, const GUID& runId) {
  if (arguments.find(kRestartMarker) != std::wstring::npos) return arguments;
  // The third group is lower case: that is the form the marker has always had.
  wchar_t guid[40];
  std::swprintf(guid, sizeof guid / sizeof guid[0],
                L"%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned long>(runId.Data1), runId.Data2, runId.Data3, runId.Data4[0],
                runId.Data4[1], runId.Data4[2], runId.Data4[3], runId.Data4[4], runId.Data4[5],
                runId.Data4[6], runId.Data4[7]);
  return arguments + L" " + kRestartMarker + L":" + guid;
}

}  // namespace framework
