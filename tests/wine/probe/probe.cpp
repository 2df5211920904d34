// Runs the printer lookups on the real platform and prints what they found, so that the
// end-to-end tests can check them against printers registered in a Wine prefix.
//
//   tavi_probe port PRODUCT VENDOR    prints port=NAME (empty when none)
//   tavi_probe path PORT              prints found=0|1 and path=DEVICE PATH
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "platform/win32/win32_platform.h"

namespace {

void Line(const char* key, const std::wstring& value) {
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  std::printf("%s=%s\n", key, utf8.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  platform::Platform& os = platform::Win32Platform();
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"port" && argc == 4) {
    Line("port", discovery::FindPortName(os, argv[2], argv[3]));
    return 0;
  }
  if (command == L"path" && argc == 3) {
    wchar_t devicePath[discovery::kDevicePathChars] = L"unchanged";
    const bool found = discovery::FindDevicePath(os, argv[2], devicePath);
    Line("found", found ? L"1" : L"0");
    Line("path", devicePath);
    return 0;
  }
  std::fputs("usage: tavi_probe port PRODUCT VENDOR | path PORT\n", stderr);
  return 2;
}
