// The terminal form's pieces: its command line, exit statuses and progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "cli/exit_status.h"
#include "linux/terminal/printer_choice.h"
#include "linux/terminal/printer_list.h"
#include "cli/progress_line.h"
#include "cli/result_json.h"
#include "linux/terminal/system_facts.h"
#include "tests/fuzz/json_reader.h"
#include "transfer/outcome.h"

namespace {

using cli::Arguments;
using Action = cli::Arguments::Action;

// One case of the first table: the words after the program's name and the file, action and verbose
// flag the parse should give. File and verbose are compared only when the action is not a usage
// error.
struct CommandLine {
  std::vector<const char*> argv;  // after the program's name
  std::string file;
  Action action;
  bool verbose;
};

// Plain files, -v or --verbose on either side of the file, "--" ending options so -fw.acl is a
// file, "-" as a file, no words at all, each lone action, and usage errors.
TEST(ArgumentsTest, ReadsEachFormOfTheCommandLine) {
  const CommandLine cases[] = {
      {{"fw.acl"}, "fw.acl", Action::kUpgrade, false},
      {{"-v", "fw.acl"}, "fw.acl", Action::kUpgrade, true},
      {{"fw.acl", "--verbose"}, "fw.acl", Action::kUpgrade, true},
      {{"--", "-fw.acl"}, "-fw.acl", Action::kUpgrade, false},
      {{"-"}, "-", Action::kUpgrade, false},
      {{}, "", Action::kUpgrade, false},
      {{"--list"}, "", Action::kList, false},
      {{"-l", "-v"}, "", Action::kList, true},
      {{"--help"}, "", Action::kHelp, false},
      {{"-V"}, "", Action::kVersion, false},
      {{"--force", "fw.acl"}, "", Action::kUsageError, false},
      {{"-x"}, "", Action::kUsageError, false},
      {{"a.acl", "b.acl"}, "a.acl", Action::kUsageError, false},
      {{"--list", "fw.acl"}, "fw.acl", Action::kUsageError, false},
      {{"--help", "--version"}, "", Action::kUsageError, false},
  };
  for (const CommandLine& c : cases) {
    // ParseArguments reads argv as main gets it, so the program's name is put back in front of the
    // case's words.
    std::vector<const char*> argv = {"tavi_marlo"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    const Arguments parsed = cli::ParseArguments(static_cast<int>(argv.size()), argv.data());
    std::string shown;
    // Every expectation is tagged with the case's words, so a failure names its command line.
    for (const char* argument : c.argv) shown += std::string(argument) + " ";
    EXPECT_EQ(parsed.action, c.action) << shown;
    // For a usage error only a problem other than kNone is required; its file and verbose are not
    // compared, though the table still lists fw.acl for some.
    if (c.action == Action::kUsageError) {
      EXPECT_NE(parsed.problem, Arguments::Problem::kNone) << shown;
      continue;
    }
    EXPECT_EQ(parsed.file, c.file) << shown;
    EXPECT_EQ(parsed.verbose, c.verbose) << shown;
  }
}

// Joins the words, each followed by a blank: {"-v", "fw.acl"} gives "-v fw.acl ", for failure
// messages.
std::string Shown(const std::vector<const char*>& words) {
  std::string shown;
  for (const char* word : words) shown += std::string(word) + " ";
  return shown;
}

// Takes the words by value, so the program's name goes in front without touching the caller's
// vector.
Arguments Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "tavi_marlo");
  return cli::ParseArguments(static_cast<int>(words.size()), words.data());
}

