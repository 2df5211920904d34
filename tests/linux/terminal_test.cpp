// The Linux program end to end against printers faked with umockdev: what reaches the printer,
// the message and exit status of every outcome, the progress line, Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux/exit_status.h"
#include "platform/linux/utf8.h"
#include "tests/linux/printer_bed.h"
#include "tests/unit/test_support.h"
#include "transfer/messages.h"

namespace {

using printer_bed::Bed;
using printer_bed::ErrorStream;
using printer_bed::FakePrinter;
using printer_bed::ToolRun;

constexpr int kChunk = 65536;

std::string Text(const wchar_t* message) { return platform::linux_os::Utf8FromWide(message); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/tavi-images-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // An image whose chunks all differ.
  std::string Image(std::size_t bytes) {
    std::string path = path_ + "/fw-" + std::to_string(bytes) + ".acl";
    const std::vector<BYTE> content = test_support::Bytes(bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(bytes));
    return path;
  }
  std::string Missing() const { return path_ + "/missing.acl"; }

 private:
  std::string path_;
};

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
  FakePrinter& printer = bed.Add(FakePrinter{});

  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, terminal::kSent) << run.err;
  EXPECT_EQ(run.out, Text(transfer::kMsgSent) + "\n");
  EXPECT_EQ(run.err, "");  // not a terminal: no progress line
  EXPECT_TRUE(printer.received == ReadAll(image)) << printer.received.size() << " bytes arrived";
  EXPECT_EQ(printer.writeLengths, Chunks(bytes));
  EXPECT_EQ(printer.opens, 1);
}

INSTANTIATE_TEST_SUITE_P(Umockdev, ImageTest,
                         ::testing::Values(0, 1, 65536, 65537, 3 * 1024 * 1024 + 123),
                         [](const auto& test) { return std::to_string(test.param) + "Bytes"; });

// ---- Every outcome: its message, its status, and what the printer saw. ----

struct Outcome {
  std::string name;
  std::vector<FakePrinter> printers;
  bool removeNode;  // printer 0's device node is gone
  // The arguments; "IMAGE" stands for a 200000-byte image, "MISSING" for a file that is not there.
  std::vector<std::string> arguments;
  int status;
  std::string errLine;  // a line the standard error must hold
  int opens;            // times the program went for printer 0's node, when there is one
};

FakePrinter Other(unsigned number, const char* vendor, const char* product) {
  FakePrinter printer;
  printer.number = number;
  printer.vendor = vendor;
  printer.product = product;
  printer.serial = "OTHER" + std::to_string(number);
  return printer;
}
FakePrinter ShortAt(int index, int takes, int failFrom, int error) {
  FakePrinter printer;
  printer.shortWriteAt = index;
  printer.shortTakes = takes;
  printer.failFrom = failFrom;
  printer.failErrno = error;
  return printer;
}
FakePrinter FailFrom(int index, int error) {
  FakePrinter printer;
  printer.failFrom = index;
  printer.failErrno = error;
  return printer;
}

