// Runs the printer lookups on the real platform and prints what they found, so that the
// end-to-end tests can check them against printers registered in a Wine prefix.
//
//   tavi_probe port PRODUCT VENDOR    prints port=NAME (empty when none)
//   tavi_probe path PORT              prints found=0|1 and path=DEVICE PATH
//
// Several lookups may follow one another in one run (each Wine process start costs seconds
// under software emulation): "tavi_probe port A4A8 0525 path USB001".
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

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
  const std::vector<std::wstring> words(argv + 1, argv + argc);
  std::size_t at = 0;
  while (at < words.size()) {
    const std::size_t left = words.size() - at;
    if (words[at] == L"port" && left >= 3) {
      Line("port", discovery::FindPortName(os, words[at + 1].c_str(), words[at + 2].c_str()));
      at += 3;
    } else if (words[at] == L"path" && left >= 2) {
      wchar_t devicePath[discovery::kDevicePathChars] = L"unchanged";
      const bool found = discovery::FindDevicePath(os, words[at + 1].c_str(), devicePath);
      Line("found", found ? L"1" : L"0");
      Line("path", devicePath);
      at += 2;
    } else {
      break;
    }
  }
  if (words.empty() || at < words.size()) {
    std::fputs("usage: tavi_probe (port PRODUCT VENDOR | path PORT)...\n", stderr);
    return 2;
  }
  return 0;
}
