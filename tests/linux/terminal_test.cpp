// The Linux program end to end against printers faked with umockdev: what reaches the printer,
// the message and exit status of every outcome, the progress line, Ctrl-C, output nobody reads,
// long paths, two users at one printer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "linux/terminal/system_facts.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "tests/linux/bed_support.h"
#include "tests/linux/printer_bed.h"
#include "tests/linux/spoken.h"
#include "tests/unit/test_support.h"
#include "transfer/device_lock.h"
#include "transfer/messages.h"

namespace {

using printer_bed::Access;
using printer_bed::Attached;
using printer_bed::Bed;
using printer_bed::Contains;
using printer_bed::ErrorStream;
using printer_bed::Folder;
using printer_bed::OutputStream;
using printer_bed::PythonAgrees;
using printer_bed::RunOptions;
using printer_bed::Text;
using printer_bed::ToolRun;

constexpr int kChunk = 65536;

using spoken::Said;
using spoken::SaidFormat;
using spoken::SystemSays;

// The Upgrade command's message in the language the test runs in.
std::string Said(const wchar_t* message) { return Said(Text(message)); }
// What a usage error's lines begin with.
std::string Usage() { return Said("用法："); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<int> Chunks(std::size_t bytes) {
  std::vector<int> lengths;
  for (std::size_t left = bytes; left > 0; left -= std::min<std::size_t>(left, kChunk)) {
    lengths.push_back(static_cast<int>(std::min<std::size_t>(left, kChunk)));
  }
  return lengths;
}

// ---- Images sent whole: the same bytes, one write per chunk. ----

class ImageTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ImageTest, ArrivesByteForByteOneWritePerChunk) {
  const std::size_t bytes = GetParam();
  Folder folder;
  const std::string image = folder.Image(bytes);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});

  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_EQ(run.out, Said(transfer::kMsgSent) + "\n");
  EXPECT_EQ(run.err, "");  // not a terminal: no progress line
  EXPECT_TRUE(printer.received == ReadAll(image)) << printer.received.size() << " bytes arrived";
  EXPECT_EQ(printer.writeLengths, Chunks(bytes));
  EXPECT_EQ(printer.opens, 1);
}

INSTANTIATE_TEST_SUITE_P(Umockdev, ImageTest,
                         ::testing::Values(1, 65536, 65537, 3 * 1024 * 1024 + 123),
                         [](const auto& test) { return std::to_string(test.param) + "Bytes"; });

// ---- Every outcome: its message, its status, and what the printer saw. ----

struct Outcome {
  std::string name;
  std::vector<fake::Printer> printers;
  bool removeNode;  // printer 0's device node is gone
  // The arguments; "IMAGE" stands for a 200000-byte image, "MISSING" for a file that is not there,
  // "EMPTY" for a file of no bytes, "FIFO" for a named pipe.
  std::vector<std::string> arguments;
  int status;
  std::string errLine;  // a line the standard error must hold, with "EMPTY" as in the arguments
  int opens;            // times the program went for printer 0's node, when there is one
};

// The refusal of an empty image, "EMPTY" standing for its path.
std::string EmptyRefusal() {
  return "tavi_marlo: " + SaidFormat("%s：固件文件是空的（0 字节），没有可发送的内容", "EMPTY") +
         "\n";
}

fake::Printer Other(unsigned number, const char* vendor, const char* product) {
  return fake::Other(vendor, product, number, "OTHER" + std::to_string(number));
}
fake::Printer ShortAt(int index, int takes, int failFrom, int error) {
  fake::Printer printer;
  printer.shortWriteAt = index;
  printer.shortTakes = takes;
  printer.failFrom = failFrom;
  printer.failErrno = error;
  return printer;
}
fake::Printer FailFrom(int index, int error) {
  fake::Printer printer;
  printer.failFrom = index;
  printer.failErrno = error;
  return printer;
}