const std::vector<Outcome> kOutcomes = {
    {"NoPrinter", {}, false, {"IMAGE"}, terminal::kNoPrinter, Text(transfer::kMsgNoDevice), 0},
    {"OtherVendorOnly",
     {Other(0, "04b8", "a4a8")},
     false,
     {"IMAGE"},
     terminal::kNoPrinter,
     Text(transfer::kMsgNoDevice),
     0},
    {"OtherProductBeside",
     {Other(0, "0525", "a4a9"), Other(1, "0525", "a4a8")},
     false,
     {"IMAGE"},
     terminal::kSent,
     "",
     0},
    // A short write is what usblp gives when the printer goes away during a chunk; the failure
    // that follows ends the send.
    {"ShortWriteThenGone",
     {ShortAt(1, 1000, 2, ENODEV)},
     false,
     {"IMAGE"},
     terminal::kSendFailed,
     Text(transfer::kMsgSendFailed),
     1},
    {"UnpluggedMidImage",
     {FailFrom(1, ENODEV)},
     false,
     {"IMAGE"},
     terminal::kSendFailed,
     Text(transfer::kMsgSendFailed),
     1},
    {"IoErrorThenGone",
     {FailFrom(2, EIO)},
     false,
     {"IMAGE"},
     terminal::kSendFailed,
     Text(transfer::kMsgSendFailed),
     1},
    {"MissingFileAfterDeviceOpened",
     {FakePrinter{}},
     false,
     {"MISSING"},
     terminal::kFileNotOpened,
     "No such file or directory",
     1},
    {"DeviceNodeGone",
     {FakePrinter{}},
     true,
     {"IMAGE"},
     terminal::kDeviceNotOpened,
     Text(transfer::kMsgDeviceNotOpened),
     1},
    {"NoFileArgumentNoDisplay", {FakePrinter{}}, false, {}, terminal::kUsage, "用法", 0},
    {"EmptyFileArgument",
     {FakePrinter{}},
     false,
     {""},
     terminal::kNoFile,
     Text(transfer::kMsgNoFile),
     0},
    {"UnknownOption", {FakePrinter{}}, false, {"--force", "IMAGE"}, terminal::kUsage, "用法", 0},
    {"SecondFile", {FakePrinter{}}, false, {"IMAGE", "IMAGE"}, terminal::kUsage, "用法", 0},
    {"ListBesideFile", {FakePrinter{}}, false, {"--list", "IMAGE"}, terminal::kUsage, "用法", 0},
};
void PrintTo(const Outcome& c, std::ostream* out) { *out << c.name; }

class OutcomeTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(OutcomeTest, TellsItsMessageAndExitsWithItsStatus) {
  const Outcome& c = GetParam();
  Folder folder;
  const std::string image = folder.Image(200000);
  Bed bed;
  std::vector<FakePrinter*> printers;
  for (const FakePrinter& printer : c.printers) printers.push_back(&bed.Add(printer));
  if (c.removeNode) bed.RemoveNode(0);
  std::vector<std::string> arguments = c.arguments;
  for (std::string& argument : arguments) {
    if (argument == "IMAGE") argument = image;
    if (argument == "MISSING") argument = folder.Missing();
  }

  const ToolRun run = bed.RunTool(arguments, ErrorStream::kPipe);

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(Contains(run.err, c.errLine)) << run.err;
  if (c.status == terminal::kSent) {
    EXPECT_EQ(run.out, Text(transfer::kMsgSent) + "\n");
    EXPECT_EQ(printers.at(0)->received, "");  // the other product's printer gets nothing
    EXPECT_EQ(printers.at(1)->received, ReadAll(image));
    return;
  }
  EXPECT_FALSE(Contains(run.out + run.err, Text(transfer::kMsgSent)));
  if (!printers.empty()) {
    EXPECT_EQ(printers[0]->opens, c.opens);
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, OutcomeTest, ::testing::ValuesIn(kOutcomes),
                         test_support::ByName());

// A user outside the group of the printer's node: the reason, and the remedy.
TEST(RefusedTest, AccessDeniedGivesTheReasonAndTheRemedy) {
  Folder folder;
  const std::string image = folder.Image(1000);
  chmod(image.substr(0, image.rfind('/')).c_str(), 0755);
  chmod(image.c_str(), 0644);
  Bed bed;
  FakePrinter& printer = bed.Add(FakePrinter{});
  bed.RunAsOtherUser();

  const ToolRun run = bed.RunTool({image}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, terminal::kDeviceNotOpened) << run.err;
  const std::string reason =
      Text(transfer::kMsgDeviceNotOpened) + "\ntavi_marlo: /dev/usb/lp0: Permission denied\n";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason);
  // Both ways in: the seat's, through the package's udev rule, and the group's.
  const std::string remedy = run.err.substr(std::min(reason.size(), run.err.size()));
  EXPECT_TRUE(Contains(remedy, "tavi-marlo")) << remedy;
  EXPECT_TRUE(Contains(remedy, "拔下再插上")) << remedy;
  EXPECT_TRUE(Contains(remedy, "sudo usermod -aG lp")) << remedy;
  EXPECT_EQ(std::count(remedy.begin(), remedy.end(), '\n'), 1) << remedy;
  EXPECT_EQ(printer.received, "");
}

// ---- Ctrl-C: the chunk in flight completes, nothing after it, never "sent". ----

