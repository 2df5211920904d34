/*
 * Parses the terminal programs' command line with getopt_long, whose short and long tables are
 * built once from kOptionTable, and builds the usage text from that table and the status table.
 * ParseArguments records each option in an Arguments and turns getopt's error returns into a
 * Problem with the offending word. After the scan it refuses bad combinations in a fixed order, so
 * the first check that fails decides the problem reported. ProblemText and UsageText make the
 * user's text from a result or a System through Tr and Format.
 */
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "facts/facts.h"

namespace cli {
namespace {

using Problem = Arguments::Problem;

// getopt_long's tables, made from the option table. "-" first: each file is returned in its
// place, as the option table's rows are, whatever POSIXLY_CORRECT says; ":" then: a missing
// value is told apart from an unknown option, and getopt itself prints nothing.
struct GetoptTables {
  std::string shorts = "-:";
  std::vector<option> longs;
};

GetoptTables MakeTables() {
  GetoptTables tables;
  for (const OptionRow& row : kOptionTable) {
    // A row's short name is "-x", so [1] is its letter, and its long name is "--name", so +2 skips
    // the dashes; getopt_long returns that letter for either form. --wait, whose value is
    // optional, adds "w::" and --port adds "p:".
    tables.shorts += row.shortName[1];
    if (row.argument != nullptr) tables.shorts += row.argumentOptional ? "::" : ":";
    const int argument = row.argument == nullptr ? no_argument
                         : row.argumentOptional  ? optional_argument
                                                 : required_argument;
    tables.longs.push_back({row.longName + 2, argument, nullptr, row.shortName[1]});
  }
  // getopt_long finds the end of its long table by this all-zero row.
  tables.longs.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// Takes a character getopt returned back to its row, or gives null for one the table does not
// have.
const OptionRow* RowOf(int shortName) {
  for (const OptionRow& row : kOptionTable) {
    if (row.shortName[1] == shortName) return &row;
  }
  return nullptr;
}

// A long option as given, "--name" or "--name=value", abbreviates more than one and names none
// whole.
bool Ambiguous(const std::string& given) {
  // For "--po=x" the name is "po". With no '=', find gives npos, and npos - 2 as a length takes
  // the rest of the word. With this table "--v" matches both verbose and version, so it is
  // ambiguous, while "--p" names only port.
  const std::string name = given.substr(2, given.find('=') - 2);
  int matches = 0;
  for (const OptionRow& row : kOptionTable) {
    const std::string longName = row.longName + 2;
    // A name given whole is never ambiguous, even where it is the start of another name.
    if (longName == name) return false;
    if (longName.compare(0, name.size(), name) == 0) ++matches;
  }
  return matches > 1;
}

// Whole seconds, decimal digits only, within an unsigned 32-bit count.
bool ReadSeconds(const std::string& text, unsigned& seconds) {
  // Ten digits is the most that 4294967295 has, and no ten digits can overflow the 64-bit sum, so
  // the range is checked afterwards: "4294967296" passes here and fails below.
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + static_cast<unsigned>(digit - '0');
  }
  if (value > 0xFFFFFFFFULL) return false;
  seconds = static_cast<unsigned>(value);
  return true;
}

}  // namespace

Arguments ParseArguments(int argc, const char* const* argv) {
  // Built once per process, and reused by every later call.
  static const GetoptTables tables = MakeTables();
  // getopt_long's signature takes the words as writable; returning files in place, it moves none.
  std::vector<char*> words;
  words.reserve(static_cast<std::size_t>(argc) + 1);
  for (int i = 0; i < argc; ++i) words.push_back(const_cast<char*>(argv[i]));
  words.push_back(nullptr);

  Arguments parsed;
  bool listed = false;
  bool help = false;
  bool version = false;
  // Records the usage error in `parsed` and returns a copy of it, so that each check can end the
  // parse with one return.
  const auto fail = [&parsed](Problem problem, const std::string& offending = std::string()) {
    parsed.action = Arguments::Action::kUsageError;
    parsed.problem = problem;
    parsed.offending = offending;
    return parsed;
  };
  // Refuses a second file and keeps the first one given.
  const auto file = [&parsed](const char* name) {
    if (parsed.fileGiven) return false;
    parsed.fileGiven = true;
    parsed.file = name;
    return true;
  };
  optind = 0;  // a new scan, forgetting any earlier one
  opterr = 0;
  for (;;) {
    const int found =
        getopt_long(argc, words.data(), tables.shorts.c_str(), tables.longs.data(), nullptr);
    if (found == -1) break;
    // The word that getopt_long has just read, once it has gone past it.
    const std::string given = optind > 0 && optind <= argc ? words[optind - 1] : "";
    switch (found) {
      // Through the leading "-", getopt_long returns each word that is not an option as 1, with
      // the word itself in optarg.
      case 1:
        if (!file(optarg)) return fail(Problem::kSecondFile, optarg);
        break;
      case 'l':
        listed = true;
        break;
      case 'v':
        parsed.verbose = true;
        break;
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case 'a':
        parsed.all = true;
        break;
      case 's':
        parsed.station = true;
        break;
      case 'n':
        parsed.dryRun = true;
        break;
      case 'j':
        parsed.json = true;
        break;
      case 'p':
        parsed.port = optarg;
        parsed.portGiven = true;
        break;
      case 'w':
        parsed.wait = true;
        // An optional value must be joined, so only "--wait=N" or "-wN" carries one; in "--wait 5"
        // the 5 is read as the file.
        parsed.waitLimited = optarg != nullptr;
        if (optarg != nullptr && !ReadSeconds(optarg, parsed.waitSeconds)) {
          return fail(Problem::kBadWaitLimit, optarg);
        }
        break;
      case ':': {
        // optopt holds the letter of the option that lacks its value. The name reported follows
        // the form given: a word starting "--", even an abbreviation such as "--po", reports
        // "--port"; otherwise "-p" is reported.
        const OptionRow* row = RowOf(optopt);
        return fail(Problem::kMissingValue,
                    given.rfind("--", 0) == 0 ? row->longName : row->shortName);
      }
      default: {
        // On '?', optopt is the letter of a known option, or the character of an unknown short
        // one; it is zero for an unknown or ambiguous long option.
        const OptionRow* row = optopt == 0 ? nullptr : RowOf(optopt);
        // A known option refused with '?' is a long one given a value it does not take.
        if (row != nullptr) return fail(Problem::kUnexpectedValue, row->longName);
        if (optopt != 0)
          return fail(Problem::kUnknownOption, std::string("-") + static_cast<char>(optopt));
        // The name without its value: "--colour=red" is reported as "--colour".
        const std::string name = given.substr(0, given.find('='));
        return fail(Ambiguous(given) ? Problem::kAmbiguousOption : Problem::kUnknownOption, name);
      }
    }
  }
  // After "--": files only.
  for (int i = optind; i < argc; ++i) {
    if (!file(argv[i])) return fail(Problem::kSecondFile, argv[i]);
  }
  // The checks run in this order, and the first one to fail is reported: "--port X --all" with no
  // file gives kPortAndAll, not kTargetWithoutFile. A bool adds to an int as 0 or 1, so the sum
  // counts the actions given.
  if (static_cast<int>(listed) + static_cast<int>(help) + static_cast<int>(version) > 1 ||
      ((listed || help || version) && (parsed.fileGiven || parsed.station))) {
    return fail(Problem::kActionNotAlone);
  }
  // "--json --help" ends here as kJsonAlone, because --help does not count for --json.
  if (parsed.json && !listed && !parsed.fileGiven) return fail(Problem::kJsonAlone);
  if (parsed.station && (parsed.portGiven || parsed.all || parsed.wait)) {
    return fail(Problem::kStationWithTarget);
  }
  if (parsed.station && !parsed.fileGiven) {
    return fail(Problem::kTargetWithoutFile, RowOf('s')->longName);
  }
  if (parsed.dryRun && parsed.station) return fail(Problem::kDryRunAndStation);
  if (parsed.dryRun && !parsed.fileGiven) {
    return fail(Problem::kTargetWithoutFile, RowOf('n')->longName);
  }
  if (parsed.portGiven && parsed.all) return fail(Problem::kPortAndAll);
  if (!parsed.fileGiven) {
    if (parsed.portGiven) return fail(Problem::kTargetWithoutFile, RowOf('p')->longName);
    if (parsed.all) return fail(Problem::kTargetWithoutFile, RowOf('a')->longName);
    if (parsed.wait) return fail(Problem::kTargetWithoutFile, RowOf('w')->longName);
  }
  // By now at most one of the three is set, so the order of these assignments does not matter;
  // with none of them, the action stays kUpgrade.
  if (help) parsed.action = Arguments::Action::kHelp;
  if (version) parsed.action = Arguments::Action::kVersion;
  if (listed) parsed.action = Arguments::Action::kList;
  return parsed;
}

std::string ProblemText(const System& system, const Arguments& arguments) {
  switch (arguments.problem) {
    // kNone falls through to the empty string at the end.
    case Problem::kNone:
      break;
    case Problem::kUnknownOption:
      return Format(Tr("未知选项：%s"), arguments.offending.c_str());
    case Problem::kAmbiguousOption:
      return Format(Tr("选项缩写不明确：%s"), arguments.offending.c_str());
    case Problem::kMissingValue:
      // The missing-value text is the system's own, with the option's name filled into its %s.
      return Format(Tr(system.missingPort), arguments.offending.c_str());
    case Problem::kUnexpectedValue:
      return Format(Tr("%s 不带参数"), arguments.offending.c_str());
    case Problem::kSecondFile:
      return Format(Tr("只能给出一个固件文件：%s"), arguments.offending.c_str());
    case Problem::kActionNotAlone:
      return Tr("--list、--help、--version 只能单独使用");
    case Problem::kJsonAlone:
      return Tr("--json 要与 --list 或一个固件文件一起使用");
    case Problem::kPortAndAll:
      return Tr("--port 和 --all 只能选一个");
    case Problem::kTargetWithoutFile:
      return Format(Tr("%s 要与一个固件文件一起使用"), arguments.offending.c_str());
    case Problem::kBadWaitLimit:
      return Format(Tr("--wait 的秒数要是一个不带符号的整数：%s"), arguments.offending.c_str());
    case Problem::kStationWithTarget:
      return Tr("--station 不能与 --port、--all 或 --wait 一起使用");
    case Problem::kDryRunAndStation:
      return Tr("--dry-run 和 --station 只能选一个");
  }
  return "";
}

std::vector<const char*> Synopsis(const System& system) {
  std::vector<const char*> forms = {
      N_("[-v] [--json] [--dry-run] [--wait[=秒数]] [--port 名字 | --all] 固件文件"),
      N_("[-v] [--json] --station 固件文件")};
  // A system's own form, where it has one, comes before the list/help/version form. That last form
  // is the same on every system and carries no N_ mark, although it still goes through Tr below.
  if (system.desktopForm != nullptr) forms.push_back(system.desktopForm);
  forms.push_back("--list [--json] | --help | --version");
  return forms;
}

std::string Description(const System& system) {
  return Format(Tr(system.description), TAVI_VENDOR_ID, TAVI_PRODUCT_ID);
}

std::string UsageText(const System& system) {
  const std::string usage = Tr("用法：");
  // The later forms line up under the first, whatever the width of the word before it.
  const std::string indent(Columns(usage), ' ');
  std::string text;
  bool first = true;
  for (const char* form : Synopsis(system)) {
    text += (first ? usage : indent) + system.program + " " + Tr(form) + "\n";
    first = false;
  }
  text += Description(system) + "\n";
  for (const OptionRow& option : kOptionTable) {
    std::string names = std::string("  ") + option.shortName + ", " + option.longName;
    if (option.argument != nullptr) {
      names += option.argumentOptional ? "[=" + std::string(Tr(option.argument)) + "]"
                                       : " " + std::string(Tr(option.argument));
    }
    // Pads the names, counted in bytes, to 18, or to two spaces past their end when they are
    // longer. "  -a, --all" is 11 bytes and becomes 18, so the meanings start in one column.
    names.resize(std::max<std::size_t>(names.size() + 2, 18), ' ');
    text += names + Tr(MeaningOf(option, system)) + "\n";
  }
  text += std::string(Tr(kStopNote)) + "\n" + Tr("退出状态：") + "\n";
  // The numbers right-aligned, so that the meanings line up once statuses have two digits.
  const std::size_t digits = std::to_string(std::end(kStatusTable)[-1].status).size();
  for (const StatusRow& row : kStatusTable) {
    const std::string number = std::to_string(row.status);
    text += "  " + std::string(digits - number.size(), ' ') + number + "  " +
            Tr(MeaningOf(row, system)) + "\n";
  }
  return text;
}

}  // namespace cli