const std::vector<Outcome> kOutcomes = {
    {"NoPrinter", {}, false, {"IMAGE"}, cli::kNoPrinter, Said(transfer::kMsgNoDevice), 0},
    {"OtherVendorOnly",
     {Other(0, "04b8", "a4a8")},
     false,
     {"IMAGE"},
     cli::kNoPrinter,
     Said(transfer::kMsgNoDevice),
     0},
    {"OtherProductBeside",
     {Other(0, "0525", "a4a9"), Other(1, "0525", "a4a8")},
     false,
     {"IMAGE"},
     cli::kSent,
     "",
     0},
    // A short write is what usblp gives when the printer goes away during a chunk; the failure
    // that follows ends the send.
    {"ShortWriteThenGone",
     {ShortAt(1, 1000, 2, ENODEV)},
     false,
     {"IMAGE"},
     cli::kSendFailed,
     Said(transfer::kMsgSendFailed),
     1},
    {"UnpluggedMidImage",
     {FailFrom(1, ENODEV)},
     false,
     {"IMAGE"},
     cli::kSendFailed,
     Said(transfer::kMsgSendFailed),
     1},
    {"IoErrorThenGone",
     {FailFrom(2, EIO)},
     false,
     {"IMAGE"},
     cli::kSendFailed,
     Said(transfer::kMsgSendFailed),
     1},
    {"MissingFileAfterDeviceOpened",
     {fake::Printer{}},
     false,
     {"MISSING"},
     cli::kFileNotOpened,
     SystemSays(ENOENT),
     1},
    {"DeviceNodeGone",
     {fake::Printer{}},
     true,
     {"IMAGE"},
     cli::kDeviceNotOpened,
     Said(transfer::kMsgDeviceNotOpened),
     1},
    {"NoFileArgumentNoDisplay", {fake::Printer{}}, false, {}, cli::kUsage, Usage(), 0},
    {"EmptyFileArgument",
     {fake::Printer{}},
     false,
     {""},
     cli::kNoFile,
     Said(transfer::kMsgNoFile),
     0},
    {"UnknownOption", {fake::Printer{}}, false, {"--force", "IMAGE"}, cli::kUsage, Usage(), 0},
    {"SecondFile", {fake::Printer{}}, false, {"IMAGE", "IMAGE"}, cli::kUsage, Usage(), 0},
    {"ListBesideFile", {fake::Printer{}}, false, {"--list", "IMAGE"}, cli::kUsage, Usage(), 0},
    {"AmbiguousAbbreviation",
     {fake::Printer{}},
     false,
     {"--ver", "IMAGE"},
     cli::kUsage,
     Usage(),
     0},
    {"ValueNotTaken", {fake::Printer{}}, false, {"--verbose=1", "IMAGE"}, cli::kUsage, Usage(), 0},
    {"PortWithoutValue", {fake::Printer{}}, false, {"IMAGE", "-vp"}, cli::kUsage, Usage(), 0},
    // An empty image is refused in every mode before any printer is opened; a pipe, which also
    // reports no bytes, is not an empty image.
    {"EmptyFile", {fake::Printer{}}, false, {"EMPTY"}, cli::kEmptyFile, EmptyRefusal(), 0},
    {"EmptyFileToAll",
     {fake::Printer{}},
     false,
     {"--all", "EMPTY"},
     cli::kEmptyFile,
     EmptyRefusal(),
     0},
    {"EmptyFileToPortName",
     {fake::Printer{}},
     false,
     {"--port", "USB000", "EMPTY"},
     cli::kEmptyFile,
     EmptyRefusal(),
     0},
    {"EmptyFileToNode",
     {fake::Printer{}},
     false,
     {"EMPTY", "-p/dev/usb/lp0"},
     cli::kEmptyFile,
     EmptyRefusal(),
     0},
    {"EmptyFileVerbose",
     {fake::Printer{}},
     false,
     {"-v", "EMPTY"},
     cli::kEmptyFile,
     EmptyRefusal(),
     0},
    {"EmptyFileNoPrinter", {}, false, {"EMPTY"}, cli::kEmptyFile, EmptyRefusal(), 0},
    {"NamedPipe",
     {fake::Printer{}},
     false,
     {"FIFO"},
     cli::kFileNotOpened,
     Said(transfer::kMsgFileNotOpened),
     1},
};
void PrintTo(const Outcome& c, std::ostream* out) { *out << c.name; }

// A case's printers on a bed of their own (printer 0's node taken away when asked), and the files
// its arguments' placeholders stand for in a folder of their own.
struct Scene {
  Scene(const std::vector<fake::Printer>& attached, bool removeNode) {
    for (const fake::Printer& printer : attached) printers.push_back(&bed.Add(printer));
    if (removeNode) bed.RemoveNode(0);
  }
  // `arguments`, each placeholder the path it stands for.
  std::vector<std::string> Placed(std::vector<std::string> arguments) const {
    for (std::string& argument : arguments) {
      if (argument == "IMAGE") argument = image;
      if (argument == "MISSING") argument = folder.Missing();
      if (argument == "EMPTY") argument = folder.Empty();
      if (argument == "FIFO") argument = folder.Fifo();
    }
    return arguments;
  }

  Folder folder;
  std::string image = folder.Image(200000);
  Bed bed;
  std::vector<Attached*> printers;
};

class OutcomeTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(OutcomeTest, TellsItsMessageAndExitsWithItsStatus) {
  const Outcome& c = GetParam();
  Scene scene(c.printers, c.removeNode);
  const std::vector<Attached*>& printers = scene.printers;
  std::string errLine = c.errLine;
  if (const std::size_t at = errLine.find("EMPTY"); at != std::string::npos) {
    errLine.replace(at, 5, scene.folder.Empty());
  }

  const ToolRun run = scene.bed.RunTool(scene.Placed(c.arguments), ErrorStream::kPipe);

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(Contains(run.err, errLine)) << run.err;
  if (c.status == cli::kSent) {
    EXPECT_EQ(run.out, Said(transfer::kMsgSent) + "\n");
    EXPECT_EQ(printers.at(0)->received, "");  // the other product's printer gets nothing
    EXPECT_EQ(printers.at(1)->received, ReadAll(scene.image));
    return;
  }
  EXPECT_FALSE(Contains(run.out + run.err, Said(transfer::kMsgSent)));
  if (!printers.empty()) {
    EXPECT_EQ(printers[0]->opens, c.opens);
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, OutcomeTest, ::testing::ValuesIn(kOutcomes),
                         test_support::ByName());

// ---- --json with a send: standard output is JSON Lines, one result per printer, nothing else.
// ----

// Python's json module reads standard output line by line (each line one object, nothing else
// there, every result with each of its names and a time of the form written): the `check`s are
// Python expressions over the list `results`.
constexpr char kResults[] =
    "text = open(sys.argv[1], encoding='utf-8').read()\n"
    "assert text == '' or text.endswith('\\n'), 'a line without its end'\n"
    "results = [json.loads(line) for line in text.split('\\n')[:-1]]\n"
    "names = {'type', 'time', 'port', 'node', 'instance_id', 'serial', 'sent', 'total',\n"
    "         'outcome', 'status', 'message', 'error'}\n"
    "for r in results:\n"
    "    assert type(r) is dict and r['type'] == 'result' and set(r) == names, r\n"
    "    assert re.fullmatch(r'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ', r['time']), r\n"
    "    assert type(r['message']) is str and r['message'] != '', r\n"
    "    e = r['error']\n"
    "    assert e is None or (set(e) == {'name', 'text', 'path'} and "
    "e['name'].startswith('E')), r\n";

struct JsonCase {
  std::string name;
  std::vector<fake::Printer> printers;
  bool removeNode;                     // printer 0's device node is gone
  std::vector<std::string> arguments;  // the placeholders of Outcome's
  int status;
  std::string check;  // over `results`; "IMAGE" and "MISSING" stand for their paths
};
void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }

