#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "cli/wrap.h"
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
    tables.shorts += row.shortName[1];
    if (row.argument != nullptr) tables.shorts += row.argumentOptional ? "::" : ":";
    const int argument = row.argument == nullptr ? no_argument
                         : row.argumentOptional  ? optional_argument
                                                 : required_argument;
    tables.longs.push_back({row.longName + 2, argument, nullptr, row.shortName[1]});
  }
  tables.longs.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

const OptionRow* RowOf(int shortName) {
  for (const OptionRow& row : kOptionTable) {
    if (row.shortName[1] == shortName) return &row;
  }
  return nullptr;
}

// A long option as given, "--name" or "--name=value", abbreviates more than one and names none
// whole.
bool Ambiguous(const std::string& given) {
  const std::string name = given.substr(2, given.find('=') - 2);
  int matches = 0;
  for (const OptionRow& row : kOptionTable) {
    const std::string longName = row.longName + 2;
    if (longName == name) return false;
    if (longName.compare(0, name.size(), name) == 0) ++matches;
  }
  return matches > 1;
}

// Whole seconds, decimal digits only, within an unsigned 32-bit count.
bool ReadSeconds(const std::string& text, unsigned& seconds) {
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

// The command line read, its problem found, without the likely fix.
Arguments Read(int argc, const char* const* argv) {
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
  const auto fail = [&parsed](Problem problem, const std::string& offending = std::string()) {
    parsed.action = Arguments::Action::kUsageError;
    parsed.problem = problem;
    parsed.offending = offending;
    return parsed;
  };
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
        parsed.waitLimited = optarg != nullptr;
        if (optarg != nullptr && !ReadSeconds(optarg, parsed.waitSeconds)) {
          return fail(Problem::kBadWaitLimit, optarg);
        }
        break;
      case ':': {
        const OptionRow* row = RowOf(optopt);
        return fail(Problem::kMissingValue,
                    given.rfind("--", 0) == 0 ? row->longName : row->shortName);
      }
      default: {
        const OptionRow* row = optopt == 0 ? nullptr : RowOf(optopt);
        // A known option refused with '?' is a long one given a value it does not take.
        if (row != nullptr) return fail(Problem::kUnexpectedValue, row->longName);
        if (optopt != 0)
          return fail(Problem::kUnknownOption, std::string("-") + static_cast<char>(optopt));
        const std::string name = given.substr(0, given.find('='));
        return fail(Ambiguous(given) ? Problem::kAmbiguousOption : Problem::kUnknownOption, name);
      }
    }
  }
  // After "--": files only.
  for (int i = optind; i < argc; ++i) {
    if (!file(argv[i])) return fail(Problem::kSecondFile, argv[i]);
  }
  if (static_cast<int>(listed) + static_cast<int>(help) + static_cast<int>(version) > 1 ||
      ((listed || help || version) && (parsed.fileGiven || parsed.station))) {
    return fail(Problem::kActionNotAlone);
  }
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
  if (help) parsed.action = Arguments::Action::kHelp;
  if (version) parsed.action = Arguments::Action::kVersion;
  if (listed) parsed.action = Arguments::Action::kList;
  return parsed;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The long option that `name` (without dashes) names whole or abbreviates alone, or null.
const OptionRow* LongOptionNamed(const std::string& name) {
  const OptionRow* found = nullptr;
  for (const OptionRow& row : kOptionTable) {
    const std::string longName = row.longName + 2;
    if (longName == name) return &row;
    if (!name.empty() && StartsWith(longName, name)) {
      if (found != nullptr) return nullptr;
      found = &row;
    }
  }
  return found;
}

