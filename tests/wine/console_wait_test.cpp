// The console program waiting for printers and serving them as a station, worked from outside as
// a bench does: simulated printers plugged in and out while it runs, Ctrl-C as the program's own
// SIGINT. Wine tells the program nothing of these printers, so every arrival here is found by
// its rescan.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/exit_status.h"
#include "facts/facts.h"
#include "tests/printers/fake_printer.h"
#include "tests/wine/harness/process.h"
#include "tests/wine/harness/wine_session.h"

namespace {

using harness::Background;
using harness::ReadFile;
using harness::WineSession;
using Clock = std::chrono::steady_clock;

const std::string kScript = TAVI_SOURCE_DIR "/tools/printer.sh";
const std::string kProgram = TAVI_X64_DIR "/" TAVI_CONSOLE_EXE;
constexpr std::size_t kImageBytes = 3 * 65536 + 77;
// Longer than the program's interval between listings of the printers.
constexpr std::chrono::milliseconds kPastARescan{2600};
constexpr int kEndMs = 30000;

std::string Image() {
  std::string bytes(kImageBytes, '\0');
  std::uint32_t x = 2463534242U;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The JSON Lines of a run, one object a line, with the one a printer's port gets.
std::vector<std::string> Objects(const std::string& out, const std::string& type) {
  std::vector<std::string> objects;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? end : end - start);
    if (line.find("\"type\": \"" + type + "\"") != std::string::npos) objects.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return objects;
}

std::size_t ResultsFor(const std::string& out, const std::string& port,
                       const std::string& outcome) {
  std::size_t count = 0;
  for (const std::string& result : Objects(out, "result")) {
    if (result.find("\"port\": \"" + port + "\"") != std::string::npos &&
        result.find("\"outcome\": \"" + outcome + "\"") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

class ConsoleWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session().Ready()) << session().Failure();
    m_folder = session().NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    harness::WriteFile(m_folder + "/fw.acl", m_image);
  }
  void TearDown() override {
    m_program.Kill();
    for (const std::string& instanceId : m_attached) Detach(instanceId);
    // Every line it said names the program once.
    const std::string exe = TAVI_CONSOLE_EXE;
    const std::string named = exe.substr(0, exe.rfind('.')) + ": ";
    EXPECT_EQ(Err().find(named + named), std::string::npos) << Err();
  }

  static WineSession& session() { return WineSession::Get(); }

  // Plugs in printer `number` of ours, its bytes going to a sink of its own (`plug` tells the
  // sinks of one printer's plugs apart), or to `device`; gives the sink.
  std::string Attach(unsigned number, int plug = 1, const std::string& device = "") {
    const fake::Printer printer = Printer(number);
    std::string sink = device;
    if (sink.empty()) {
      sink = m_folder + "/printer" + std::to_string(number) + "-" + std::to_string(plug) + ".bin";
      harness::WriteFile(sink, "");
    }
    const std::string instanceId = fake::InstanceIdOf(printer);
    EXPECT_EQ(harness::Run({kScript, "attach", session().Prefix(), instanceId,
                            std::to_string(printer.number), sink},
                           harness::kWineTimeoutMs * 2)
                  .exitCode,
              0);
    m_attached.push_back(instanceId);
    return sink;
  }
  void Detach(const std::string& instanceId) {
    harness::Run({kScript, "detach", session().Prefix(), instanceId}, harness::kWineTimeoutMs * 2);
  }
  void Unplug(unsigned number) { Detach(fake::InstanceIdOf(Printer(number))); }
  static fake::Printer Printer(unsigned number) {
    return fake::Ours(number, "SIM000" + std::to_string(number));
  }
  static std::string Port(unsigned number) {
    char port[8];
    std::snprintf(port, sizeof port, "USB%03u", number);
    return port;
  }

  // The program with these options and the image, its standard output and error kept apart.
  void Start(std::vector<std::string> options) {
    std::vector<std::string> argv = {"sh", "-c",   "exec \"$@\" >out.txt 2>err.txt",
                                     "sh", "wine", kProgram};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("fw.acl");
    ASSERT_TRUE(m_program.Start(argv, m_folder, m_folder + "/sh.log"));
  }
  std::string Out() const { return ReadFile(m_folder + "/out.txt"); }
  std::string Err() const { return ReadFile(m_folder + "/err.txt"); }
  // Ctrl-C, as the console gives it: one SIGINT to the program's process alone.
  void Interrupt() { kill(m_program.Pid(), SIGINT); }
  int Ended() {
    EXPECT_TRUE(m_program.WaitExit(kEndMs)) << Err();
    return m_program.ExitCode();
  }
  bool Whole(const std::string& sink) const { return ReadFile(sink) == m_image; }
  // Until the program says on standard error that it waits.
  bool SaysItWaits() {
    return Eventually([this] { return !Err().empty(); }, std::chrono::seconds(30));
  }

  const std::string m_image = Image();
  std::string m_folder;
  Background m_program;
  std::vector<std::string> m_attached;
};

TEST_F(ConsoleWaitTest, WaitSendsToAPrinterPluggedInWhileItWaits) {
  Start({"--wait=60", "--json"});
  ASSERT_TRUE(SaysItWaits());
  std::this_thread::sleep_for(kPastARescan);  // it has looked and found none
  EXPECT_TRUE(Out().empty()) << Out();
  const std::string sink = Attach(1);
  EXPECT_EQ(Ended(), cli::kSent) << Err();
  EXPECT_TRUE(Whole(sink));
  EXPECT_EQ(ResultsFor(Out(), Port(1), "sent"), 1U) << Out();
}

TEST_F(ConsoleWaitTest, WaitEndsAtItsLimitWithoutAPrinter) {
  const auto started = Clock::now();
  Start({"--wait=3", "--json"});
  EXPECT_EQ(Ended(), cli::kNoPrinter) << Err();
  EXPECT_GE(Clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(Count(Out(), "\"outcome\": \"no-printer\""), 1U) << Out();
}

TEST_F(ConsoleWaitTest, CtrlCDuringAWaitStopsItWithNothingSent) {
  Start({"--wait", "--json"});
  ASSERT_TRUE(SaysItWaits());
  Interrupt();
  EXPECT_EQ(Ended(), cli::kSendFailed) << Err();
  const std::vector<std::string> results = Objects(Out(), "result");
  ASSERT_EQ(results.size(), 1U) << Out();
  EXPECT_NE(results[0].find("\"outcome\": \"stopped\""), std::string::npos) << results[0];
  EXPECT_NE(results[0].find("\"sent\": 0"), std::string::npos) << results[0];
}

// Two printers plugged in at once, the first unplugged and plugged in again; Ctrl-C once each
// was listed again past its send.
TEST_F(ConsoleWaitTest, StationServesEachPlugOnce) {
  Start({"--station", "--json"});
  ASSERT_TRUE(
      Eventually([this] { return !Objects(Out(), "waiting").empty(); }, std::chrono::seconds(30)))
      << Err();
  const std::string first = Attach(1);
  const std::string second = Attach(2);
  ASSERT_TRUE(Eventually([&] { return Whole(first) && Whole(second); }, std::chrono::seconds(30)))
      << Err();
  ASSERT_TRUE(
      Eventually([this] { return Objects(Out(), "result").size() == 2; }, std::chrono::seconds(10)))
      << Out();
  Unplug(1);
  std::this_thread::sleep_for(2 * kPastARescan);  // missing from two listings: unplugged
  const std::string again = Attach(1, 2);
  ASSERT_TRUE(Eventually([&] { return Whole(again); }, std::chrono::seconds(30))) << Err();
  // Listed again and again, neither is served a second time.
  std::this_thread::sleep_for(2 * kPastARescan);
  Interrupt();
  EXPECT_EQ(Ended(), cli::kSent) << Err();
  const std::string out = Out();
  EXPECT_EQ(ResultsFor(out, Port(1), "sent"), 2U) << out;
  EXPECT_EQ(ResultsFor(out, Port(2), "sent"), 1U) << out;
  EXPECT_EQ(Objects(out, "result").size(), 3U) << out;
  const std::vector<std::string> summary = Objects(out, "summary");
  ASSERT_EQ(summary.size(), 1U) << out;
  EXPECT_NE(summary[0].find("\"served\": 3, \"sent\": 3, \"failed\": 0, \"end\": \"stopped\""),
            std::string::npos)
      << summary[0];
  // Waiting again whenever nothing was being served: at the start, and after each round.
  EXPECT_GE(Objects(out, "waiting").size(), 2U) << out;
}

// A printer whose writes fail (a full device) does not end the station: the one beside it is
// served, and the station ends with the failure's status once asked to.
TEST_F(ConsoleWaitTest, StationGoesOnPastAFailedSend) {
  Start({"--station", "--json"});
  ASSERT_TRUE(
      Eventually([this] { return !Objects(Out(), "waiting").empty(); }, std::chrono::seconds(30)))
      << Err();
  Attach(1, 1, "/dev/full");
  ASSERT_TRUE(Eventually([this] { return ResultsFor(Out(), Port(1), "send-failed") == 1; },
                         std::chrono::seconds(30)))
      << Out() << Err();
  const std::string sink = Attach(2);
  ASSERT_TRUE(Eventually([&] { return Whole(sink); }, std::chrono::seconds(30))) << Err();
  ASSERT_TRUE(Eventually([this] { return ResultsFor(Out(), Port(2), "sent") == 1; },
                         std::chrono::seconds(10)))
      << Out();
  Interrupt();
  EXPECT_EQ(Ended(), cli::kSendFailed) << Err();
  const std::vector<std::string> summary = Objects(Out(), "summary");
  ASSERT_EQ(summary.size(), 1U) << Out();
  EXPECT_NE(summary[0].find("\"served\": 2, \"sent\": 1, \"failed\": 1"), std::string::npos)
      << summary[0];
}

// A printer that another program holds when it is plugged in (the spooler, printing) is said to
// be held, and served once, as soon as it is let go; a printer beside it is served meanwhile.
TEST_F(ConsoleWaitTest, StationServesAHeldPrinterOnceItIsLetGo) {
  const std::string held = Attach(1);
  Background holder;
  const std::string holderLog = m_folder + "/holder.log";
  const std::string path =
      harness::Run({kScript, "path", fake::InstanceIdOf(Printer(1))}, harness::kWineTimeoutMs).out;
  ASSERT_TRUE(holder.Start(
      {"wine", TAVI_X64_DIR "/tavi_driver.exe", "hold", path.substr(0, path.find('\n')), "120000"},
      m_folder, holderLog));
  ASSERT_TRUE(Eventually([&] { return ReadFile(holderLog).find("held=1") != std::string::npos; },
                         std::chrono::seconds(30)))
      << ReadFile(holderLog);
  Start({"--station", "--json"});
  const std::string free = Attach(2);
  ASSERT_TRUE(Eventually([&] { return Whole(free); }, std::chrono::seconds(30))) << Err();
  EXPECT_TRUE(ReadFile(held).empty());
  EXPECT_NE(Err().find(Port(1)), std::string::npos) << Err();
  holder.Kill();
  ASSERT_TRUE(Eventually([&] { return Whole(held); }, std::chrono::seconds(30))) << Err();
  std::this_thread::sleep_for(kPastARescan);
  Interrupt();
  EXPECT_EQ(Ended(), cli::kSent) << Err();
  EXPECT_EQ(ResultsFor(Out(), Port(1), "sent"), 1U) << Out();
  EXPECT_EQ(ResultsFor(Out(), Port(2), "sent"), 1U) << Out();
  EXPECT_EQ(Objects(Out(), "result").size(), 2U) << Out();
  // Said once, however many listings found it held.
  EXPECT_EQ(Count(Err(), Port(1)), 1U) << Err();
}

}  // namespace
