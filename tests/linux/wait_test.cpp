// --wait end to end against printers faked with umockdev that come while the program runs: the
// image sent whole to the printer that comes, with --port and --all too; a limit that passes; a
// stop signal while waiting; a printer plugged in that the driver takes later; a node that
// refuses the user in its first moments. The test bed sends no kernel events: the rescan finds
// each printer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "tests/linux/bed_support.h"
#include "tests/linux/printer_bed.h"
#include "tests/unit/test_support.h"
#include "transfer/messages.h"

namespace {

using printer_bed::Access;
using printer_bed::Attached;
using printer_bed::Bed;
using printer_bed::Contains;
using printer_bed::Count;
using printer_bed::ErrorStream;
using printer_bed::Image;
using printer_bed::PythonAgrees;
using printer_bed::RunOptions;
using printer_bed::Text;
using printer_bed::ToolRun;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kImageBytes = 3 * kChunk + 123;

// The texts as written: the test runs in the Chinese locale.
constexpr char kWaiting[] =
    "tavi_marlo: 等待本工具的打印机（0525:A4A8）接上，并由内核的 usblp 驱动接管";
constexpr char kStopped[] = "tavi_marlo: 已停止等待打印机，什么也没有发送";

fake::Printer Ours(unsigned number) {
  return fake::Ours(number, "SIM000" + std::to_string(number));
}

// Steps taken while the program runs, each once, at its time after the waiting line appeared.
struct Step {
  std::chrono::milliseconds after;
  std::function<void(Bed& bed, pid_t child)> act;
};

struct Timed {
  ToolRun run;
  bool told = false;  // the waiting line appeared
  std::size_t stepsTaken = 0;
};

Timed RunWithSteps(Bed& bed, const std::vector<std::string>& arguments,
                   const std::vector<Step>& steps, RunOptions options = {},
                   const std::string& waitingLine = kWaiting) {
  Timed timed;
  Clock::time_point toldAt;
  options.whileRunning = [&](const std::string& err, pid_t child) {
    if (!timed.told && Contains(err, waitingLine)) {
      timed.told = true;
      toldAt = Clock::now();
    }
    while (timed.told && timed.stepsTaken < steps.size() &&
           Clock::now() - toldAt >= steps[timed.stepsTaken].after) {
      steps[timed.stepsTaken++].act(bed, child);
    }
  };
  timed.run = bed.RunTool(arguments, ErrorStream::kPipe, options);
  return timed;
}

// ---- Printers that come while it waits. ----

struct ComingCase {
  std::string name;
  std::vector<std::string> options;  // before the image
  std::string waitingLine;
  // Plugged in at 2 s after the waiting line, and those at 4 s (a wrong one first).
  std::vector<unsigned> atTwoSeconds;
  std::vector<unsigned> atFourSeconds;
  std::vector<unsigned> receivers;  // each receives the whole image, the others nothing
};
void PrintTo(const ComingCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ComingCase> kComing = {
    {"FirstOfOurs", {"--wait"}, kWaiting, {0}, {}, {0}},
    {"WithinALimit", {"--wait=60"}, std::string(kWaiting) + "，最多 60 秒", {0}, {}, {0}},
    {"ThePortNamed",
     {"--wait", "--port", "/dev/usb/lp1"},
     "tavi_marlo: 等待打印机 /dev/usb/lp1 接上，并由内核的 usblp 驱动接管",
     {0},
     {1},
     {1}},
    {"AllThatCame",
     {"-w", "--all"},
     "tavi_marlo: 等待至少一台本工具的打印机（0525:A4A8）接上，并由内核的 usblp 驱动接管",
     {0, 1},
     {},
     {0, 1}},
};

class ComingTest : public ::testing::TestWithParam<ComingCase> {};

TEST_P(ComingTest, TheImageArrivesWholeAtThePrinterThatCame) {
  const ComingCase& c = GetParam();
  Image image(kImageBytes);
  Bed bed;
  std::vector<Attached*> plugged(2, nullptr);
  Clock::time_point pluggedAt;
  Clock::time_point firstByteAt;
  const auto plug = [&plugged, &pluggedAt](const std::vector<unsigned>& numbers) {
    return [&plugged, &pluggedAt, numbers](Bed& on, pid_t) {
      pluggedAt = Clock::now();
      for (unsigned number : numbers) plugged[number] = &on.Add(Ours(number));
    };
  };
  std::vector<Step> steps = {{std::chrono::seconds(2), plug(c.atTwoSeconds)}};
  if (!c.atFourSeconds.empty()) steps.push_back({std::chrono::seconds(4), plug(c.atFourSeconds)});
  RunOptions options;
  options.onWrite = [&firstByteAt](const Attached&, pid_t) {
    if (firstByteAt == Clock::time_point()) firstByteAt = Clock::now();
  };
  std::vector<std::string> arguments = c.options;
  arguments.push_back(image.Path());

  const Timed timed = RunWithSteps(bed, arguments, steps, options, c.waitingLine);

  ASSERT_TRUE(timed.told) << timed.run.err;
  EXPECT_EQ(timed.stepsTaken, steps.size());
  EXPECT_EQ(timed.run.status, cli::kSent) << timed.run.err;
  // Said once, however many rescans it waited through.
  EXPECT_EQ(Count(timed.run.err, c.waitingLine), 1U) << timed.run.err;
  for (unsigned number = 0; number < plugged.size(); ++number) {
    if (plugged[number] == nullptr) continue;
    const bool receives =
        std::find(c.receivers.begin(), c.receivers.end(), number) != c.receivers.end();
    if (receives) {
      EXPECT_TRUE(plugged[number]->received == image.Bytes())
          << number << ": " << plugged[number]->received.size() << " bytes";
    } else {
      EXPECT_EQ(plugged[number]->opens, 0) << number;
    }
  }
  if (firstByteAt != Clock::time_point()) {
    // A figure, not a bound: by rescan, at most its interval plus the start of the send.
    std::printf("%s: from the printer's appearance to its first byte: %lld ms\n", c.name.c_str(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(firstByteAt - pluggedAt)
                        .count()));
  }
}

INSTANTIATE_TEST_SUITE_P(Umockdev, ComingTest, ::testing::ValuesIn(kComing),
                         test_support::ByName());

// ---- A limit that passes; a stop signal. ----

TEST(WaitLimitTest, PassesWithStatusFourAndNothingOpened) {
  Image image(kImageBytes);
  Bed bed;
  Attached& other = bed.Add(fake::Other("04b8", "0005", 0, "OTHER0"));

  const Clock::time_point start = Clock::now();
  const ToolRun run = bed.RunTool({"--wait=1", image.Path()}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kNoPrinter) << run.err;
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(run.err, std::string(kWaiting) + "，最多 1 秒……（按 Ctrl-C 停止）\n" +
                         Text(transfer::kMsgNoDevice) +
                         "\ntavi_marlo: 等了 1 秒，没有可发送的打印机\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(other.opens, 0);
}

TEST(WaitLimitTest, NoneLooksOnceAndEndsAtOnce) {
  Image image(kImageBytes);
  Bed bed;
  const ToolRun run = bed.RunTool({"--wait=0", image.Path()}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, cli::kNoPrinter) << run.err;
  EXPECT_TRUE(Contains(run.err, "等了 0 秒，没有可发送的打印机")) << run.err;
}

TEST(WaitLimitTest, AFileThatDoesNotOpenIsToldAtOnce) {
  Image image(kImageBytes);
  Bed bed;
  const std::string missing = image.Path() + ".missing";
  const ToolRun run = bed.RunTool({"--wait", missing}, ErrorStream::kPipe);
  EXPECT_EQ(run.status, cli::kFileNotOpened) << run.err;
  EXPECT_FALSE(Contains(run.err, kWaiting)) << run.err;
  EXPECT_TRUE(Contains(run.err, Text(transfer::kMsgFileNotOpened))) << run.err;
  EXPECT_TRUE(Contains(run.err, missing)) << run.err;
}

// Python's json module reads each line of standard output: the `check`s are over `results`.
constexpr char kResults[] = "results = [json.loads(line) for line in open(sys.argv[1])]";

TEST(WaitJsonTest, AWaitThatEndsWithoutASendWritesItsResult) {
  Image image(kImageBytes);
  Bed bed;
  const ToolRun limit = bed.RunTool({"--json", "--wait=0", image.Path()}, ErrorStream::kPipe);
  EXPECT_EQ(limit.status, cli::kNoPrinter) << limit.err;
  EXPECT_TRUE(PythonAgrees(limit.out, kResults,
                           "len(results) == 1 and results[0]['outcome'] == 'no-printer' and "
                           "results[0]['status'] == 4 and results[0]['node'] is None"))
      << limit.out;
  EXPECT_TRUE(Contains(limit.err, "等了 0 秒")) << limit.err;

  const std::vector<Step> steps = {
      {std::chrono::milliseconds(300), [](Bed&, pid_t child) { kill(child, SIGINT); }}};
  const Timed stopped = RunWithSteps(bed, {"--json", "--wait", image.Path()}, steps);
  EXPECT_EQ(stopped.run.status, cli::kSendFailed) << stopped.run.err;
  EXPECT_TRUE(PythonAgrees(stopped.run.out, kResults,
                           "len(results) == 1 and results[0]['outcome'] == 'stopped' and "
                           "results[0]['status'] == 8 and results[0]['sent'] == 0"))
      << stopped.run.out;

  const ToolRun missing =
      bed.RunTool({"--json", "--wait", image.Path() + ".missing"}, ErrorStream::kPipe);
  EXPECT_EQ(missing.status, cli::kFileNotOpened) << missing.err;
  EXPECT_TRUE(PythonAgrees(missing.out, kResults,
                           "len(results) == 1 and results[0]['outcome'] == 'file-not-opened' and "
                           "results[0]['error']['name'] == 'ENOENT'"))
      << missing.out;
}

class WaitStopTest : public ::testing::TestWithParam<int> {};

TEST_P(WaitStopTest, EndsWithStatusEightAndSendsNothing) {
  const int signal = GetParam();
  Image image(kImageBytes);
  Bed bed;
  Attached* late = nullptr;
  const std::vector<Step> steps = {
      {std::chrono::milliseconds(300), [signal](Bed&, pid_t child) { kill(child, signal); }},
      // A printer that comes just after the signal is not sent to.
      {std::chrono::milliseconds(300), [&late](Bed& on, pid_t) { late = &on.Add(Ours(0)); }},
  };

  const Timed timed = RunWithSteps(bed, {"--wait", image.Path()}, steps);

  ASSERT_TRUE(timed.told) << timed.run.err;
  EXPECT_EQ(timed.run.status, cli::kSendFailed) << timed.run.err;
  EXPECT_TRUE(Contains(timed.run.err, kStopped)) << timed.run.err;
  EXPECT_FALSE(Contains(timed.run.out + timed.run.err, Text(transfer::kMsgSent)));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->received, "");
}

INSTANTIATE_TEST_SUITE_P(Umockdev, WaitStopTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& test) {
                           return test.param == SIGINT ? "Sigint" : "Sigterm";
                         });

// ---- A printer plugged in that the driver takes later; a node's first moments. ----

TEST(UnheldTest, TheReasonIsToldOnceThenTheSendGoesWhenTheDriverTakesIt) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer unheld = Ours(0);
  unheld.driver = "";
  bed.Add(unheld);
  const std::string reason = "tavi_marlo: USB 设备 1-1（总线 001，设备 002） 是本工具的打印机";
  // Held after three rescans.
  const std::vector<Step> steps = {
      {std::chrono::milliseconds(5000), [](Bed& on, pid_t) { on.Hold(0); }}};

