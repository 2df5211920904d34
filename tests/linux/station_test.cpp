// The station end to end against printers faked with umockdev, plugged in and out while it runs:
// each plug of a printer gets the file once, one result line each, the summary and the status;
// a file refused before any printer is served; a file changed while it runs; Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "tests/linux/bed_support.h"
#include "tests/linux/printer_bed.h"
#include "transfer/messages.h"

namespace {

using printer_bed::Attached;
using printer_bed::Bed;
using printer_bed::Contains;
using printer_bed::Count;
using printer_bed::ErrorStream;
using printer_bed::Image;
using printer_bed::Lines;
using printer_bed::PythonAgrees;
using printer_bed::RunOptions;
using printer_bed::Text;
using printer_bed::ToolRun;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kImageBytes = 5 * kChunk + 321;
// Longer than the station's interval between listings of the printers.
constexpr std::chrono::milliseconds kPastARescan{2600};

fake::Printer Ours(unsigned number) {
  return fake::Ours(number, "SIM000" + std::to_string(number));
}

bool Whole(const Attached& printer, const Image& image) {
  return printer.received.size() == image.Bytes().size();
}

// What the station says when it starts waiting, and again whenever it is idle.
bool Waiting(const std::string& err, std::size_t times) {
  return Count(err, "等待本工具的打印机") >= times;
}

// A run's story: each step waits for its condition, then acts once.
struct Step {
  std::function<bool(const std::string& err)> when;
  std::function<void(pid_t child)> act;
};

RunOptions Story(std::vector<Step>& steps, std::size_t& done) {
  RunOptions options;
  options.whileRunning = [&steps, &done](const std::string& err, pid_t child) {
    if (done < steps.size() && steps[done].when(err)) steps[done++].act(child);
  };
  return options;
}

std::function<bool(const std::string&)> After(std::chrono::milliseconds wait) {
  auto since = std::make_shared<Clock::time_point>();
  auto started = std::make_shared<bool>(false);
  return [since, started, wait](const std::string&) {
    if (!*started) {
      *started = true;
      *since = Clock::now();
    }
    return Clock::now() - *since >= wait;
  };
}

// The result line of a printer: the time, its port, its node, the bytes sent, the message.
bool ResultLine(const std::string& line, const std::string& port, const std::string& node,
                std::size_t sent, std::size_t total, const std::string& message) {
  static const std::regex time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d  )");
  // The bed's printers' serial numbers end in their port's number.
  const std::string serial = "序列号 SIM000" + port.substr(port.size() - 1) + "  ";
  return std::regex_search(line, time) &&
         Contains(line, "  " + port + "  " + node + "  " + serial) &&
         Contains(line, std::to_string(sent) + " / " + std::to_string(total) + " 字节") &&
         Contains(line, message);
}

std::size_t CountMatching(const std::vector<std::string>& lines,
                          const std::function<bool(const std::string&)>& match) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += match(line) ? 1 : 0;
  return count;
}

// Python's json module reads standard output line by line, each line one object: the `check`s
// are over `objects`, the list of them.
constexpr char kObjects[] = "objects = [json.loads(line) for line in open(sys.argv[1], 'rb')]";

// ---- Printers plugged in while it runs. ----