// Separate and joined values of --port and -p, an empty value after "=", a group of short options
// ending in one that takes a value, unique prefixes of long names, and "--".
TEST(ArgumentsTest, ReadsTheGnuFormsOfOptionsAndValues) {
  const struct {
    std::vector<const char*> argv;
    const char* file;
    const char* port;  // null: no --port
    bool verbose;
    bool all;
  } cases[] = {
      {{"--port", "USB001", "fw.acl"}, "fw.acl", "USB001", false, false},
      {{"--port=USB001", "fw.acl"}, "fw.acl", "USB001", false, false},
      {{"--port=", "fw.acl"}, "fw.acl", "", false, false},
      {{"-p", "USB001", "fw.acl"}, "fw.acl", "USB001", false, false},
      {{"-pUSB001", "fw.acl"}, "fw.acl", "USB001", false, false},
      {{"-vp", "/dev/usb/lp1", "fw.acl"}, "fw.acl", "/dev/usb/lp1", true, false},
      {{"fw.acl", "-p", "-v"}, "fw.acl", "-v", false, false},  // a value may look like an option
      {{"--po", "usb001", "fw.acl"}, "fw.acl", "usb001", false, false},
      {{"--verb", "--a", "fw.acl"}, "fw.acl", nullptr, true, true},
      {{"-va", "fw.acl"}, "fw.acl", nullptr, true, true},
      {{"-av", "--", "--port"}, "--port", nullptr, true, true},
      {{"-v", "--", "-"}, "-", nullptr, true, false},
      {{"fw.acl", "--", "-v"}, "", nullptr, false, false},  // a second file after "--"
  };
  for (const auto& c : cases) {
    const Arguments parsed = Parse(c.argv);
    const std::string shown = Shown(c.argv);
    // An empty file marks the one case that must fail: after "--", -v is a second file, not an
    // option, and is named as the offending word.
    if (c.file[0] == '\0') {
      EXPECT_EQ(parsed.problem, Arguments::Problem::kSecondFile) << shown;
      EXPECT_EQ(parsed.offending, "-v") << shown;
      continue;
    }
    EXPECT_EQ(parsed.action, Action::kUpgrade) << shown;
    EXPECT_EQ(parsed.file, c.file) << shown;
    // portGiven tells an empty --port= apart from no --port, since both leave port empty.
    EXPECT_EQ(parsed.portGiven, c.port != nullptr) << shown;
    EXPECT_EQ(parsed.port, c.port != nullptr ? c.port : "") << shown;
    EXPECT_EQ(parsed.verbose, c.verbose) << shown;
    EXPECT_EQ(parsed.all, c.all) << shown;
  }
}

// -l and -j grouped in either order, prefixes of --list, --json, --help and --version, and -j with
// a file each give the action named, with json set only where -j or --js appears; -vl is a list
// without json.
TEST(ArgumentsTest, GroupedAndAbbreviatedActionsAreTheirOwnForms) {
  const struct {
    std::vector<const char*> argv;
    Action action;
    bool json;
  } cases[] = {
      {{"-lj"}, Action::kList, true},
      {{"-jl"}, Action::kList, true},
      {{"--li", "--js"}, Action::kList, true},
      {{"--he"}, Action::kHelp, false},
      {{"--versi"}, Action::kVersion, false},
      {{"-vl"}, Action::kList, false},
      {{"-j", "fw.acl"}, Action::kUpgrade, true},
      {{"-aj", "fw.acl"}, Action::kUpgrade, true},
      {{"fw.acl", "--js"}, Action::kUpgrade, true},
  };
  for (const auto& c : cases) {
    const Arguments parsed = Parse(c.argv);
    EXPECT_EQ(parsed.action, c.action) << Shown(c.argv);
    EXPECT_EQ(parsed.json, c.json) << Shown(c.argv);
  }
}

// However many digits the statuses have, their meanings start in one column of --help.
TEST(ArgumentsTest, TheUsagesStatusesLineUp) {
  // Each status row must appear as its number, two blanks and its translated meaning ending a
  // line.
  const std::string usage = cli::UsageText(terminal::kSystem);
  std::vector<std::size_t> columns;
  for (const cli::StatusRow& row : cli::kStatusTable) {
    const std::string meaning =
        std::string("  ") + cli::Tr(cli::MeaningOf(row, terminal::kSystem)) + "\n";
    // Searching for the number together with its meaning finds the row even where the number alone
    // appears elsewhere in the text.
    const std::size_t at = usage.find(std::to_string(row.status) + meaning);
    ASSERT_NE(at, std::string::npos) << row.status;
    // Column just after the status, counted from the newline before it: where that newline is at
    // 100 and a one-digit status at 103, the column is 103 + 1 - 100 = 4.
    columns.push_back(at + std::to_string(row.status).size() - usage.rfind('\n', at));
  }
  // Every column must equal the first; std::count returns a signed difference type, hence the cast
  // of the size.
  EXPECT_EQ(std::count(columns.begin(), columns.end(), columns.front()),
            static_cast<long>(columns.size()));
}