  const Timed timed = RunWithSteps(bed, {"--wait", image.Path()}, steps);

  ASSERT_TRUE(timed.told) << timed.run.err;
  EXPECT_EQ(timed.stepsTaken, 1U);
  EXPECT_EQ(timed.run.status, cli::kSent) << timed.run.err;
  EXPECT_EQ(Count(timed.run.err, reason), 1U) << timed.run.err;
  EXPECT_TRUE(Contains(timed.run.err, "sudo modprobe usblp")) << timed.run.err;
  EXPECT_EQ(timed.run.out, Text(transfer::kMsgSent) + "\n");
}

// Plugged in, a printer stands for a moment without the driver's hold (its interfaces come after
// the device, the driver takes one after that): no news, and nothing is told of it.
TEST(UnheldTest, AMomentWithoutTheDriverIsNotTold) {
  Image image(kImageBytes);
  Bed bed;
  fake::Printer unheld = Ours(0);
  unheld.driver = "";
  const std::vector<Step> steps = {
      {std::chrono::milliseconds(1000), [&unheld](Bed& on, pid_t) { on.Add(unheld); }},
      // Within one rescan interval: the program lists it once at most before the driver has it.
      {std::chrono::milliseconds(2900), [](Bed& on, pid_t) { on.Hold(0); }}};

  const Timed timed = RunWithSteps(bed, {"--wait", image.Path()}, steps);

  EXPECT_EQ(timed.stepsTaken, 2U);
  EXPECT_EQ(timed.run.status, cli::kSent) << timed.run.err;
  EXPECT_FALSE(Contains(timed.run.err, "usblp 驱动没有接管它")) << timed.run.err;
}

