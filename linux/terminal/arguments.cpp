/*
 * Turns argv into Arguments in a single pass and then checks which options may be combined. Any
 * problem returns at once as kUsageError with a problem text. UsageText builds the help from the
 * kSynopsis, kOptionTable and kStatusTable tables.
 */
#include "linux/terminal/arguments.h"

#include <algorithm>
#include <cstring>

#include "linux/terminal/exit_status.h"

namespace terminal {

Arguments ParseArguments(int argc, const char* const* argv) {
  Arguments parsed;
  bool listed = false;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  // Returns a copy of parsed, so fields set before the failure stay set in the result.
  const auto fail = [&parsed](const std::string& problem) {
    parsed.action = Arguments::Action::kUsageError;
    parsed.problem = problem;
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // After "--", every argument is taken as a file, even one starting with '-'.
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
      } else if (argument == "--all" || argument == "-a") {
        parsed.all = true;
      } else if (argument == "--json" || argument == "-j") {
        parsed.json = true;
      } else if (argument == "--port" || argument == "-p") {
        // A -p at the very end fails. Otherwise the next argument is taken as the port even if it
        // starts with '-'.
        if (i + 1 >= argc) return fail(argument + " 后面要跟端口名或设备节点");
        parsed.port = argv[++i];
        parsed.portGiven = true;
      } else if (argument.rfind("--port=", 0) == 0) {
        // "--port=" with nothing after it gives an empty port, with portGiven still true.
        parsed.port = argument.substr(std::strlen("--port="));
        parsed.portGiven = true;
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
  // At most one of --list, --help and --version may be given, and none of them together with a
  // file.
  if (static_cast<int>(listed) + static_cast<int>(help) + static_cast<int>(version) > 1 ||
      ((listed || help || version) && parsed.fileGiven)) {
    return fail("--list、--help、--version 只能单独使用");
  }
  if (parsed.json && !listed) return fail("--json 只能与 --list 一起使用");
  if (parsed.portGiven && parsed.all) return fail("--port 和 --all 只能选一个");
  if ((parsed.portGiven || parsed.all) && !parsed.fileGiven) {
    return fail("--port 和 --all 要与一个固件文件一起使用");
  }
  // After the checks above at most one of the three flags is set, so the order of these
  // assignments does not matter.
  if (help) parsed.action = Arguments::Action::kHelp;
  if (version) parsed.action = Arguments::Action::kVersion;
  if (listed) parsed.action = Arguments::Action::kList;
  return parsed;
}

std::string UsageText() {
  std::string text;
  bool first = true;
  for (const char* form : kSynopsis) {
    // The first synopsis line gets the usage label; each later line is indented by spaces instead.
    text += std::string(first ? "用法：" : "      ") + kProgram + " " + form + "\n";
    first = false;
  }
  text += std::string(kDescription) + "\n";
  for (const OptionRow& option : kOptionTable) {
    std::string names = std::string("  ") + option.shortName + ", " + option.longName;
    if (option.argument != nullptr) names += std::string(" ") + option.argument;
    // Pads the name column to 18 characters, or to two spaces past a longer name. For example, a
    // 10-character name gets 8 spaces and a 20-character name gets 2.
    names.resize(std::max<std::size_t>(names.size() + 2, 18), ' ');
    text += names + option.meaning + "\n";
  }
  text += std::string(kStopNote) + "\n退出状态：\n";
  for (const StatusRow& row : kStatusTable) {
    text += "  " + std::to_string(row.status) + "  " + row.meaning + "\n";
  }
  return text;
}

}  // namespace terminal