TEST(ArgumentsTest, DryRunGoesWithEachWayOfSending) {
  // --dry-run, -n and the prefix --dry, alone, grouped with -a and -j, or beside a joined -p
  // value, all give an upgrade of fw.acl with dryRun set.
  const std::vector<std::vector<const char*>> lines = {{"--dry-run", "fw.acl"},
                                                       {"-n", "fw.acl"},
                                                       {"fw.acl", "--dry"},
                                                       {"-anj", "fw.acl"},
                                                       {"-n", "-pUSB001", "fw.acl"}};
  for (const auto& argv : lines) {
    const Arguments parsed = Parse(argv);
    EXPECT_EQ(parsed.action, Action::kUpgrade) << Shown(argv);
    EXPECT_TRUE(parsed.dryRun) << Shown(argv);
    EXPECT_EQ(parsed.file, "fw.acl") << Shown(argv);
  }
  EXPECT_FALSE(Parse({"fw.acl"}).dryRun);
}

// Unknown options are named without their "=value", and short ones by their letter alone. A long
// prefix is named as typed when ambiguous, but by its full name when its value is missing or
// unexpected. Problems of combination blame no word.
TEST(ArgumentsTest, NamesEachUsageProblemAndWhatItConcerns) {
  using Problem = Arguments::Problem;
  const struct {
    std::vector<const char*> argv;
    Problem problem;
    const char* offending;
  } cases[] = {
      {{"--force", "fw.acl"}, Problem::kUnknownOption, "--force"},
      {{"--force=1", "fw.acl"}, Problem::kUnknownOption, "--force"},
      {{"-x"}, Problem::kUnknownOption, "-x"},
      {{"-vx", "fw.acl"}, Problem::kUnknownOption, "-x"},
      {{"--ver", "fw.acl"}, Problem::kAmbiguousOption, "--ver"},
      {{"--v"}, Problem::kAmbiguousOption, "--v"},
      {{"fw.acl", "--port"}, Problem::kMissingValue, "--port"},
      {{"fw.acl", "--po"}, Problem::kMissingValue, "--port"},
      {{"fw.acl", "-p"}, Problem::kMissingValue, "-p"},
      {{"fw.acl", "-vp"}, Problem::kMissingValue, "-p"},
      {{"--list=yes"}, Problem::kUnexpectedValue, "--list"},
      {{"--verb=1", "fw.acl"}, Problem::kUnexpectedValue, "--verbose"},
      {{"a.acl", "b.acl"}, Problem::kSecondFile, "b.acl"},
      {{"a.acl", "--", "b.acl"}, Problem::kSecondFile, "b.acl"},
      {{"-l", "-h"}, Problem::kActionNotAlone, ""},
      {{"-lV"}, Problem::kActionNotAlone, ""},
      {{"--list", "fw.acl"}, Problem::kActionNotAlone, ""},
      {{"-j"}, Problem::kJsonAlone, ""},
      {{"--dry-run"}, Problem::kTargetWithoutFile, "--dry-run"},
      {{"-nv"}, Problem::kTargetWithoutFile, "--dry-run"},
      {{"--json", "-v"}, Problem::kJsonAlone, ""},
      {{"-a", "-p", "USB001", "fw.acl"}, Problem::kPortAndAll, ""},
      {{"--all"}, Problem::kTargetWithoutFile, "--all"},
      {{"--port=USB001"}, Problem::kTargetWithoutFile, "--port"},
      {{"--wait"}, Problem::kTargetWithoutFile, "--wait"},
      {{"-w30"}, Problem::kTargetWithoutFile, "--wait"},
      {{"--list", "--wait"}, Problem::kTargetWithoutFile, "--wait"},
      {{"--wait=", "fw.acl"}, Problem::kBadWaitLimit, ""},
      {{"--wait=-1", "fw.acl"}, Problem::kBadWaitLimit, "-1"},
      {{"--wait=+5", "fw.acl"}, Problem::kBadWaitLimit, "+5"},
      {{"--wait=1.5", "fw.acl"}, Problem::kBadWaitLimit, "1.5"},
      {{"--wait=30s", "fw.acl"}, Problem::kBadWaitLimit, "30s"},
      {{"--wait=4294967296", "fw.acl"}, Problem::kBadWaitLimit, "4294967296"},
      {{"--wait= 5", "fw.acl"}, Problem::kBadWaitLimit, " 5"},
      {{"-wx", "fw.acl"}, Problem::kBadWaitLimit, "x"},
      // A value of its own word is no value of an optional one: the next file.
      {{"-w", "30", "fw.acl"}, Problem::kSecondFile, "fw.acl"},
      {{"--station", "--all", "fw.acl"}, Problem::kStationWithTarget, ""},
      {{"-s", "-pUSB001", "fw.acl"}, Problem::kStationWithTarget, ""},
      {{"--station", "--wait", "fw.acl"}, Problem::kStationWithTarget, ""},
      {{"--station"}, Problem::kTargetWithoutFile, "--station"},
      {{"--station", "--dry-run", "fw.acl"}, Problem::kDryRunAndStation, ""},
      {{"--station", "--list"}, Problem::kActionNotAlone, ""},
  };
  for (const auto& c : cases) {
    const Arguments parsed = Parse(c.argv);
    EXPECT_EQ(parsed.action, Action::kUsageError) << Shown(c.argv);
    EXPECT_EQ(parsed.problem, c.problem) << Shown(c.argv);
    EXPECT_EQ(parsed.offending, c.offending) << Shown(c.argv);
    // ProblemText must have some message for each problem.
    EXPECT_FALSE(cli::ProblemText(terminal::kSystem, parsed).empty()) << Shown(c.argv);
  }
}