// Three printers one after another, then two at once, one of them failing mid-image, then the
// first unplugged and plugged in again; Ctrl-C once all that is over.
TEST(StationTest, ServesEachPlugOnceAndTellsEach) {
  Image image(kImageBytes);
  Bed bed;
  std::vector<Attached*> printers(5, nullptr);
  fake::Printer failing = Ours(3);
  failing.failFrom = 2;
  failing.failErrno = EIO;
  fake::Printer replugged = Ours(0);
  replugged.deviceNumber = 40;  // the kernel numbers each plug anew
  std::vector<Step> steps = {
      {[](const std::string& err) { return Waiting(err, 1); },
       [&](pid_t) { printers[0] = &bed.Add(Ours(0)); }},
      {[&](const std::string&) { return Whole(*printers[0], image); },
       [&](pid_t) { printers[1] = &bed.Add(Ours(1)); }},
      {[&](const std::string&) { return Whole(*printers[1], image); },
       [&](pid_t) {
         printers[2] = &bed.Add(Ours(2));
         printers[3] = &bed.Add(failing);
       }},
      {[&](const std::string&) {
         return Whole(*printers[2], image) && printers[3]->writeLengths.size() >= 3;
       },
       [&](pid_t) { bed.Unplug(0); }},
      {After(kPastARescan), [&](pid_t) { printers[4] = &bed.Add(replugged); }},
      {[&](const std::string&) { return Whole(*printers[4], image); }, [](pid_t) {}},
      // Listed again and again, none of them is served a second time.
      {After(2 * kPastARescan), [](pid_t child) { kill(child, SIGINT); }},
  };
  std::size_t done = 0;

  const ToolRun run =
      bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

  ASSERT_EQ(done, steps.size()) << run.err << run.out;
  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  for (const std::size_t i : {0, 1, 2, 4}) {
    EXPECT_TRUE(printers[i]->received == image.Bytes())
        << i << ": " << printers[i]->received.size() << " bytes";
    EXPECT_EQ(printers[i]->opens, 1) << i;
  }
  EXPECT_EQ(printers[3]->received.size(), 2 * kChunk);
  EXPECT_EQ(printers[3]->opens, 1);

  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), 6U) << run.out;
  const std::string sent = Text(transfer::kMsgSent);
  const auto whole = [&](const char* port, const char* node) {
    return [=, &sent](const std::string& line) {
      return ResultLine(line, port, node, kImageBytes, kImageBytes, sent);
    };
  };
  EXPECT_EQ(CountMatching(out, whole("USB000", "/dev/usb/lp0")), 2U) << run.out;
  EXPECT_EQ(CountMatching(out, whole("USB001", "/dev/usb/lp1")), 1U) << run.out;
  EXPECT_EQ(CountMatching(out, whole("USB002", "/dev/usb/lp2")), 1U) << run.out;
  EXPECT_EQ(CountMatching(out,
                          [](const std::string& line) {
                            return ResultLine(line, "USB003", "/dev/usb/lp3", 2 * kChunk,
                                              kImageBytes, Text(transfer::kMsgSendFailed));
                          }),
            1U)
      << run.out;
  EXPECT_EQ(out.back(), "tavi_marlo: 服务了 5 台打印机：4 台发送完整，1 台失败");
}

// Each served whole, Ctrl-C while idle: status 0; Ctrl-C with none served: status 0 too.
TEST(StationTest, EndsWithZeroWhenEveryServedPrinterGotTheWholeFile) {
  for (const unsigned count : {0U, 2U}) {
    Image image(kImageBytes);
    Bed bed;
    // Plugged in before it starts: served together, then it is idle again.
    std::vector<Attached*> printers;
    for (unsigned i = 0; i < count; ++i) printers.push_back(&bed.Add(Ours(i)));
    std::vector<Step> steps = {
        {[&](const std::string& err) { return Waiting(err, count == 0 ? 1 : 2); },
         [](pid_t child) { kill(child, SIGINT); }},
    };
    std::size_t done = 0;

    const ToolRun run =
        bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

    EXPECT_EQ(run.status, cli::kSent) << count << ": " << run.err;
    for (const Attached* printer : printers) EXPECT_TRUE(printer->received == image.Bytes());
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), count + 1) << run.out;
    EXPECT_EQ(out.back(), "tavi_marlo: 服务了 " + std::to_string(count) + " 台打印机：" +
                              std::to_string(count) + " 台发送完整，0 台失败");
  }
}

// Ctrl-C during a slow printer's send: it ends after its chunk, counted as failed.
TEST(StationTest, CtrlCLetsTheSendInFlightEndItsChunk) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer slow = Ours(0);
  // Slow enough that the signal is taken while the second write waits, however loaded the
  // machine.
  slow.writeMilliseconds = 1000;
  Attached& printer = bed.Add(slow);
  std::vector<Step> steps = {
      {[&](const std::string&) { return printer.writeLengths.size() == 2; },
       [](pid_t child) { kill(child, SIGINT); }},
  };
  std::size_t done = 0;

  const ToolRun run =
      bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

  EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
  EXPECT_EQ(printer.received.size(), 2 * kChunk);
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), 2U) << run.out;
  EXPECT_TRUE(ResultLine(out[0], "USB000", "/dev/usb/lp0", 2 * kChunk, kImageBytes,
                         Text(transfer::kMsgStopped)))
      << out[0];
  EXPECT_EQ(out[1], "tavi_marlo: 服务了 1 台打印机：0 台发送完整，1 台失败");
}