fake::Printer WithDeviceId(unsigned number, const std::string& deviceId) {
  fake::Printer printer = fake::Ours(number, "USB" + std::to_string(number));
  printer.ieee1284Id = deviceId;
  return printer;
}

const std::vector<JsonCase> kJsonCases = {
    {"Sent",
     {fake::Printer{}},
     false,
     {"--json", "IMAGE"},
     cli::kSent,
     "len(results) == 1 and results[0]['outcome'] == 'sent' and results[0]['status'] == 0 and "
     "results[0]['port'] == 'USB000' and results[0]['node'] == '/dev/usb/lp0' and "
     "results[0]['instance_id'] == 'USB\\\\VID_0525&PID_A4A8\\\\SIM0001' and "
     "results[0]['serial'] == 'SIM0001' and results[0]['sent'] == results[0]['total'] == 200000 "
     "and results[0]['error'] is None"},
    {"SentVerbose",
     {fake::Printer{}},
     false,
     {"-v", "IMAGE", "-j"},
     cli::kSent,
     "[r['outcome'] for r in results] == ['sent']"},
    {"SerialOfTheDeviceId",
     {WithDeviceId(0, "MFG:Maker;MDL:P58;SERIALNUMBER:ID-7;")},
     false,
     {"--json", "IMAGE"},
     cli::kSent,
     "[r['serial'] for r in results] == ['ID-7']"},
    {"NoPrinter",
     {},
     false,
     {"--json", "IMAGE"},
     cli::kNoPrinter,
     "len(results) == 1 and results[0]['outcome'] == 'no-printer' and "
     "results[0]['status'] == 4 and results[0]['port'] is None and results[0]['node'] is None "
     "and results[0]['serial'] is None and results[0]['sent'] == 0"},
    {"PortOfAnotherPrinter",
     {Other(0, "04b8", "a4a8")},
     false,
     {"--json", "--port", "USB000", "IMAGE"},
     cli::kNoPrinter,
     "[(r['outcome'], r['port']) for r in results] == [('no-printer', None)]"},
    {"DeviceNodeGone",
     {fake::Printer{}},
     true,
     {"--json", "IMAGE"},
     cli::kDeviceNotOpened,
     "len(results) == 1 and results[0]['outcome'] == 'device-not-opened' and "
     "results[0]['status'] == 5 and results[0]['port'] == 'USB000' and "
     "results[0]['error']['name'] == 'ENOENT' and results[0]['error']['path'] == '/dev/usb/lp0'"},
    {"MissingFile",
     {fake::Printer{}},
     false,
     {"--json", "MISSING"},
     cli::kFileNotOpened,
     "len(results) == 1 and results[0]['outcome'] == 'file-not-opened' and "
     "results[0]['status'] == 6 and results[0]['error']['name'] == 'ENOENT' and "
     "results[0]['error']['path'] == 'MISSING'"},
    {"NamedPipe",
     {fake::Printer{}},
     false,
     {"--json", "FIFO"},
     cli::kFileNotOpened,
     "[(r['outcome'], r['status']) for r in results] == [('file-not-opened', 6)]"},
    {"EmptyFile",
     {fake::Printer{}},
     false,
     {"--json", "EMPTY"},
     cli::kEmptyFile,
     "len(results) == 1 and results[0]['outcome'] == 'empty-file' and "
     "results[0]['status'] == 10 and results[0]['port'] is None and results[0]['error'] is None"},
    {"EmptyFileToAll",
     {fake::Printer{}},
     false,
     {"--json", "--all", "EMPTY"},
     cli::kEmptyFile,
     "[r['outcome'] for r in results] == ['empty-file']"},
    {"NoFile",
     {fake::Printer{}},
     false,
     {"--json", ""},
     cli::kNoFile,
     "[(r['outcome'], r['status'], r['port']) for r in results] == [('no-file', 3, None)]"},
    {"UnpluggedMidImage",
     {FailFrom(1, ENODEV)},
     false,
     {"--json", "IMAGE"},
     cli::kSendFailed,
     "len(results) == 1 and results[0]['outcome'] == 'send-failed' and "
     "results[0]['status'] == 8 and results[0]['sent'] == 65536 and "
     "results[0]['total'] == 200000 and results[0]['error'] is None"},
    {"AllTwo",
     {fake::Ours(0, "S0"), fake::Ours(1, "S1")},
     false,
     {"--all", "--json", "IMAGE"},
     cli::kSent,
     "[(r['port'], r['serial'], r['outcome'], r['sent']) for r in results] == "
     "[('USB000', 'S0', 'sent', 200000), ('USB001', 'S1', 'sent', 200000)]"},
    {"AllOneFails",
     {FailFrom(1, ENODEV), fake::Ours(1, "S1")},
     false,
     {"--all", "--json", "IMAGE"},
     cli::kSendFailed,
     "[(r['port'], r['outcome'], r['status']) for r in results] == "
     "[('USB000', 'send-failed', 8), ('USB001', 'sent', 0)]"},
    {"AllNone",
     {Other(0, "04b8", "a4a8")},
     false,
     {"--all", "--json", "IMAGE"},
     cli::kNoPrinter,
     "[(r['outcome'], r['port']) for r in results] == [('no-printer', None)]"},
    // A usage error is the command line's, told on standard error: no result.
    {"UsageError",
     {fake::Printer{}},
     false,
     {"--json", "--force", "IMAGE"},
     cli::kUsage,
     "results == []"},
    {"JsonAlone", {fake::Printer{}}, false, {"--json"}, cli::kUsage, "results == []"},
};

class JsonResultTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonResultTest, StandardOutputIsOneResultPerPrinterAndNothingElse) {
  const JsonCase& c = GetParam();
  Scene scene(c.printers, c.removeNode);
  std::string check = c.check;
  if (const std::size_t at = check.find("'MISSING'"); at != std::string::npos) {
    check.replace(at + 1, 7, scene.folder.Missing());
  }