TEST(ArgumentsTest, ReadsTheStationWithItsFile) {
  // --station, its prefix --sta, and -s grouped after -v each give an upgrade with station set,
  // with the file before or after.
  for (const std::vector<const char*>& argv :
       {std::vector<const char*>{"--station", "fw.acl"}, {"fw.acl", "-vs"}, {"--sta", "fw.acl"}}) {
    const Arguments parsed = Parse(argv);
    EXPECT_EQ(parsed.action, Action::kUpgrade) << Shown(argv);
    EXPECT_TRUE(parsed.station) << Shown(argv);
    EXPECT_EQ(parsed.file, "fw.acl") << Shown(argv);
  }
  EXPECT_FALSE(Parse({"fw.acl"}).station);
}

TEST(ArgumentsTest, ReadsTheWaitAndItsLimitJoinedToIt) {
  const struct {
    std::vector<const char*> argv;
    bool limited;
    unsigned seconds;
    bool all;
    const char* port;  // null: no --port
  } cases[] = {
      {{"--wait", "fw.acl"}, false, 0, false, nullptr},
      {{"fw.acl", "-w"}, false, 0, false, nullptr},
      {{"--wait=30", "fw.acl"}, true, 30, false, nullptr},
      {{"--wa=30", "fw.acl"}, true, 30, false, nullptr},
      {{"-w30", "fw.acl"}, true, 30, false, nullptr},
      {{"--wait=0", "fw.acl"}, true, 0, false, nullptr},
      {{"--wait=007", "fw.acl"}, true, 7, false, nullptr},
      {{"--wait=4294967295", "fw.acl"}, true, 4294967295U, false, nullptr},
      {{"-aw", "fw.acl"}, false, 0, true, nullptr},
      {{"-w5", "--all", "fw.acl"}, true, 5, true, nullptr},
      {{"--wait", "--port", "/dev/usb/lp1", "fw.acl"}, false, 0, false, "/dev/usb/lp1"},
      {{"-w", "-pUSB001", "fw.acl"}, false, 0, false, "USB001"},
  };
  for (const auto& c : cases) {
    const Arguments parsed = Parse(c.argv);
    const std::string shown = Shown(c.argv);
    EXPECT_EQ(parsed.action, Action::kUpgrade) << shown;
    EXPECT_EQ(parsed.file, "fw.acl") << shown;
    EXPECT_TRUE(parsed.wait) << shown;
    EXPECT_EQ(parsed.waitLimited, c.limited) << shown;
    EXPECT_EQ(parsed.waitSeconds, c.seconds) << shown;
    EXPECT_EQ(parsed.all, c.all) << shown;
    EXPECT_EQ(parsed.port, c.port != nullptr ? c.port : "") << shown;
  }
  EXPECT_FALSE(Parse({"fw.acl"}).wait);
}