// A printer of ours that the driver does not hold: said once, however often it is listed, and
// served once the driver takes it.
TEST(StationTest, TellsAnUnheldPrinterOnceAndServesItWhenHeld) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer unheld = Ours(0);
  unheld.driver = "";
  Attached& printer = bed.Add(unheld);
  std::vector<Step> steps = {
      {After(3 * kPastARescan), [&](pid_t) { bed.Hold(0); }},
      {[&](const std::string&) { return Whole(printer, image); }, [](pid_t) {}},
      {After(kPastARescan), [](pid_t child) { kill(child, SIGINT); }},
  };
  std::size_t done = 0;

  const ToolRun run =
      bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

  ASSERT_EQ(done, steps.size()) << run.err;
  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_TRUE(printer.received == image.Bytes());
  EXPECT_EQ(printer.opens, 1);
  std::size_t told = 0;
  for (const std::string& line : Lines(run.err)) told += Contains(line, "没有驱动") ? 1 : 0;
  EXPECT_EQ(told, 1U) << run.err;
}

// --json: standard output is JSON Lines and nothing else, for success, a failure, Ctrl-C, a changed
// file and a refused one.
TEST(StationTest, JsonGivesAnObjectALineAndNothingElse) {
  const std::string sizes = std::to_string(kImageBytes);
  {
    Image image(kImageBytes);
    Bed bed;
    Attached& whole = bed.Add(Ours(0));
    fake::Printer failing = Ours(1);
    failing.failFrom = 1;
    failing.failErrno = ENODEV;
    bed.Add(failing);
    std::vector<Step> steps = {
        {[](const std::string& err) { return Waiting(err, 2); },
         [](pid_t child) { kill(child, SIGINT); }},
    };
    std::size_t done = 0;
    const ToolRun run =
        bed.RunTool({"--station", "--json", image.Path()}, ErrorStream::kPipe, Story(steps, done));
    EXPECT_EQ(run.status, cli::kSendFailed) << run.err;
    EXPECT_TRUE(whole.received == image.Bytes());
    EXPECT_TRUE(PythonAgrees(
        run.out, kObjects,
        "[o['type'] for o in objects] == ['waiting', 'result', 'result', 'waiting', 'summary']"
        " and objects[0]['total'] == " +
            sizes + " and objects[0]['file'] == '" + image.Path() +
            "'"
            " and sorted((o['port'], o['serial'], o['outcome'], o['status'], o['sent']) for o in"
            " objects[1:3]) == [('USB000', 'SIM0000', 'sent', 0, " +
            sizes +
            "),"
            " ('USB001', 'SIM0001', 'send-failed', 8, 65536)]"
            " and objects[4]['served'] == 2 and objects[4]['sent'] == 1"
            " and objects[4]['failed'] == 1 and objects[4]['end'] == 'stopped'"
            " and objects[4]['status'] == 8 and objects[4]['time'].endswith('Z')"))
        << run.out;
  }
  {
    Image image(kImageBytes);
    Bed bed;
    Attached& first = bed.Add(Ours(0));
    std::vector<Step> steps = {
        // Once the send has ended (the station waits again): before, its look past the image's
        // end would meet the grown file and make the send's result a file error.
        {[&](const std::string& err) { return Whole(first, image) && Waiting(err, 2); },
         [&](pid_t) { image.Grow(); }},
    };
    std::size_t done = 0;
    const ToolRun run =
        bed.RunTool({"--station", "--json", image.Path()}, ErrorStream::kPipe, Story(steps, done));
    EXPECT_EQ(run.status, cli::kImageChanged) << run.err;
    EXPECT_TRUE(PythonAgrees(run.out, kObjects,
                             "[o['type'] for o in objects][-1] == 'summary'"
                             " and objects[-1]['end'] == 'file-changed'"
                             " and objects[-1]['status'] == 11 and objects[-1]['sent'] == 1"))
        << run.out;
  }
  {
    Image image(kImageBytes);
    Bed bed;
    bed.Add(Ours(0));
    const ToolRun run =
        bed.RunTool({"--station", "--json", image.Folder().Missing()}, ErrorStream::kPipe);
    EXPECT_EQ(run.status, cli::kFileNotOpened) << run.err;
    EXPECT_TRUE(PythonAgrees(run.out, kObjects,
                             "len(objects) == 1 and objects[0]['type'] == 'result'"
                             " and objects[0]['port'] is None"
                             " and objects[0]['outcome'] == 'file-not-opened'"
                             " and objects[0]['error']['name'] == 'ENOENT'"))
        << run.out;
  }
}

