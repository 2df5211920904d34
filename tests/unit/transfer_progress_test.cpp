// The Upgrade command's progress calls and its stop between chunks, on the in-memory platform.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "tests/printers/fake_printer.h"
#include "tests/printers/memory_world.h"
#include "tests/unit/test_support.h"
#include "transfer/messages.h"
#include "transfer/upgrade.h"

namespace {

using platform::memory::MemoryPlatform;
using Step = std::pair<ULONGLONG, ULONGLONG>;

// Each write the cases expect carries at most this many bytes, so every step below is a multiple
// of it plus any remainder.
constexpr ULONGLONG kChunk = 65536;
constexpr wchar_t kFirmwarePath[] = L"C:\\work\\fw.acl";

// Stops once `stopAfter` progress calls were made (never when negative).
class Recorder final : public transfer::MessageSink {
 public:
  // A negative stopAfter never asks to stop, so the whole image is sent.
  explicit Recorder(int stopAfter) : m_stopAfter(stopAfter) {}
  void Tell(transfer::Outcome outcome) override {
    shown.emplace_back(transfer::MessageOf(outcome));
  }
  void Progress(ULONGLONG sent, ULONGLONG total) override { steps.emplace_back(sent, total); }
  // The stop is counted in progress calls, not chunks. With stopAfter 3 and three chunks, calls
  // (0), (kChunk) and (2·kChunk) reach 3, so the third chunk is never sent and the printer holds
  // 2·kChunk bytes.
  bool StopRequested() override {
    return m_stopAfter >= 0 && static_cast<int>(steps.size()) >= m_stopAfter;
  }
  std::vector<std::wstring> shown;
  std::vector<Step> steps;

 private:
  int m_stopAfter;
};

struct Case {
  std::string name;
  std::size_t bytes;
  int stopAfter;
  std::vector<Step> steps;
  const wchar_t* message;
  ULONGLONG received;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each step is (sent, total). The first call, (0, total), comes before any chunk, so even an empty
// image gives one step, (0, 0).
const Case kCases[] = {
    {"EmptyImage", 0, -1, {{0, 0}}, transfer::kMsgSent, 0},
    {"OneChunk", kChunk, -1, {{0, kChunk}, {kChunk, kChunk}}, transfer::kMsgSent, kChunk},
    {"ChunkAndAByte",
     kChunk + 1,
     -1,
     {{0, kChunk + 1}, {kChunk, kChunk + 1}, {kChunk + 1, kChunk + 1}},
     transfer::kMsgSent,
     kChunk + 1},
    {"StoppedBeforeTheFirstChunk", 3 * kChunk, 1, {{0, 3 * kChunk}}, transfer::kMsgStopped, 0},
    {"StoppedAfterTwoChunks",
     3 * kChunk,
     3,
     {{0, 3 * kChunk}, {kChunk, 3 * kChunk}, {2 * kChunk, 3 * kChunk}},
     transfer::kMsgStopped,
     2 * kChunk},
    // Nothing is left to stop after the last chunk: the send is whole.
    {"StopAfterTheLastChunk",
     kChunk,
     2,
     {{0, kChunk}, {kChunk, kChunk}},
     transfer::kMsgSent,
     kChunk},
};

class ProgressTest : public ::testing::TestWithParam<Case> {};

TEST_P(ProgressTest, ReportsEachChunkAndStopsBetweenChunks) {
  const Case& c = GetParam();
  MemoryPlatform os;
  // The device node is registered under the same path that fake::AddTo gives the printer, so
  // Upgrade finds it and writes to it.
  auto& device = os.files.AddDevice(fake::AddTo(os.setup, fake::Ours(1)));
  os.files.AddFile(kFirmwarePath, test_support::Bytes(c.bytes));
  Recorder sink(c.stopAfter);

  transfer::Upgrade(os, kFirmwarePath, sink);

  EXPECT_EQ(sink.steps, c.steps);
  EXPECT_EQ(sink.shown, std::vector<std::wstring>{c.message});
  EXPECT_EQ(device.receivedCount, c.received);
  // Releases are checked on every case, including the stopped ones.
  EXPECT_TRUE(os.AllReleased());
}

INSTANTIATE_TEST_SUITE_P(Transfer, ProgressTest, ::testing::ValuesIn(kCases),
                         test_support::ByName());

}  // namespace