  const ToolRun run = scene.bed.RunTool(scene.Placed(c.arguments), ErrorStream::kPipe);

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(PythonAgrees(run.out, kResults, check)) << check << "\n" << run.out;
  // The person's lines are all on standard error.
  if (c.status == cli::kSent) {
    EXPECT_TRUE(Contains(run.err, Said(transfer::kMsgSent))) << run.err;
    EXPECT_TRUE(Contains(run.out, "\"message\": \"" + Said(transfer::kMsgSent) + "\"")) << run.out;
    for (const Attached* printer : scene.printers) {
      EXPECT_EQ(printer->received, ReadAll(scene.image));
    }
  }
  if (c.status == cli::kEmptyFile && !scene.printers.empty()) {
    EXPECT_EQ(scene.printers[0]->opens, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, JsonResultTest, ::testing::ValuesIn(kJsonCases),
                         test_support::ByName());

// Ctrl-C: the result says how far the send came; the progress line stays on the terminal.
TEST(JsonStopTest, AStoppedSendIsAResultOfItsOwn) {
  Folder folder;
  const std::string image = folder.Image(std::size_t{2} << 20);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});
  bool signalled = false;
  RunOptions options;
  options.onWrite = [&signalled](const Attached& p, pid_t child) {
    if (signalled || p.writeLengths.size() < 3) return;
    signalled = true;
    kill(child, SIGINT);
  };

  const ToolRun run = bed.RunTool({"--json", image}, ErrorStream::kTerminal, options);

  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  EXPECT_TRUE(Contains(run.err, "%")) << run.err;  // the progress line
  EXPECT_TRUE(PythonAgrees(run.out, kResults,
                           "len(results) == 1 and results[0]['outcome'] == 'stopped' and "
                           "results[0]['status'] == 8 and results[0]['sent'] == " +
                               std::to_string(printer.received.size()) +
                               " and results[0]['sent'] % 65536 == 0 and "
                               "0 < results[0]['sent'] < results[0]['total'] == 2097152"))
      << run.out;
}

// ---- --dry-run: all that a send resolves, resolved; nothing written; the send's status. ----

struct DryRunCase {
  std::string name;
  std::vector<fake::Printer> printers;
  bool removeNode;  // printer 0's device node is gone
  bool lockHeld;    // another instance is sending to printer 0: its lock is taken
  std::vector<std::string> arguments;  // the placeholders of Outcome's; --dry-run is added
  int status;
  std::string word;        // the result's outcome
  std::vector<int> opens;  // times the program went for each printer's node
};
void PrintTo(const DryRunCase& c, std::ostream* out) { *out << c.name; }

const std::vector<DryRunCase> kDryRuns = {
    {"Fine", {fake::Printer{}}, false, false, {"IMAGE"}, cli::kSent, "dry-run", {1}},
    {"ToPort",
     {fake::Ours(0, "S0"), fake::Ours(1, "S1")},
     false,
     false,
     {"--port", "USB001", "IMAGE"},
     cli::kSent,
     "dry-run",
     {0, 1}},
    {"ToAll",
     {fake::Ours(0, "S0"), fake::Ours(1, "S1")},
     false,
     false,
     {"--all", "IMAGE"},
     cli::kSent,
     "dry-run",
     {1, 1}},
    {"NoPrinter", {}, false, false, {"IMAGE"}, cli::kNoPrinter, "no-printer", {}},
    {"BusyNode",
     {fake::Printer{}},
     false,
     true,
     {"IMAGE"},
     cli::kDeviceNotOpened,
     "device-not-opened",
     {0}},
    {"NodeGone",
     {fake::Printer{}},
     true,
     false,
     {"IMAGE"},
     cli::kDeviceNotOpened,
     "device-not-opened",
     {1}},
    {"MissingFile",
     {fake::Printer{}},
     false,
     false,
     {"MISSING"},
     cli::kFileNotOpened,
     "file-not-opened",
     {1}},
    {"EmptyFile", {fake::Printer{}}, false, false, {"EMPTY"}, cli::kEmptyFile, "empty-file", {0}},
    {"NamedPipe",
     {fake::Printer{}},
     false,
     false,
     {"FIFO"},
     cli::kFileNotOpened,
     "file-not-opened",
     {1}},
};

class DryRunTest : public ::testing::TestWithParam<DryRunCase> {};

TEST_P(DryRunTest, ResolvesWhatASendWouldAndWritesNothing) {
  const DryRunCase& c = GetParam();
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "plain");
    Scene scene(c.printers, c.removeNode);
    const std::vector<Attached*>& printers = scene.printers;
    std::vector<std::string> arguments = {"--dry-run"};
    if (json) arguments.emplace_back("--json");
    for (const std::string& argument : scene.Placed(c.arguments)) arguments.push_back(argument);
    platform::linux_os::LinuxPlatform os{platform::linux_os::Roots{}};
    std::optional<transfer::DeviceLock> other;
    if (c.lockHeld) other.emplace(os, L"/dev/usb/lp0");

    const ToolRun run = scene.bed.RunTool(arguments, ErrorStream::kPipe);

    EXPECT_EQ(run.status, c.status) << run.err;
    for (std::size_t i = 0; i < printers.size(); ++i) {
      EXPECT_TRUE(printers[i]->received.empty()) << i << ": " << printers[i]->received.size();
      EXPECT_TRUE(printers[i]->writeLengths.empty()) << i;
      EXPECT_EQ(printers[i]->opens, c.opens.at(i)) << i;
    }
    // Released: another instance takes the printer's lock now.
    if (!c.lockHeld && !printers.empty()) {
      EXPECT_TRUE(transfer::DeviceLock(os, L"/dev/usb/lp0").Held());
    }
    EXPECT_FALSE(Contains(run.out + run.err, Said(transfer::kMsgSent)));
    if (json) {
      const std::string total = c.word == "dry-run" ? "200000" : "r['total']";
      EXPECT_TRUE(PythonAgrees(run.out, kResults,
                               "len(results) >= 1 and all(r['outcome'] == '" + c.word +
                                   "' and r['sent'] == 0 and r['total'] == " + total +
                                   " for r in results)"))
          << run.out;
    } else if (c.word == "dry-run") {
      const std::string to = c.arguments.front() == "--port"
                                 ? SaidFormat("%s（%s）", "USB001", "/dev/usb/lp1")
                                 : SaidFormat("%s（%s）", "USB000", "/dev/usb/lp0");
      EXPECT_TRUE(
          Contains(run.out, SaidFormat("试运行：会把 %s（%llu 字节）发送到 %s；什么也没有发送",
                                       scene.image.c_str(), 200000ULL, to.c_str())))
          << run.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, DryRunTest, ::testing::ValuesIn(kDryRuns),
                         test_support::ByName());