std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A word as a user gives a printer's port name or node: USB001, or /dev/usb/lp1.
bool LooksLikePort(const std::string& word) {
  if (StartsWith(word, "/dev/")) return true;
  if (word.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(word[i])) != "USB"[i]) return false;
  }
  return std::all_of(word.begin() + 3, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Digits(const std::string& word) {
  unsigned seconds = 0;
  return ReadSeconds(word, seconds);
}

// The likely fix of a usage error, from the words as given (up to "--").
void Suggest(Arguments& parsed, int argc, const char* const* argv) {
  const auto hint = [&parsed](Arguments::Hint kind, const std::string& suggestion) {
    parsed.hint = kind;
    parsed.suggestion = suggestion;
  };
  std::vector<std::string> words;
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) words.emplace_back(argv[i]);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const std::string next = i + 1 < words.size() ? words[i + 1] : "";
    // An optional value is joined to its option: the next word was read as the file.
    for (const OptionRow& row : kOptionTable) {
      if (!row.argumentOptional || !Digits(next)) continue;
      if (word == row.shortName ||
          (StartsWith(word, "--") && word.size() > 2 && LongOptionNamed(word.substr(2)) == &row)) {
        return hint(Arguments::Hint::kJoinValue, word == row.shortName
                                                     ? std::string(row.shortName) + next
                                                     : std::string(row.longName) + "=" + next);
      }
    }
    // A long option given with one dash, which reads as short ones grouped.
    if (word.size() > 2 && word[0] == '-' && word[1] != '-') {
      const std::string name = word.substr(1, word.find('=') - 1);
      if (name.size() > 1 && LongOptionNamed(name) != nullptr) {
        return hint(Arguments::Hint::kDidYouMean, "-" + word);
      }
    }
  }
  switch (parsed.problem) {
    case Problem::kUnknownOption: {
      if (!StartsWith(parsed.offending, "--")) break;
      const std::string name = parsed.offending.substr(2);
      const OptionRow* closest = nullptr;
      std::size_t best = 3;  // two letters wrong at most
      for (const OptionRow& row : kOptionTable) {
        const std::size_t distance = Distance(name, row.longName + 2);
        if (distance < best) {
          best = distance;
          closest = &row;
        }
      }
      if (closest != nullptr) {
        std::string fixed = closest->longName;
        for (const std::string& word : words) {
          if (StartsWith(word, parsed.offending) && word.find('=') != std::string::npos) {
            fixed += word.substr(word.find('='));
            break;
          }
        }
        hint(Arguments::Hint::kDidYouMean, fixed);
      }
      break;
    }
    case Problem::kSecondFile:
      for (const std::string& file : {parsed.offending, parsed.file}) {
        if (LooksLikePort(file)) {
          return hint(Arguments::Hint::kChoosePort, std::string(RowOf('p')->longName) + " " + file);
        }
      }
      break;
    case Problem::kBadWaitLimit: {
      // Seconds with their unit: the count alone is what is meant.
      const std::string& value = parsed.offending;
      const std::size_t digits = value.find_first_not_of("0123456789");
      if (digits == 0 || digits == std::string::npos) break;
      const std::string unit = value.substr(digits);
      if (unit == "s" || unit == "sec" || unit == "secs" || unit == "seconds" || unit == "秒") {
        hint(Arguments::Hint::kDidYouMean,
             std::string(RowOf('w')->longName) + "=" + value.substr(0, digits));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

Arguments ParseArguments(int argc, const char* const* argv) {
  Arguments parsed = Read(argc, argv);
  if (parsed.action == Arguments::Action::kUsageError) Suggest(parsed, argc, argv);
  return parsed;
}

std::string ProblemText(const System& system, const Arguments& arguments) {
  switch (arguments.problem) {
    case Problem::kNone:
      break;
    case Problem::kUnknownOption:
      return Format(Tr("未知选项：%s"), arguments.offending.c_str());
    case Problem::kAmbiguousOption:
      return Format(Tr("选项缩写不明确：%s"), arguments.offending.c_str());
    case Problem::kMissingValue:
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
  if (system.desktopForm != nullptr) forms.push_back(system.desktopForm);
  forms.push_back("--list [--json] | --help | --version");
  return forms;
}

std::string Description(const System& system) {
  return Format(Tr(system.description), TAVI_VENDOR_ID, TAVI_PRODUCT_ID);
}

std::string HintText(const Arguments& arguments) {
  switch (arguments.hint) {
    case Arguments::Hint::kNone:
      break;
    case Arguments::Hint::kJoinValue:
      return Format(Tr("可省略的值要紧接在选项后：%s"), arguments.suggestion.c_str());
    case Arguments::Hint::kDidYouMean:
      return Format(Tr("是不是要用 %s？"), arguments.suggestion.c_str());
    case Arguments::Hint::kChoosePort:
      return Format(Tr("要选择打印机，请用 %s"), arguments.suggestion.c_str());
  }
  return "";
}

std::string HelpPointer(const System& system) {
  return Format(Tr("用“%s --help”查看用法"), system.program);
}

std::string UsageText(const System& system) {
  std::string text;
  // The forms, the later ones each after "or:", all the program's names in one column.
  const std::string usage = Tr("用法：");
  const std::string otherwise = Tr("或：");
  const std::size_t labels = std::max(Columns(usage), Columns(otherwise));
  bool first = true;
  for (const char* form : Synopsis(system)) {
    const std::string& label = first ? usage : otherwise;
    const std::string head =
        std::string(labels - Columns(label), ' ') + label + system.program + " ";
    text += head + Wrapped(Tr(form), Columns(head), Columns(head)) + "\n";
    first = false;
  }
  text += "\n" + Wrapped(Description(system), 0, 0) + "\n\n" + Tr("选项：") + "\n";
  // Each option's names, then its meaning in the one column after the longest names; names
  // longer than that column allows have their meaning on the next line.
  constexpr std::size_t kWidestColumn = 30;
  std::vector<std::string> names;
  std::size_t column = 0;
  for (const OptionRow& option : kOptionTable) {
    std::string name = std::string("  ") + option.shortName + ", " + option.longName;
    if (option.argument != nullptr) {
      name += option.argumentOptional ? "[=" + std::string(Tr(option.argument)) + "]"
                                      : "=" + std::string(Tr(option.argument));
    }
    column = std::max(column, std::min(Columns(name) + 2, kWidestColumn));
    names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t width = Columns(names[i]);
    text +=
        names[i] +
        (width + 2 <= column ? std::string(column - width, ' ') : "\n" + std::string(column, ' ')) +
        Wrapped(Tr(MeaningOf(kOptionTable[i], system)), column, column) + "\n";
  }
  text += "\n" + Wrapped(Tr(kStopNote), 0, 0) + "\n\n" + Tr("退出状态：") + "\n";
  // The numbers right-aligned, so that the meanings line up once statuses have two digits.
  const std::size_t digits = std::to_string(std::end(kStatusTable)[-1].status).size();
  const std::size_t meanings = 2 + digits + 2;
  for (const StatusRow& row : kStatusTable) {
    const std::string number = std::to_string(row.status);
    text += "  " + std::string(digits - number.size(), ' ') + number + "  " +
            Wrapped(Tr(MeaningOf(row, system)), meanings, meanings) + "\n";
  }
  return text;
}

}  // namespace cli
