// The dialog program: the Windows program's dialog on a GTK 3 desktop, over the same Upgrade
// command as the terminal program.
#include <cstdio>
#include <cstring>

#include "linux/desktop_dialog.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", TAVI_DIALOG_PROGRAM, TAVI_VERSION);
      return 0;
    }
  }
  if (!desktop::OpenDisplay(&argc, &argv)) {
    std::fprintf(stderr, "%s: 没有可显示对话框的桌面\n", TAVI_DIALOG_PROGRAM);
    return 1;
  }
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else {
      std::fprintf(stderr, "用法：%s [-v | --verbose | --version]\n", TAVI_DIALOG_PROGRAM);
      return 2;
    }
  }
  return desktop::RunDialog(verbose);
}