// The node refuses the user (it runs as another) at first: within its first moments another
// look follows, and the send goes once the node is granted; never granted, the send says why.
TEST(SettlingTest, ARefusedNodeIsLookedAtAgainThenSentToOnceGranted) {
  // The program runs as another user, who must read the image.
  Image image(kImageBytes, Access::kAnyone);
  Bed bed;
  Attached& printer = bed.Add(Ours(0));
  bed.RunAsOtherUser();
  RunOptions options;
  const Clock::time_point start = Clock::now();
  bool granted = false;
  options.whileRunning = [&](const std::string&, pid_t) {
    if (!granted && Clock::now() - start > std::chrono::milliseconds(800)) {
      chmod(bed.Node(0).c_str(), 0666);
      granted = true;
    }
  };

  const ToolRun run = bed.RunTool({"--wait", image.Path()}, ErrorStream::kPipe, options);

  EXPECT_TRUE(granted);
  EXPECT_EQ(run.status, cli::kSent) << run.err;
  EXPECT_TRUE(printer.received == image.Bytes()) << printer.received.size();
  // Nothing to tell: the printer was there.
  EXPECT_FALSE(Contains(run.err, kWaiting)) << run.err;
}

TEST(SettlingTest, ANodeNeverGrantedGetsTheSendsVerdictAfterItsFirstMoments) {
  // The program runs as another user, who must read the image.
  Image image(kImageBytes, Access::kAnyone);
  Bed bed;
  Attached& printer = bed.Add(Ours(0));
  bed.RunAsOtherUser();

  const Clock::time_point start = Clock::now();
  const ToolRun run = bed.RunTool({"--wait", image.Path()}, ErrorStream::kPipe);

  EXPECT_EQ(run.status, cli::kDeviceNotOpened) << run.err;
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(Contains(run.err, Text(transfer::kMsgDeviceNotOpened))) << run.err;
  EXPECT_EQ(printer.received, "");
}

}  // namespace