// ---- The language: the locale's, whatever the test runs in; the same status and bytes. ----

struct LocaleCase {
  std::string name;
  std::string lang;      // LANG
  std::string language;  // LANGUAGE
  std::string lcAll;     // LC_ALL
  std::string spoken;    // zh_CN or a catalogue's language
  // The program installed without its catalogues (a system's path-exclude of share/locale).
  bool withoutCatalogues = false;
};
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

const LocaleCase kLocales[] = {
    {"ChineseLocale", "zh_CN.UTF-8", "", "", "zh_CN"},
    {"AmericanEnglish", "en_US.UTF-8", "", "", "en"},
    {"CUtf8", "C.UTF-8", "", "", "en"},
    {"PlainC", "C", "", "", "en"},
    {"ChineseFirstInLanguage", "en_US.UTF-8", "zh_CN:en", "", "zh_CN"},
    // Chinese for every Chinese locale until it has a catalogue of its own, generated or not.
    {"HongKongNeverGenerated", "zh_HK.UTF-8", "", "", "zh_CN"},
    {"LcAllOverLang", "zh_CN.UTF-8", "", "C.UTF-8", "en"},
    // English is compiled in; Chinese is the texts' own.
    {"CUtf8WithoutCatalogues", "C.UTF-8", "", "", "en", true},
    {"AmericanWithoutCatalogues", "en_US.UTF-8", "", "", "en", true},
    {"EnglishFirstWithoutCatalogues", "zh_CN.UTF-8", "en:zh_CN", "", "en", true},
    {"ChineseWithoutCatalogues", "zh_CN.UTF-8", "", "", "zh_CN", true},
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, EachOutcomeInTheLocalesLanguageWithTheSameStatusAndBytes) {
  const LocaleCase& c = GetParam();
  RunOptions options;
  options.environment = {
      {"LANG", c.lang}, {"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", ""}};
  const auto said = [&c](const wchar_t* message) {
    return spoken::SaidIn(c.spoken, platform::linux_os::Utf8FromWide(message));
  };
  Folder folder;
  const std::string image = folder.Image(3 * kChunk + 5);
  // The program alone in PREFIX/bin, where PREFIX/share/locale is not.
  const std::string alone = folder.Path() + "/bin/" + std::string(terminal::kProgram);
  if (c.withoutCatalogues) {
    std::filesystem::create_directory(folder.Path() + "/bin");
    std::filesystem::copy_file(TAVI_LINUX_EXE, alone);
  }
  const auto runTool = [&](Bed& bed, std::vector<std::string> arguments) {
    if (!c.withoutCatalogues) return bed.RunTool(arguments, ErrorStream::kPipe, options);
    arguments.insert(arguments.begin(), alone);
    return bed.RunProgram(arguments, ErrorStream::kPipe, options);
  };
  {
    Bed bed;
    Attached& printer = bed.Add(fake::Printer{});
    const ToolRun run = runTool(bed, {image});
    EXPECT_EQ(run.status, cli::kSent) << run.err;
    EXPECT_EQ(run.out, said(transfer::kMsgSent) + "\n");
    EXPECT_TRUE(printer.received == ReadAll(image)) << printer.received.size() << " bytes";
    EXPECT_EQ(printer.writeLengths, Chunks(3 * kChunk + 5));
  }
  {
    Bed bed;
    const ToolRun run = runTool(bed, {image});
    EXPECT_EQ(run.status, cli::kNoPrinter) << run.err;
    EXPECT_EQ(run.err, said(transfer::kMsgNoDevice) + "\n");
  }
  {
    Bed bed;
    Attached& printer = bed.Add(fake::Printer{});
    const ToolRun run = runTool(bed, {"--force", image});
    EXPECT_EQ(run.status, cli::kUsage) << run.err;
    std::string unknown = spoken::SaidIn(c.spoken, "未知选项：%s");
    unknown.replace(unknown.find("%s"), 2, "--force");
    EXPECT_TRUE(Contains(run.err, "tavi_marlo: " + unknown + "\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, spoken::SaidIn(c.spoken, "用法："))) << run.err;
    EXPECT_EQ(printer.opens, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, LocaleTest, ::testing::ValuesIn(kLocales),
                         test_support::ByName());

// A user outside the group of the printer's node: the reason, and the remedy.
TEST(RefusedTest, AccessDeniedGivesTheReasonAndTheRemedy) {
  // The program runs as another user, who must read the image.
  Folder folder(Access::kAnyone);
  const std::string image = folder.Image(1000);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});
  bed.RunAsOtherUser();

  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kDeviceNotOpened) << run.err;
  const std::string reason = Said(transfer::kMsgDeviceNotOpened) +
                             "\ntavi_marlo: /dev/usb/lp0: " + SystemSays(EACCES) + "\n";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason);
  // Both ways in: the seat's, through the package's udev rule, and the group's.
  const std::string remedy = run.err.substr(std::min(reason.size(), run.err.size()));
  EXPECT_TRUE(Contains(remedy, "tavi-marlo")) << remedy;
  EXPECT_TRUE(Contains(remedy, spoken::Chinese() ? "拔下再插上" : "plug it in again")) << remedy;
  EXPECT_TRUE(Contains(remedy, "sudo usermod -aG lp")) << remedy;
  EXPECT_EQ(std::count(remedy.begin(), remedy.end(), '\n'), 1) << remedy;
  EXPECT_EQ(printer.received, "");
}