TEST(ArgumentsTest, EachParseStartsAfresh) {
  // getopt_long keeps its place between calls: a parse must not go on from the last one's.
  EXPECT_EQ(Parse({"-vx"}).problem, Arguments::Problem::kUnknownOption);
  const Arguments parsed = Parse({"-a", "fw.acl"});
  EXPECT_EQ(parsed.action, Action::kUpgrade);
  EXPECT_TRUE(parsed.all);
  EXPECT_FALSE(parsed.verbose);
  EXPECT_EQ(parsed.file, "fw.acl");
}

// Builds a listed printer: port is kept only when reachable, the node's number is the port's sixth
// character (USB001 gives /dev/usb/lp1), and an unheld printer has no instance id but a name under
// unheld.
terminal::Printer Listed(const wchar_t* port, bool ours, bool reachable, bool held = true) {
  terminal::Printer printer;
  printer.port = reachable ? port : L"";
  printer.node = std::wstring(L"/dev/usb/lp") + port[5];
  printer.instanceId = held ? L"USB\\VID_0525&PID_A4A8\\" + std::wstring(port) : L"";
  printer.ours = ours;
  printer.reachable = reachable;
  if (!held) printer.unheld.name = "1-1";
  return printer;
}

// ChoosePrinter walks the list in order. Without --port the first printer of ours ends the walk
// and is chosen only if reachable. With --port a printer of ours matches by port in any case or by
// node; a port of another's printer, or of none, chooses nothing.
TEST(PrinterChoiceTest, TheFirstOfOursEndsTheChoiceAndAPortNamesOneOfOurs) {
  const struct {
    const char* name;
    std::vector<terminal::Printer> printers;
    const char* port;  // null: no --port
    int chosen;        // index into printers, -1: none
  } cases[] = {
      {"FirstOfTwo", {Listed(L"USB001", true, true), Listed(L"USB002", true, true)}, nullptr, 0},
      {"OthersSkipped",
       {Listed(L"USB001", false, true), Listed(L"USB002", true, true)},
       nullptr,
       1},
      // As the Upgrade command's port lookup: the first device of ours ends the walk.
      {"FirstCannotBeSentTo",
       {Listed(L"USB001", true, false), Listed(L"USB002", true, true)},
       nullptr,
       -1},
      {"UnheldSkipped",
       {Listed(L"USB002", true, true), Listed(L"USB001", true, false, false)},
       nullptr,
       0},
      {"NoneOfOurs", {Listed(L"USB001", false, true)}, nullptr, -1},
      {"ByPortAnyCase",
       {Listed(L"USB001", true, true), Listed(L"USB002", true, true)},
       "usb002",
       1},
      {"ByNode", {Listed(L"USB001", true, true), Listed(L"USB002", true, true)}, "/dev/usb/lp2", 1},
      {"PortOfAnother",
       {Listed(L"USB001", false, true), Listed(L"USB002", true, true)},
       "USB001",
       -1},
      {"PortOfNone", {Listed(L"USB001", true, true)}, "USB009", -1},
  };
  for (const auto& c : cases) {
    cli::Arguments arguments;
    // Only file and port are set: each case is an upgrade of fw.acl, with portGiven telling
    // whether --port was given.
    arguments.fileGiven = true;
    arguments.file = "fw.acl";
    arguments.portGiven = c.port != nullptr;
    arguments.port = c.port != nullptr ? c.port : "";
    terminal::Console console;
    const terminal::Printer* chosen = terminal::ChoosePrinter(console, arguments, c.printers);
    // Addresses are compared, so the choice must point into the given vector, not at a copy.
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : &c.printers[static_cast<std::size_t>(c.chosen)])
        << c.name;
  }
}

