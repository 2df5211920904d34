/*
 * Parses the terminal form's command line and writes its usage text. ParseArguments reads each
 * argument once, keeping the three stand-alone options as flags until the end, then checks that at
 * most one was given and none beside a file before choosing the action; UsageText adds one line
 * per status table row.
 */
#include "linux/arguments.h"

#include <cstring>

#include "linux/exit_status.h"

namespace terminal {

Arguments ParseArguments(int argc, const char* const* argv) {
  Arguments parsed;
  bool listed = false;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  const auto fail = [&parsed](const std::string& problem) {
    parsed.action = Arguments::Action::kUsageError;
    parsed.problem = problem;
    // Returns a copy carrying the usage error, so each failure ends parsing at once.
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // After "--", every argument, a second "--" included, counts as a file.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--list" || argument == "-l") {
        listed = true;
      } else if (argument == "--verbose" || argument == "-v") {
        parsed.verbose = true;
      } else if (argument == "--help" || argument == "-h") {
        help = true;
      } else if (argument == "--version" || argument == "-V") {
        version = true;
      } else {
        return fail("未知选项：" + argument);
      }
    } else if (parsed.fileGiven) {
      return fail("只能给出一个固件文件：" + argument);
    } else {
      parsed.fileGiven = true;
      parsed.file = argument;
    }
  }
  if (static_cast<int>(listed) + static_cast<int>(help) + static_cast<int>(version) > 1 ||
      ((listed || help || version) && parsed.fileGiven)) {
    return fail("--list、--help、--version 只能单独使用");
  }
  // At most one flag can be set here, so the order of these assignments never matters; with none,
  // the action stays kUpgrade, even when no file was given.
  if (help) parsed.action = Arguments::Action::kHelp;
  if (version) parsed.action = Arguments::Action::kVersion;
  if (listed) parsed.action = Arguments::Action::kList;
  return parsed;
}

std::string UsageText() {
  std::string text =
      "用法：tavi_marlo [-v] 固件文件\n"
      "      tavi_marlo [-v]            （在桌面上打开升级对话框）\n"
      "      tavi_marlo --list | --help | --version\n"
      "把固件文件原样写入 USB 打印机（VID 0525，PID A4A8），由内核的 usblp 驱动提供。\n"
      "  -l, --list      列出 USB 打印机，并标出本工具升级的那一台\n"
      "  -v, --verbose   在标准错误上输出所用打印机的设备路径\n"
      "  -h, --help      显示本帮助\n"
      "  -V, --version   显示版本\n"
      "发送中按 Ctrl-C：发完当前的一块后停止，发送算作失败；再按一次立即退出。\n"
      "退出状态：\n";
  for (const StatusRow& row : kStatusTable) {
    text += "  " + std::to_string(row.status) + "  " + row.meaning + "\n";
  }
  return text;
}

}  // namespace terminal