class StopTest : public ::testing::TestWithParam<int> {};

TEST_P(StopTest, StopsAfterTheChunkInFlightAndReportsFailure) {
  Folder folder;
  const std::string image = folder.Image(std::size_t{2} << 20);
  Bed bed;
  FakePrinter& printer = bed.Add(FakePrinter{});
  const int signal = GetParam();

  const ToolRun run =
      bed.RunTool({image}, ErrorStream::kPipe, [signal](const FakePrinter& p, pid_t child) {
        if (p.writeLengths.size() == 3) kill(child, signal);
      });

  EXPECT_EQ(run.status, terminal::kSendFailed) << run.err;
  EXPECT_TRUE(Contains(run.err, "发完当前的一块后停止")) << run.err;
  EXPECT_TRUE(Contains(run.err, Text(transfer::kMsgStopped))) << run.err;
  EXPECT_FALSE(Contains(run.out + run.err, Text(transfer::kMsgSent)));
  EXPECT_TRUE(Contains(run.err, "已发送 " + std::to_string(printer.received.size()) + " / " +
                                    std::to_string(std::size_t{2} << 20) + " 字节"))
      << run.err;
  // What arrived is whole chunks, the start of the image; far from all of it.
  const std::string sent = ReadAll(image);
  EXPECT_GE(printer.received.size(), 3U * kChunk);
  EXPECT_LE(printer.received.size(), 5U * kChunk);
  EXPECT_EQ(printer.received.size() % kChunk, 0U);
  EXPECT_EQ(printer.received, sent.substr(0, printer.received.size()));
}

INSTANTIATE_TEST_SUITE_P(Umockdev, StopTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& test) {
                           return test.param == SIGINT ? "Sigint" : "Sigterm";
                         });

// ---- The progress line: on a terminal only, at most ten redraws a second, then a newline. ----

TEST(ProgressTest, DrawnOnATerminalAndFinishedWithANewline) {
  Folder folder;
  const std::string image = folder.Image(std::size_t{4} << 20);
  Bed bed;
  FakePrinter& printer = bed.Add(FakePrinter{});
  const auto start = std::chrono::steady_clock::now();

  const ToolRun run = bed.RunTool({image}, ErrorStream::kTerminal);

  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, terminal::kSent) << run.err;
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
  EXPECT_EQ(run.out, Text(transfer::kMsgSent) + "\n");
}

// ---- --verbose, --list, --version, --help. ----

TEST(InformationTest, VerboseNamesTheDevicePath) {
  Folder folder;
  Bed bed;
  bed.Add(FakePrinter{});
  const ToolRun run = bed.RunTool({"--verbose", folder.Image(10)}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, terminal::kSent);
  EXPECT_EQ(run.err, "/dev/usb/lp0\n");
}

TEST(InformationTest, ListShowsEveryPrinterAndMarksTheOne) {
  Bed bed;
  bed.Add(Other(0, "04b8", "0005"));
  FakePrinter ours;
  ours.number = 1;
  bed.Add(ours);
  const ToolRun run = bed.RunTool({"--list"}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.out,
      "USB000  04B8:0005  /dev/usb/lp0  USB\\VID_04B8&PID_0005\\OTHER0  其他打印机\n"
      "USB001  0525:A4A8  /dev/usb/lp1  USB\\VID_0525&PID_A4A8\\SIM0001  本工具升级的打印机\n");
}

TEST(InformationTest, VersionHelpAndEmptyList) {
  Bed bed;
  const ToolRun version = bed.RunTool({"--version"}, ErrorStream::kPipe);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tavi_marlo 1.0.0.1\n");
  const ToolRun help = bed.RunTool({"--help"}, ErrorStream::kPipe);
  EXPECT_EQ(help.status, 0);
  for (const terminal::StatusRow& row : terminal::kStatusTable) {
    EXPECT_TRUE(Contains(help.out, "  " + std::to_string(row.status) + "  " + row.meaning));
  }
  const ToolRun list = bed.RunTool({"--list"}, ErrorStream::kPipe);
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(Contains(list.out, "未找到 USB 打印机")) << list.out;
}

}  // namespace