// ---- Ctrl-C and SIGTERM: said at once, the chunk in flight completes, nothing after it. ----

// The part of the stop notice that says what happens, in the test's language.
const std::string kNotice =
    spoken::Chinese() ? "发完当前的一块后停止" : "once the chunk in flight is done";

struct StopCase {
  std::string name;
  int signal;
  // 0: a fast printer, signalled after its third write; otherwise one whose writes wait in the
  // kernel, taking a chunk in this long, signalled during a write.
  unsigned writeMilliseconds;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopTest : public ::testing::TestWithParam<StopCase> {};

// Whether `signal` still waits to be taken by a thread of `pid` (the process's or a thread's
// pending set), as /proc tells it.
bool SignalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
    }
  }
  return false;
}

TEST_P(StopTest, StopsAfterTheChunkInFlightAndReportsFailure) {
  const StopCase& c = GetParam();
  constexpr std::size_t kBytes = std::size_t{2} << 20;
  Folder folder;
  const std::string image = folder.Image(kBytes);
  Bed bed;
  fake::Printer wanted;
  wanted.writeMilliseconds = c.writeMilliseconds;
  wanted.kernelNode = c.writeMilliseconds != 0;
  Attached& printer = bed.Add(wanted);

  // At the slow printer the signal comes once two chunks were taken, the program's write waiting
  // in the kernel; the printer then takes nothing until the notice is on standard error, which
  // must therefore come while the chunk is still being written.
  enum class Step { kSending, kSignalled, kTold, kGaveUp } step = Step::kSending;
  std::chrono::steady_clock::time_point signalledAt;
  // Outside the branch below: the handler that reads it runs during the program's run.
  bool signalled = false;
  RunOptions options;
  if (c.writeMilliseconds == 0) {
    // Once, from the third write on: the bed may see the next write begin before it is told of
    // the last one's end.
    options.onWrite = [&c, &signalled](const Attached& p, pid_t child) {
      if (signalled || p.writeLengths.size() < 3) return;
      signalled = true;
      kill(child, c.signal);
      // The next writes wait until the program has taken the signal: however late a loaded
      // machine schedules its watching thread, it is then held to the chunk in flight.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (SignalPending(child, c.signal) && std::chrono::steady_clock::now() < until) {
        usleep(1000);
      }
    };
  } else {
    options.whileRunning = [&](const std::string& err, pid_t child) {
      if (step == Step::kSending && printer.received.size() >= 2U * kChunk) {
        printer.takesNothing = true;
        kill(child, c.signal);
        signalledAt = std::chrono::steady_clock::now();
        step = Step::kSignalled;
      } else if (step == Step::kSignalled && Contains(err, kNotice)) {
        printer.takesNothing = false;
        step = Step::kTold;
      } else if (step == Step::kSignalled &&
                 std::chrono::steady_clock::now() - signalledAt > std::chrono::seconds(3)) {
        kill(child, SIGKILL);  // never told while the write waited
        step = Step::kGaveUp;
      }
    };
  }
  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe, options);

  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  EXPECT_TRUE(Contains(run.err, kNotice)) << run.err;
  EXPECT_TRUE(Contains(run.err, Said(transfer::kMsgStopped))) << run.err;
  EXPECT_FALSE(Contains(run.out + run.err, Said(transfer::kMsgSent)));
  EXPECT_TRUE(Contains(run.err, SaidFormat("已发送 %llu / %llu 字节",
                                           static_cast<unsigned long long>(printer.received.size()),
                                           static_cast<unsigned long long>(kBytes))))
      << run.err;
  // What arrived is whole chunks, the start of the image; far from all of it.
  const std::string sent = ReadAll(image);
  EXPECT_EQ(printer.received.size() % kChunk, 0U);
  EXPECT_EQ(printer.received, sent.substr(0, printer.received.size()));
  EXPECT_GE(printer.received.size(), 3U * kChunk);
  EXPECT_LE(printer.received.size(), 5U * kChunk);
  if (c.writeMilliseconds != 0) {
    EXPECT_EQ(step, Step::kTold);
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, StopTest,
                         ::testing::Values(StopCase{"Sigint", SIGINT, 0},
                                           StopCase{"Sigterm", SIGTERM, 0},
                                           StopCase{"SigintSlowPrinter", SIGINT, 200},
                                           StopCase{"SigtermSlowPrinter", SIGTERM, 200}),
                         test_support::ByName());

// A printer that takes nothing: the first signal is told while the write goes on waiting; the
// second, of either kind, ends the program there.
class StuckPrinterTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(StuckPrinterTest, FirstSignalIsToldAtOnceTheSecondEndsTheProgram) {
  // Named, not bound: a lambda may not take a structured binding before C++20.
  const int first = GetParam().first;
  const int second = GetParam().second;
  Folder folder;
  const std::string image = folder.Image(200000);
  Bed bed;
  fake::Printer stuck;
  stuck.kernelNode = true;
  stuck.takesNothing = true;
  Attached& printer = bed.Add(stuck);

