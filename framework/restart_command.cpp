#include "framework/restart_command.h"

#include "platform/digits.h"

namespace framework {

using platform::AppendHex;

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
  std::wstring guid;
  AppendHex(guid, runId.Data1, 8, true);
  guid += L'-';
  AppendHex(guid, runId.Data2, 4, true);
  guid += L'-';
  AppendHex(guid, runId.Data3, 4, false);
  guid += L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) guid += L'-';
    AppendHex(guid, runId.Data4[i], 2, true);
  }
  return arguments + L" " + kRestartMarker + L":" + guid;
}

}  // namespace framework