// A printer that takes nothing: the first Ctrl-C is told while its write waits; the second ends
// the station there, with no summary.
TEST(StationTest, ASecondCtrlCEndsItAtOnce) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer stuck = Ours(0);
  stuck.kernelNode = true;
  stuck.takesNothing = true;
  Attached& printer = bed.Add(stuck);
  std::vector<Step> steps = {
      {[&](const std::string&) { return printer.waiting > 0; },
       [](pid_t child) { kill(child, SIGINT); }},
      {[](const std::string& err) { return Contains(err, "收到停止请求"); },
       [](pid_t child) { kill(child, SIGINT); }},
  };
  std::size_t done = 0;

  const ToolRun run =
      bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

  EXPECT_EQ(done, steps.size()) << run.err;
  EXPECT_EQ(run.signal, SIGINT) << run.err;
  EXPECT_FALSE(Contains(run.out, "服务了")) << run.out;
  EXPECT_EQ(printer.received, "");
}

// ---- The file. ----

// Changed while it runs (its modification time, the bytes as they were): no printer is taken
// after that, the one in flight ends, and so does the station.
TEST(StationTest, AChangedFileStopsTakingPrinters) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer slow = Ours(0);
  slow.writeMilliseconds = 600;
  Attached& first = bed.Add(slow);
  Attached* late = nullptr;
  std::vector<Step> steps = {
      {[&](const std::string&) { return first.writeLengths.size() == 2; },
       [&](pid_t) { image.Touch(); }},
      {[](const std::string& err) { return Contains(err, "被改动了"); },
       [&](pid_t) { late = &bed.Add(Ours(1)); }},
  };
  std::size_t done = 0;

  const ToolRun run =
      bed.RunTool({"--station", image.Path()}, ErrorStream::kPipe, Story(steps, done));

  ASSERT_EQ(done, steps.size()) << run.err;
  EXPECT_EQ(run.status, cli::kImageChanged) << run.err;
  EXPECT_TRUE(Contains(run.err, image.Path() + "：固件文件在工作站运行时被改动了")) << run.err;
  EXPECT_TRUE(first.received == image.Bytes());
  EXPECT_EQ(late->opens, 0);
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), 2U) << run.out;
  EXPECT_EQ(out[1], "tavi_marlo: 服务了 1 台打印机：1 台发送完整，0 台失败");
}

// Refused before any printer is served, with a send's status.
TEST(StationTest, RefusesAFileItCannotServeBeforeAnyPrinter) {
  const struct {
    const char* name;
    std::function<std::string(const Image&)> file;
    int status;
    std::string errPart;
  } cases[] = {
      {"Missing", [](const Image& image) { return image.Folder().Missing(); }, cli::kFileNotOpened,
       Text(transfer::kMsgFileNotOpened)},
      {"Folder", [](const Image& image) { return image.Folder().Path(); }, cli::kFileNotOpened,
       "不是普通文件"},
      {"Pipe", [](const Image& image) { return image.Folder().Fifo(); }, cli::kFileNotOpened,
       "不是普通文件"},
  };
  for (const auto& c : cases) {
    Image image(kImageBytes);
    Bed bed;
    Attached& printer = bed.Add(Ours(0));

    const ToolRun run = bed.RunTool({"--station", c.file(image)}, ErrorStream::kPipe);

    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_TRUE(Contains(run.err, c.errPart)) << c.name << ": " << run.err;
    EXPECT_EQ(printer.opens, 0) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
}

}  // namespace