  enum class Step { kWaiting, kFirstSent, kSecondSent, kGaveUp } step = Step::kWaiting;
  std::chrono::steady_clock::time_point firstAt;
  RunOptions options;
  options.whileRunning = [&](const std::string& err, pid_t child) {
    if (step == Step::kWaiting && printer.waiting > 0) {
      kill(child, first);
      firstAt = std::chrono::steady_clock::now();
      step = Step::kFirstSent;
    } else if (step == Step::kFirstSent && Contains(err, kNotice)) {
      kill(child, second);
      step = Step::kSecondSent;
    } else if (step == Step::kFirstSent &&
               std::chrono::steady_clock::now() - firstAt > std::chrono::seconds(3)) {
      kill(child, SIGKILL);  // never told
      step = Step::kGaveUp;
    }
  };
  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe, options);

  EXPECT_EQ(step, Step::kSecondSent) << run.err;
  EXPECT_EQ(run.signal, second) << run.err;
  EXPECT_EQ(run.status, -1);
  EXPECT_FALSE(Contains(run.err, Said(transfer::kMsgStopped))) << run.err;
  EXPECT_EQ(printer.received, "");
}

INSTANTIATE_TEST_SUITE_P(Umockdev, StuckPrinterTest,
                         ::testing::Values(std::make_pair(SIGINT, SIGINT),
                                           std::make_pair(SIGTERM, SIGINT)),
                         [](const auto& test) {
                           return test.param.first == SIGINT ? "SigintSigint" : "SigtermSigint";
                         });

// ---- Standard output that cannot be written: never the program's end, never its outcome. ----

struct OutputCase {
  std::string name;
  std::vector<std::string> arguments;  // "IMAGE" stands for a 200000-byte image
  OutputStream output;
  int status;
  std::string errPart;  // what standard error must hold
};
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

const std::vector<OutputCase> kOutputs = {
    {"UpgradeIntoClosedPipe", {"IMAGE"}, OutputStream::kClosedPipe, cli::kSent, ""},
    {"ListIntoClosedPipe", {"--list"}, OutputStream::kClosedPipe, cli::kInternalError, ""},
    {"VersionIntoClosedPipe", {"--version"}, OutputStream::kClosedPipe, cli::kInternalError, ""},
    {"UpgradeOntoFullDevice",
     {"IMAGE"},
     OutputStream::kFull,
     cli::kSent,
     SaidFormat("标准输出无法写入：%s", SystemSays(ENOSPC).c_str())},
    {"VersionOntoFullDevice",
     {"--version"},
     OutputStream::kFull,
     cli::kInternalError,
     SaidFormat("标准输出无法写入：%s", SystemSays(ENOSPC).c_str())},
};

class OutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, StatusTellsTheOutcomeNotTheOutput) {
  const OutputCase& c = GetParam();
  Folder folder;
  const std::string image = folder.Image(200000);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});
  std::vector<std::string> arguments = c.arguments;
  std::replace(arguments.begin(), arguments.end(), std::string("IMAGE"), image);
  RunOptions options;
  options.output = c.output;

  const ToolRun run = bed.RunTool(arguments, ErrorStream::kPipe, options);

  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(Contains(run.err, c.errPart)) << run.err;
  if (c.arguments.front() == "IMAGE") {
    EXPECT_TRUE(printer.received == ReadAll(image)) << printer.received.size() << " bytes arrived";
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, OutputTest, ::testing::ValuesIn(kOutputs),
                         test_support::ByName());

// ---- Firmware paths: as long as the system takes, and its reason when it does not. ----

struct PathCase {
  std::string name;
  std::size_t length;   // of the whole path, in bytes
  std::size_t longest;  // of a folder's or the file's name
  bool allowed;
};
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LongPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LongPathTest, SentWholeOrRefusedWithTheSystemsReason) {
  const PathCase& c = GetParam();
  Folder folder;
  const std::string image = folder.Deep(c.length, c.longest, c.allowed ? 200000 : 0);
  ASSERT_EQ(image.size(), c.length);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});

  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe);

  if (c.allowed) {
    EXPECT_EQ(run.status, cli::kSent) << run.err;
    EXPECT_EQ(printer.received.size(), 200000U);
    EXPECT_TRUE(printer.received == ReadAll(image));
    return;
  }
  EXPECT_EQ(run.status, cli::kFileNotOpened) << run.err;
  EXPECT_TRUE(Contains(run.err, Said(transfer::kMsgFileNotOpened))) << run.err;
  EXPECT_TRUE(Contains(run.err, SystemSays(ENAMETOOLONG))) << run.err;
  EXPECT_EQ(printer.received, "");
}

INSTANTIATE_TEST_SUITE_P(Umockdev, LongPathTest,
                         ::testing::Values(PathCase{"Of300Bytes", 300, 200, true},
                                           PathCase{"Of1000Bytes", 1000, 255, true},
                                           PathCase{"NameOf256Bytes", 300, 256, false},
                                           PathCase{"Of4100Bytes", 4100, 255, false}),
                         test_support::ByName());

// ---- Two users, one printer: the second finds it taken and sends nothing. ----

TEST(TwoUsersTest, TheOtherUserFindsThePrinterTakenAndSendsNothing) {
  // The second program runs as another user, who must read its image.
  Folder folder(Access::kAnyone);
  const std::string image = folder.Image(8 * kChunk);
  const std::string otherImage = folder.Image(100000);
  Bed bed;
  fake::Printer slow;
  slow.writeMilliseconds = 150;
  Attached& printer = bed.Add(slow);

  // The other user's program runs while the first is between its second and third chunks.
  bool tried = false;
  ToolRun other;
  RunOptions options;
  options.onWrite = [&](const Attached& p, pid_t) {
    if (tried || p.writeLengths.size() < 2) return;
    tried = true;
    bed.RunAsOtherUser();
    chmod(bed.Node(0).c_str(), 0666);  // the node is no obstacle: only the lock is
    other = bed.RunTool({otherImage}, ErrorStream::kPipe);
  };
  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe, options);

  ASSERT_TRUE(tried);
  EXPECT_EQ(other.status, cli::kDeviceNotOpened) << other.err;
  EXPECT_TRUE(Contains(other.err, Said(transfer::kMsgDeviceNotOpened))) << other.err;
  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_TRUE(printer.received == ReadAll(image)) << printer.received.size() << " bytes arrived";
  EXPECT_EQ(printer.writeLengths, Chunks(8 * kChunk));
}