TEST(ExitStatusTest, EachOutcomeHasItsOwnStatus) {
  using transfer::Outcome;
  // kSendFailed and kStopped share status 8; no outcome here maps to 1 or 2.
  const std::pair<Outcome, int> cases[] = {
      {Outcome::kSent, 0},          {Outcome::kNoFile, 3},
      {Outcome::kNoDevice, 4},      {Outcome::kDeviceNotOpened, 5},
      {Outcome::kFileNotOpened, 6}, {Outcome::kNoMemory, 7},
      {Outcome::kSendFailed, 8},    {Outcome::kStopped, 8},
      {Outcome::kFileError, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::StatusOf(c.first), c.second);
  int expected = 0;
  // kStatusTable must list statuses 0, 1, 2 and onward in order, with no gap.
  for (const cli::StatusRow& row : cli::kStatusTable) EXPECT_EQ(row.status, expected++);
}

// The words --json gives each ending: part of the program's interface, spelled here once more.
TEST(ExitStatusTest, EachEndingHasItsWordAndStatus) {
  using cli::Ending;
  const struct {
    Ending ending;
    const char* word;
    int status;
  } cases[] = {
      {Ending::kSent, "sent", 0},
      {Ending::kNoFile, "no-file", 3},
      {Ending::kNoPrinter, "no-printer", 4},
      {Ending::kDeviceNotOpened, "device-not-opened", 5},
      {Ending::kFileNotOpened, "file-not-opened", 6},
      {Ending::kNoMemory, "no-memory", 7},
      {Ending::kSendFailed, "send-failed", 8},
      {Ending::kStopped, "stopped", 8},
      {Ending::kFileReadError, "file-read-error", 9},
      {Ending::kEmptyFile, "empty-file", 10},
      {Ending::kDryRun, "dry-run", 0},
  };
  // The ending table must hold exactly these endings in this order. kDryRun shares status 0 with
  // kSent, and kStopped shares 8 with kSendFailed.
  ASSERT_EQ(std::size(cli::kEndingTable), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cli::kEndingTable[i].ending, cases[i].ending) << cases[i].word;
    EXPECT_STREQ(cli::WordOf(cases[i].ending), cases[i].word);
    EXPECT_EQ(cli::StatusOf(cases[i].ending), cases[i].status) << cases[i].word;
  }
  EXPECT_EQ(cli::EndingOf(transfer::Outcome::kStopped), Ending::kStopped);
  // The outcome kNoDevice maps to the ending kNoPrinter, with its word no-printer.
  EXPECT_EQ(cli::EndingOf(transfer::Outcome::kNoDevice), Ending::kNoPrinter);
}

