// The dialog program: the Windows program's dialog on a GTK 3 desktop, over the same Upgrade
// command as the terminal program.
#include <cstdio>
#include <cstring>

#include "linux/desktop/dialog.h"
#include "linux/language/language.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"

namespace {

bool Is(const char* argument, const char* shortName, const char* longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

void TellUsage(std::FILE* stream) {
  std::fprintf(stream,
               cli::Tr("用法：%s [-v | --verbose]   （在桌面上打开升级对话框）\n"
                       "      %s --help | --version\n"),
               TAVI_DIALOG_PROGRAM, TAVI_DIALOG_PROGRAM);
}

}  // namespace

int main(int argc, char** argv) {
  language::SpeakUsersLanguage(language::CatalogueFolder());
  // Answered without a display.
  for (int i = 1; i < argc; ++i) {
    if (Is(argv[i], "-V", "--version")) {
      std::printf("%s %s\n", TAVI_DIALOG_PROGRAM, TAVI_VERSION);
      return 0;
    }
    if (Is(argv[i], "-h", "--help")) {
      TellUsage(stdout);
      return 0;
    }
  }
  if (!desktop::OpenDisplay(&argc, &argv)) {
    std::fprintf(stderr, "%s: %s\n", TAVI_DIALOG_PROGRAM, cli::Tr("没有可显示对话框的桌面"));
    return 1;
  }
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (!Is(argv[i], "-v", "--verbose")) {
      TellUsage(stderr);
      return 2;
    }
    verbose = true;
  }
  // With --verbose the debugger output, which names the printer's node at each upgrade, goes to
  // standard error.
  platform::linux_os::LinuxPlatform::DebugOutput debugOutput;
  if (verbose) {
    debugOutput = [](const wchar_t* text) {
      std::fprintf(stderr, "%s\n", platform::linux_os::Utf8FromWide(text).c_str());
    };
  }
  platform::linux_os::LinuxPlatform os(platform::linux_os::Roots(), debugOutput);
  return desktop::RunDialog(os);
}