// ---- The progress line: on a terminal only, at most ten redraws a second, then a newline. ----

TEST(ProgressTest, DrawnOnATerminalAndFinishedWithANewline) {
  Folder folder;
  const std::string image = folder.Image(std::size_t{4} << 20);
  Bed bed;
  Attached& printer = bed.Add(fake::Printer{});
  const auto start = std::chrono::steady_clock::now();

  const ToolRun run = bed.RunTool({image}, ErrorStream::kTerminal);

  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_EQ(printer.received.size(), 4U * 1024 * 1024);
  // A redraw starts with \r; the terminal's own \r before each \n is not one.
  long redraws = 0;
  for (std::size_t at = 0; (at = run.err.find('\r', at)) != std::string::npos; ++at) {
    if (at + 1 < run.err.size() && run.err[at + 1] != '\n') ++redraws;
  }
  EXPECT_GE(redraws, 1);
  EXPECT_LE(redraws, 2 + static_cast<long>(took.count() * 10)) << run.err;
  // The last redraw shows it all, and the line is ended (the terminal turns \n into \r\n).
  const std::string last = run.err.substr(run.err.rfind('\r', run.err.size() - 3));
  EXPECT_TRUE(Contains(last, "4.0 MiB / 4.0 MiB")) << last;
  EXPECT_TRUE(Contains(last, "100%")) << last;
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(run.out, Said(transfer::kMsgSent) + "\n");
}

// On a narrow terminal every redraw fits in one column less than its width; escapes only where
// TERM says the terminal understands them.
struct TerminalCase {
  std::string name;
  std::string term;
  bool escapes;
};
void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

// Columns on a terminal: the line's wide characters (three bytes or more in UTF-8) take two.
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) columns += byte >= 0xE0 ? 2 : 1;
  }
  return columns;
}

class NarrowTerminalTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(NarrowTerminalTest, EveryRedrawFitsAndEscapesOnlyWhereUnderstood) {
  const TerminalCase& c = GetParam();
  Folder folder;
  const std::string image = folder.Image(12 * kChunk);
  Bed bed;
  fake::Printer slow;
  slow.writeMilliseconds = 40;  // long enough for several redraws
  Attached& printer = bed.Add(slow);
  RunOptions options;
  options.terminalColumns = 30;
  options.environment = {{"TERM", c.term}};

  const ToolRun run = bed.RunTool({image}, ErrorStream::kTerminal, options);

  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_EQ(printer.received.size(), 12U * kChunk);
  EXPECT_EQ(Contains(run.err, "\033[K"), c.escapes) << run.err;
  if (!c.escapes) {
    EXPECT_FALSE(Contains(run.err, "\033")) << run.err;
  }
  // Each redraw runs from a \r to the next \r or the end of the line.
  int redraws = 0;
  for (std::size_t at = run.err.find('\r'); at != std::string::npos;) {
    const std::size_t next = run.err.find_first_of("\r\n", at + 1);
    std::string line = run.err.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    for (std::size_t clear; (clear = line.find("\033[K")) != std::string::npos;) {
      line.erase(clear, 3);
    }
    if (!line.empty()) ++redraws;
    EXPECT_LE(Columns(line), 29U) << line;
    at = next == std::string::npos ? next : run.err.find('\r', next);
  }
  EXPECT_GE(redraws, 2) << run.err;
  EXPECT_TRUE(Contains(run.err, "768.0 KiB / 768.0 KiB  100%")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Umockdev, NarrowTerminalTest,
                         ::testing::Values(TerminalCase{"Xterm", "xterm", true},
                                           TerminalCase{"Dumb", "dumb", false}),
                         test_support::ByName());

// ---- --verbose, --list, --version, --help. ----

TEST(InformationTest, VerboseNamesTheDevicePath) {
  Folder folder;
  Bed bed;
  bed.Add(fake::Printer{});
  const ToolRun run = bed.RunTool({"--verbose", folder.Image(10)}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, cli::kSent);
  EXPECT_EQ(run.err, "/dev/usb/lp0\n");
}

TEST(InformationTest, ListShowsEveryPrinterAndMarksTheOne) {
  Bed bed;
  bed.Add(Other(0, "04b8", "0005"));
  bed.Add(fake::Ours(1));
  const ToolRun run = bed.RunTool({"--list"}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "USB000  04B8:0005  /dev/usb/lp0  USB\\VID_04B8&PID_0005\\OTHER0  " +
                         Said("其他打印机") +
                         "\nUSB001  0525:A4A8  /dev/usb/lp1  USB\\VID_0525&PID_A4A8\\SIM0001  " +
                         Said("本工具升级的打印机") + "\n");
}

TEST(InformationTest, VersionHelpAndEmptyList) {
  Bed bed;
  const ToolRun version = bed.RunTool({"--version"}, ErrorStream::kPipe);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tavi_marlo 1.0.0.1\n");
  const ToolRun help = bed.RunTool({"--help"}, ErrorStream::kPipe);
  EXPECT_EQ(help.status, 0);
  for (const cli::StatusRow& row : cli::kStatusTable) {
    EXPECT_TRUE(Contains(help.out, "  " + std::to_string(row.status) + "  " +
                                       Said(cli::MeaningOf(row, terminal::kSystem))));
  }
  const ToolRun list = bed.RunTool({"--list"}, ErrorStream::kPipe);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, Said("未找到 USB 打印机（内核的 usblp 驱动没有打印机节点）") + "\n");
}

}  // namespace