TEST(ResultJsonTest, ReadsBackAsWrittenWithNullsWhereThereIsNone) {
  terminal::Printer printer;
  printer.port = L"USB002";
  printer.node = L"/dev/usb/lp2";
  printer.instanceId = L"USB\\VID_0525&PID_A4A8\\SN\"1";
  printer.serial = "SN\"1\xff";  // as the printer gives it: not UTF-8
  cli::Report refused;
  refused.outcome = transfer::Outcome::kDeviceNotOpened;
  refused.message = "line one\nline two";
  // An open error with the name opened gives the error object: the errno name, strerror's text and
  // the path.
  refused.openError = EACCES;
  refused.openedName = "/dev/usb/lp2";
  refused.total = 0;
  const cli::PrinterFields fields = terminal::FieldsOf(printer);
  const std::string json =
      cli::ResultJson(terminal::kSystem, &fields, cli::Ending::kDeviceNotOpened, refused,
                      std::chrono::system_clock::time_point{});
  ASSERT_EQ(json.back(), '\n');
  // The only newline is the last character, so the message's line break must be escaped inside its
  // string.
  EXPECT_EQ(json.find('\n'), json.size() - 1);  // one line
  const auto object = json_reader::Reader(json).Document();
  ASSERT_TRUE(object) << json;
  const auto text = [&object](const char* name) {
    const json_reader::Value* value = object->Member(name);
    return value == nullptr ? std::string("<absent>") : value->text;
  };
  // Members come out in the number and order of kResultNames.
  ASSERT_EQ(object->members.size(), std::size(cli::kResultNames));
  for (std::size_t i = 0; i < object->members.size(); ++i) {
    EXPECT_EQ(object->members[i].first, cli::kResultNames[i].name);
  }
  EXPECT_EQ(text("type"), "result");
  EXPECT_EQ(text("time"), "1970-01-01T00:00:00Z");
  EXPECT_EQ(text("port"), "USB002");
  EXPECT_EQ(text("instance_id"), "USB\\VID_0525&PID_A4A8\\SN\"1");
  // The 0xff byte, not UTF-8, comes back as the three bytes of U+FFFD, and the quote survives
  // escaping.
  EXPECT_EQ(text("serial"), "SN\"1\xef\xbf\xbd");
  EXPECT_EQ(text("outcome"), "device-not-opened");
  EXPECT_EQ(text("status"), "5");
  EXPECT_EQ(text("sent"), "0");
  EXPECT_EQ(text("message"), "line one\nline two");
  const json_reader::Value* error = object->Member("error");
  ASSERT_NE(error, nullptr);
  ASSERT_NE(error->Member("name"), nullptr);
  EXPECT_EQ(error->Member("name")->text, "EACCES");
  EXPECT_EQ(error->Member("text")->text, std::strerror(EACCES));
  EXPECT_EQ(error->Member("path")->text, "/dev/usb/lp2");

  cli::Report sent;
  sent.outcome = transfer::Outcome::kSent;
  sent.message = "ok";
  // 5000000000 exceeds 4294967295, so total must be written from all 64 bits.
  sent.sent = sent.total = 5000000000ULL;  // beyond 32 bits
  const auto none =
      json_reader::Reader(
          cli::ResultJson(terminal::kSystem, nullptr, cli::Ending::kSent, sent,
                          std::chrono::system_clock::time_point{std::chrono::seconds(86399)}))
          .Document();
  ASSERT_TRUE(none);
  // With no printer fields, port, node, instance_id and serial are null rather than absent, and so
  // is error for this report.
  for (const char* name : {"port", "node", "instance_id", "serial", "error"}) {
    ASSERT_NE(none->Member(name), nullptr) << name;
    EXPECT_EQ(none->Member(name)->kind, json_reader::Value::Kind::kNull) << name;
  }
  // 86399 seconds is one second short of a day, the last second of the epoch's date.
  EXPECT_EQ(none->Member("time")->text, "1970-01-01T23:59:59Z");
  EXPECT_EQ(none->Member("total")->text, "5000000000");
  EXPECT_EQ(none->Member("status")->text, "0");
}

// Sizes, percent, rate and time left. Nothing sent, or no time yet, leaves out the rate and shows
// --:-- as time left; an empty total counts as 100%. 1 MiB in 2 s is 512 KiB/s, and the 3 MiB left
// take 6 s, 0:06. At 1000 B/s the 999999000 B left take 999999 s, shown 277:46:39. 1 GiB of 3 is
// 33%, the fraction dropped.
TEST(ProgressLineTest, FormatsSizesRateAndTimeLeft) {
  const struct {
    std::uint64_t sent, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 0, 0, "0 B / 0 B  100%  剩余 --:--"},
      {0, 4 << 20, 0, "0 B / 4.0 MiB    0%  剩余 --:--"},
      {1 << 20, 4 << 20, 2, "1.0 MiB / 4.0 MiB   25%  512.0 KiB/s  剩余 0:06"},
      {4 << 20, 4 << 20, 1, "4.0 MiB / 4.0 MiB  100%  4.0 MiB/s  剩余 0:00"},
      {1ULL << 30, 3ULL << 30, 0.5, "1.0 GiB / 3.0 GiB   33%  2.0 GiB/s  剩余 0:01"},
      {1000, 1000000000, 1, "1000 B / 953.7 MiB    0%  1000 B/s  剩余 277:46:39"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::FormatProgress(c.sent, c.total, c.seconds), c.text);
}

