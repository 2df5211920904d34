// The terminal programs' command line: one interface for every system.
#pragma once

#include <string>

#include <vector>

#include "cli/system.h"
#include "cli/text.h"

namespace cli {

struct Arguments {
  enum class Action { kUpgrade, kList, kHelp, kVersion, kUsageError };
  // What was wrong with a command line of kUsageError.
  enum class Problem {
    kNone,
    kUnknownOption,    // `offending`: the option as given
    kAmbiguousOption,  // `offending`: the abbreviation as given
    kMissingValue,     // `offending`: the option's name
    kUnexpectedValue,  // `offending`: the option's long name
    kSecondFile,       // `offending`: the second file
    kActionNotAlone,   // --list, --help or --version beside each other, a file or --station
    kJsonAlone,        // --json without --list or a file
    kPortAndAll,
    kTargetWithoutFile,  // `offending`: the option that needs a file, given without one
    kBadWaitLimit,       // `offending`: the seconds given to --wait
    kStationWithTarget,  // --station beside --port, --all or --wait
    kDryRunAndStation
  };
  Action action = Action::kUpgrade;
  bool verbose = false;
  bool all = false;      // send to every printer of this tool's identifiers at once
  bool station = false;  // serve each printer of this tool's identifiers as it comes
  bool dryRun = false;   // resolve all that the send would, sending nothing
  bool json = false;     // --list as one JSON document; a send's results as JSON Lines
  bool portGiven = false;
  std::string port;  // the printer to send to: its port name or node
  // Wait for a printer to send to instead of ending without one; within waitSeconds if limited.
  bool wait = false;
  bool waitLimited = false;
  unsigned waitSeconds = 0;
  bool fileGiven = false;
  std::string file;
  Problem problem = Problem::kNone;
  std::string offending;
};

struct OptionRow {
  const char* shortName;
  const char* longName;
  const char* meaning;             // for --help and the manual page: a text to look up (Tr)
  const char* argument = nullptr;  // the value's name, for an option that takes one (the same)
  bool argumentOptional = false;   // the value may be left out; given, it is joined: --name=VALUE
  const char* System::*systemMeaning = nullptr;  // in place of `meaning`: the system's text
};

// The options' one home for the parser, --help, the manual page and the shell completion.
inline constexpr OptionRow kOptionTable[] = {
    {"-p", "--port", nullptr, N_("名字"), false, &System::portMeaning},
    {"-a", "--all", N_("同时发送到本工具的每一台打印机，最后每台一行结果")},
    {"-s", "--station",
     N_("工作站：每台接上的本工具的打印机发送一次，可同时几台；拔下再接上的再发一次；"
        "每台结束时一行结果，按 Ctrl-C 结束时一行总结")},
    {"-n", "--dry-run", nullptr, nullptr, false, &System::dryRunMeaning},
    {"-w", "--wait", nullptr, N_("秒数"), true, &System::waitMeaning},
    {"-l", "--list", N_("列出 USB 打印机，并标出本工具升级的那几台，包括驱动没有接管的")},
    {"-j", "--json",
     N_("供脚本读取：与 --list 一起，输出一个 JSON 文档；与固件文件一起，标准输出上每台打印机"
        "一行 JSON（result 对象），其余的行都到标准错误")},
    {"-v", "--verbose", N_("在标准错误上输出所用打印机的设备路径")},
    {"-h", "--help", N_("显示本帮助")},
    {"-V", "--version", N_("显示版本")},
};

// The forms of the command line, one per line, after the program's name: texts to look up, the
// system's own among them.
std::vector<const char*> Synopsis(const System& system);

// What Ctrl-C does during a send: for --help and the manual page, a text to look up.
inline constexpr const char* kStopNote =
    N_("发送中按 Ctrl-C：发完当前的一块后停止，发送算作失败；再按一次立即退出。"
       "等待打印机时按 Ctrl-C：停止等待，什么也不发送，也算作失败。");

// What the program does, in the language spoken: for --help and the manual page.
std::string Description(const System& system);

// The command line as GNU programs read theirs (getopt_long): options before or after the file,
// long ones abbreviated to any unambiguous prefix, a value as "--port X", "--port=X", "-p X" or
// "-pX", short ones grouped ("-va"), and "--" ending them. A second file, an unknown or ambiguous
// option, a missing or unexpected value, a file beside --list, --help or --version, --json without
// --list or a file, --port or --all together, --port, --all or --wait without a file, seconds
// given to --wait that are not a whole number (up to 4294967295), --station without a file or
// beside --port, --all or --wait, and --dry-run without a file or with --station are usage
// errors. Reads nothing but its arguments and may be called any number of times.
Arguments ParseArguments(int argc, const char* const* argv);

// What a usage error's problem is, in a line for the user in the language spoken.
std::string ProblemText(const System& system, const Arguments& arguments);

// The usage text in the language spoken, its options and statuses taken from their tables.
std::string UsageText(const System& system);

}  // namespace cli