TEST(ProgressLineTest, LeavesOutTimeLeftThenRateThenPercentToFitTheWidth) {
  // 1 MiB of 4 after 2 s: 17 columns of sizes, 6 of percent, 13 of rate, 11 of time left.
  const std::string full = "1.0 MiB / 4.0 MiB   25%  512.0 KiB/s  剩余 0:06";
  const struct {
    std::size_t columns;
    std::string text;
  } cases[] = {
      {0, full},
      {60, full},
      {48, full},  // 47 columns: one less than the width
      {47, "1.0 MiB / 4.0 MiB   25%  512.0 KiB/s"},
      {40, "1.0 MiB / 4.0 MiB   25%  512.0 KiB/s"},
      {36, "1.0 MiB / 4.0 MiB   25%"},
      {30, "1.0 MiB / 4.0 MiB   25%"},
      {20, "1.0 MiB / 4.0 MiB"},
      {10, "1.0 MiB /"},
  };
  // Each of the two wide characters of the time-left label counts two columns, so its 9 characters
  // fill 11.
  EXPECT_EQ(cli::Columns(full), 47U);
  for (const auto& c : cases) {
    // 1 MiB of 4 after 2 s, at each width.
    const std::string text = cli::FormatProgress(1 << 20, 4 << 20, 2, c.columns);
    EXPECT_EQ(text, c.text) << c.columns << " columns";
    // Zero means no known width, so nothing is cut; otherwise the line stays below the width, so
    // 47 columns fit in 48 but not 47, and at 36 the rate goes too. At 10 only the sizes are left,
    // cut to 9 columns.
    if (c.columns != 0) {
      EXPECT_LT(cli::Columns(text), c.columns) << text;
    }
  }
}

TEST(ProgressLineTest, PadsAShorterLineWithBlanksOrClearsItWithAnEscape) {
  // 31 columns, 47, then 45 (the finished line, at 1 MiB/s).
  const std::string texts[] = {
      "0 B / 4.0 MiB    0%  剩余 --:--",
      "1.0 MiB / 4.0 MiB   25%  512.0 KiB/s  剩余 0:06",
      "4.0 MiB / 4.0 MiB  100%  1.0 MiB/s  剩余 0:00",
  };
  // Without escapes only a line shorter than the one before is padded, by the difference: 47 - 45
  // = 2 blanks after the third. With escapes every line ends in \033[K, which erases to the end of
  // the line.
  const struct {
    bool escapes;
    std::string ends[3];  // what follows each text
  } cases[] = {
      {false, {"", "", "  "}},
      {true, {"\033[K", "\033[K", "\033[K"}},
  };
  for (const auto& c : cases) {
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> drawn;
    // ProgressLine takes a sink for what it draws, a width source (60 here, enough for all three
    // lines), whether escapes are used and a clock, so the test moves time by hand.
    cli::ProgressLine line([&](const std::string& text) { drawn.push_back(text); },
                           [] { return std::size_t{60}; }, c.escapes, [&] { return now; });
    line.Update(0, 4 << 20);
    // Two seconds between updates passes the redraw limit; the last rate, 1.0 MiB/s, is 4 MiB over
    // the whole 4 s.
    now += std::chrono::seconds(2);
    line.Update(1 << 20, 4 << 20);
    now += std::chrono::seconds(2);
    line.Update(4 << 20, 4 << 20);
    ASSERT_EQ(drawn.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(drawn[i], "\r" + texts[i] + c.ends[i]) << "escapes " << c.escapes;
    }
  }
}

TEST(ProgressLineTest, RedrawsAtMostTenTimesASecondAndEndsTheLine) {
  using std::chrono::milliseconds;
  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> drawn;
  cli::ProgressLine line([&](const std::string& text) { drawn.push_back(text); }, nullptr, true,
                         [&] { return now; });
  line.Finish();
  EXPECT_TRUE(drawn.empty());  // nothing drawn, nothing to end

  line.Update(0, 1000);  // drawn: the first
  now += milliseconds(50);
  line.Update(100, 1000);  // too soon
  now += milliseconds(50);
  line.Update(200, 1000);  // drawn: a tenth of a second on
  now += milliseconds(99);
  line.Update(300, 1000);  // too soon
  now += milliseconds(1);
  line.Update(1000, 1000);  // drawn: the end, always
  line.Finish();
  line.Finish();  // once

  // Draws at 0, 100 and 200 ms, then one newline; Finish writes nothing before anything is drawn,
  // and nothing the second time.
  ASSERT_EQ(drawn.size(), 4U);
  EXPECT_EQ(drawn[0].substr(0, 1), "\r");
  // The redraw at 100 ms shows the newest count, 200 B, not the skipped 100.
  EXPECT_NE(drawn[1].find("200 B / 1000 B"), std::string::npos);
  EXPECT_NE(drawn[2].find("100%"), std::string::npos);
  EXPECT_EQ(drawn[3], "\n");
}

}  // namespace
