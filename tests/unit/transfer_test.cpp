// The Upgrade command on the in-memory platform: which message each outcome gives, what reaches
// the printer, and that everything is released, in order, on every path.
#include "transfer/upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "discovery_world.h"
#include "framework/file.h"
#include "platform/forwarding_platform.h"
#include "platform/memory/memory_platform.h"
#include "tests/printers/fake_printer.h"
#include "tests/printers/memory_world.h"
#include "tests/unit/test_support.h"
#include "transfer/device_lock.h"
#include "transfer/messages.h"

namespace {

using platform::memory::MemoryDevice;
using platform::memory::MemoryFile;
using platform::memory::MemoryPlatform;

constexpr DWORD kChunk = 65536;
// The printer, with an instance identifier of the kind Windows makes for a device without a serial.
const fake::Printer kPrinter = fake::Ours(1, "5&2F1C0B3&0&1");
// A bare name: Bench sets the current directory to C:\work, so it resolves to kFirmwarePath.
constexpr wchar_t kFirmwareName[] = L"tavi_fw_all.acl";
constexpr wchar_t kFirmwarePath[] = L"C:\\work\\tavi_fw_all.acl";

using test_support::ByName;
using test_support::Bytes;

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The lock's name for a device path, spelled independently of the code under test.
std::wstring LockNameOf(std::wstring devicePath) {
  // Backslashes become '#' and only ASCII capitals are lowered; every other character stays as it
  // is.
  for (auto& c : devicePath) {
    if (c == L'\\') c = L'#';
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  // The cut counts the prefix too, so a long device path loses its tail to keep the whole name
  // within 259 characters.
  return (L"Global\\tavi_marlo printer " + devicePath).substr(0, 259);
}

// Shows go to the journal too, so that they are ordered against opens and releases. What was
// open at each show is kept, with the access and sharing it was opened with.
class Messages final : public transfer::MessageSink {
 public:
  explicit Messages(MemoryPlatform& os) : m_os(os) {}
  // The text, the open-handle snapshot and a "Show " journal entry are recorded together, so
  // Steps() can place the show among opens and closes.
  void Tell(transfer::Outcome outcome) override {
    shown.emplace_back(transfer::MessageOf(outcome));
    // Overwritten on each show, so only the last show's snapshot is kept.
    openAtShow = m_os.files.handles.open;
    m_os.Note(L"Show " + shown.back());
  }

  std::vector<std::wstring> shown;
  std::map<std::uintptr_t, platform::memory::OpenHandle> openAtShow;

 private:
  MemoryPlatform& m_os;
};

// A printer at USB001 with its device node, and a firmware file at the default path in the
// current directory.
class Bench {
 public:
  // The members are built in declaration order, and os is declared first, so it already exists
  // when devicePath, device and firmware are made from it.
  explicit Bench(std::size_t firmwareBytes = 1000)
      : devicePath(fake::AddTo(os.setup, kPrinter)),
        device(&os.files.AddDevice(devicePath)),
        firmware(&os.files.AddFile(kFirmwarePath, Bytes(firmwareBytes))) {
    // Lets a relative path such as kFirmwareName resolve to kFirmwarePath.
    os.files.currentDirectory = L"C:\\work";
  }

  transfer::Result Run(const std::wstring& path = kFirmwareName) {
    return transfer::Upgrade(os, path.c_str(), messages);
  }

  // The command's own acquisitions and releases and its message, in order: "open device",
  // "open file", "alloc buffer", "show", "free buffer", "close file", "close device".
  std::vector<std::wstring> Steps() const {
    std::vector<std::wstring> steps;
    // HeapAlloc and HeapFree entries before the first device open attempt come from the printer
    // lookup. They are skipped so only the command's buffer is counted.
    bool deviceTried = false;  // the lookups' own heap records come before
    for (const auto& event : os.journal) {
      if (StartsWith(event, L"CreateFileW " + devicePath)) {
        deviceTried = true;
        // A journal entry that only starts with the device path still marks the attempt. Only the
        // exact entry counts as an open, so a refused open leaves no "open device" step.
        if (event == L"CreateFileW " + devicePath) steps.emplace_back(L"open device");
      } else if (event == std::wstring(L"CreateFileW ") + kFirmwarePath) {
        steps.emplace_back(L"open file");
      } else if (StartsWith(event, L"Show ")) {
        steps.emplace_back(L"show");
      } else if (event == L"CloseHandle " + devicePath) {
        steps.emplace_back(L"close device");
      } else if (event == std::wstring(L"CloseHandle ") + kFirmwarePath) {
        steps.emplace_back(L"close file");
      } else if (deviceTried && event == L"HeapAlloc") {
        steps.emplace_back(L"alloc buffer");
      } else if (deviceTried && event == L"HeapFree") {
        steps.emplace_back(L"free buffer");
      }
    }
    return steps;
  }

  MemoryPlatform os;
  Messages messages{os};
  std::wstring devicePath;
  MemoryDevice* device = nullptr;
  MemoryFile* firmware = nullptr;
};

using Steps = std::vector<std::wstring>;
// Each list is the order the command must keep. A file that opened but was refused is closed
// before the device. After a failed buffer allocation the device is closed first. After a failed
// send the buffer is freed last. Only a full send shows its message after every release.
const Steps kFailedAfterDeviceOpened = {L"open device", L"show", L"close device"};
const Steps kFileRefused = {L"open device", L"open file", L"show", L"close file", L"close device"};
const Steps kNoMemory = {L"open device", L"open file", L"show", L"close device", L"close file"};
const Steps kSendFailed = {L"open device", L"open file",    L"alloc buffer", L"show",
                           L"close file",  L"close device", L"free buffer"};
const Steps kSent = {L"open device", L"open file",    L"alloc buffer", L"free buffer",
                     L"close file",  L"close device", L"show"};

// The heap call that gives the chunk buffer: the command's last allocation.
int ChunkBufferAllocation() {
  // A full successful run counts its heap calls. The last one is the chunk buffer, so its
  // zero-based position is the count minus one; with five calls, failHeapAllocAt becomes 4.
  Bench trial;
  trial.Run();
  return trial.os.heapAllocCalls - 1;
}

// ---- One message per outcome, and its place among the releases. ----

struct Outcome {
  const char* name;
  // Runs on a fresh Bench before Run, to break one part of the setup.
  void (*arrange)(Bench& bench);
  std::wstring path;
  const wchar_t* message;
  Steps steps;
};
void PrintTo(const Outcome& c, std::ostream* out) { *out << c.name; }

class OutcomeTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(OutcomeTest, ShowsItsMessageAndReleasesEverything) {
  const Outcome& c = GetParam();
  Bench bench;
  c.arrange(bench);

  bench.Run(c.path);

  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{c.message});
  EXPECT_EQ(bench.Steps(), c.steps);
  // The message pointers are compared, which works because every case uses the transfer constants
  // themselves. On each outcome but kMsgSent, no device received a byte.
  if (c.message != transfer::kMsgSent) {
    for (const auto& [path, device] : bench.os.files.devices) EXPECT_EQ(device.receivedCount, 0U);
  }
  EXPECT_TRUE(bench.os.AllReleased());
}

void NoChange(Bench& /*bench*/) {}
// Clears only the printers the lookup sees; the device node in files stays.
void Unplugged(Bench& bench) { bench.os.setup.devices.clear(); }

// Together these cases fix an order. An empty path fails before any lookup. A path of blanks gives
// kMsgNoDevice without a printer but kMsgFileNotOpened with one, so the printer is sought before
// the file is opened. The long path is 3 + 257 = 260 characters.
INSTANTIATE_TEST_SUITE_P(
    Messages, OutcomeTest,
    ::testing::Values(
        Outcome{"EmptyPath", NoChange, L"", transfer::kMsgNoFile, {L"show"}},
        Outcome{"NoPrinter", Unplugged, kFirmwareName, transfer::kMsgNoDevice, {L"show"}},
        Outcome{"OnlyAnotherProduct",
                [](Bench& bench) {
                  Unplugged(bench);
                  // Its product id differs from the printer's, so the lookup still finds nothing.
                  fake::AddTo(bench.os.setup, fake::Other("0525", "a4a9", 1, "7"));
                },
                kFirmwareName,
                transfer::kMsgNoDevice,
                {L"show"}},
        Outcome{"BlanksWithoutPrinter", Unplugged, L"   ", transfer::kMsgNoDevice, {L"show"}},
        Outcome{"DeviceRefusesOpen",
                [](Bench& bench) { bench.device->openError = ERROR_ACCESS_DENIED; },
                kFirmwareName,
                transfer::kMsgDeviceNotOpened,
                {L"show"}},
        Outcome{"NoDeviceNode",
                [](Bench& bench) { bench.os.files.devices.clear(); },
                kFirmwareName,
                transfer::kMsgDeviceNotOpened,
                {L"show"}},
        Outcome{"MissingFile", NoChange, L"missing.acl", transfer::kMsgFileNotOpened,
                kFailedAfterDeviceOpened},
        Outcome{"FileHeldByAnotherProgram",
                [](Bench& bench) { bench.firmware->heldByOtherProgram = true; }, kFirmwareName,
                transfer::kMsgFileNotOpened, kFailedAfterDeviceOpened},
        Outcome{"PathOf260Characters", NoChange, L"C:\\" + std::wstring(257, L'a'),
                transfer::kMsgFileNotOpened, kFailedAfterDeviceOpened},
        Outcome{"BlanksWithPrinter", NoChange, L"   ", transfer::kMsgFileNotOpened,
                kFailedAfterDeviceOpened},
        Outcome{"FileIsAPipe", [](Bench& bench) { bench.firmware->fileType = FILE_TYPE_PIPE; },
                kFirmwareName, transfer::kMsgFileNotOpened, kFileRefused},
        Outcome{"FileIsACharacterDevice",
                [](Bench& bench) { bench.firmware->fileType = FILE_TYPE_CHAR; }, kFirmwareName,
                transfer::kMsgFileNotOpened, kFileRefused},
        Outcome{"FileOfUnknownType",
                [](Bench& bench) { bench.firmware->fileType = FILE_TYPE_UNKNOWN; }, kFirmwareName,
                transfer::kMsgFileNotOpened, kFileRefused},
        Outcome{"AnotherInstanceSendsToThePrinter",
                [](Bench& bench) {
                  // Another holder of this printer's lock makes the command give up before opening
                  // the device, so the only step is the show.
                  bench.os.files.mutexesHeldElsewhere.insert(LockNameOf(bench.devicePath));
                },
                kFirmwareName,
                transfer::kMsgDeviceNotOpened,
                {L"show"}},
        Outcome{"NoMemoryForTheBuffer",
                [](Bench& bench) { bench.os.failHeapAllocAt = ChunkBufferAllocation(); },
                kFirmwareName, transfer::kMsgNoMemory, kNoMemory},
        Outcome{"DeviceFailsTheFirstWrite", [](Bench& bench) { bench.device->failWritesFrom = 0; },
                kFirmwareName, transfer::kMsgSendFailed, kSendFailed},
        Outcome{"Sent", NoChange, kFirmwareName, transfer::kMsgSent, kSent}),
    ByName());

// An empty path ends the command before it asks for the device list.
TEST(Upgrade, EmptyPathLooksForNoPrinter) {
  Bench bench;
  bench.Run(L"");
  EXPECT_TRUE(bench.os.setup.classDevsRequests.empty());
}

TEST(Upgrade, OpensThePrinterSharedForReadingAndWritingAndTheFileUnshared) {
  Bench bench;
  bench.device->failWritesFrom = 0;  // the message then comes while both are open

  bench.Run();

  // Three handles are open at the show: the device, the firmware file and the printer's lock.
  ASSERT_EQ(bench.messages.openAtShow.size(), 3U);  // the printer's lock too
  for (const auto& [number, opened] : bench.messages.openAtShow) {
    // The lock has no access or sharing to check.
    if (opened.mutex) continue;
    if (opened.device != nullptr) {
      EXPECT_EQ(opened.access, GENERIC_READ | GENERIC_WRITE);
      EXPECT_EQ(opened.share, FILE_SHARE_READ | FILE_SHARE_WRITE);
    } else {
      EXPECT_EQ(opened.name, kFirmwarePath);
      EXPECT_EQ(opened.access, GENERIC_READ);
      EXPECT_EQ(opened.share, 0U);
    }
  }
}

TEST(Upgrade, ChoosesTheMatchingPrinterAmongSeveral) {
  Bench bench;
  bench.os.setup.devices.clear();
  // The other product also gets a device node, so any wrong choice would show up in its
  // writeLengths.
  const auto other = fake::AddTo(bench.os.setup, fake::Other("0525", "1111", 1, "1"));
  MemoryDevice& otherDevice = bench.os.files.AddDevice(other);
  // A second printer from fake::Ours, with 2 and the same serial. The earlier device stays
  // registered but is no longer listed.
  bench.devicePath = fake::AddTo(bench.os.setup, fake::Ours(2, kPrinter.serial));
  bench.device = &bench.os.files.AddDevice(bench.devicePath);

  bench.Run();

  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{transfer::kMsgSent});
  EXPECT_EQ(bench.device->received, bench.firmware->bytes);
  EXPECT_TRUE(otherDevice.writeLengths.empty());
}

TEST(Upgrade, RunsWholeAgainOnTheNextPress) {
  Bench bench;
  bench.Run();
  // Each run sends the whole 1000-byte file again in one write, and releases what it took before
  // the next run starts.
  bench.Run();

  const std::vector<std::wstring> twice = {transfer::kMsgSent, transfer::kMsgSent};
  EXPECT_EQ(bench.messages.shown, twice);
  EXPECT_EQ(bench.device->writeLengths, (std::vector<DWORD>{1000, 1000}));
  EXPECT_TRUE(bench.os.AllReleased());
}

TEST(Upgrade, MessageTextsAreExact) {
  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {transfer::kMsgNoFile, L"固件文件不存在，请重新打开"},
      {transfer::kMsgNoDevice, L"设备未连接，或PID/VID不正确"},
      {transfer::kMsgDeviceNotOpened, L"设备打开失败"},
      {transfer::kMsgFileNotOpened, L"固件文件打开失败"},
      {transfer::kMsgNoMemory, L"本地内存分配失败"},
      {transfer::kMsgSendFailed, L"固件文件发送失败，请检查是否连接打印机"},
      {transfer::kMsgSent, L"固件文件发送成功,设备正在升级，请耐心等待至自动关机"},
  };
  // EXPECT_STREQ compares the wide texts by content, not by address.
  for (const auto& [constant, text] : texts) EXPECT_STREQ(constant, text);
}

// ---- Chunks: one write per 64 KiB, the last one shorter, the bytes unchanged. ----

struct Chunking {
  const char* name;
  std::size_t fileBytes;
  std::vector<DWORD> writes;
};
void PrintTo(const Chunking& c, std::ostream* out) { *out << c.name; }

class ChunkingTest : public ::testing::TestWithParam<Chunking> {};

TEST_P(ChunkingTest, SendsTheFileInChunks) {
  const Chunking& c = GetParam();
  Bench bench(c.fileBytes);

  bench.Run();

  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{transfer::kMsgSent});
  EXPECT_EQ(bench.device->writeLengths, c.writes);
  EXPECT_EQ(bench.device->received, bench.firmware->bytes);
  EXPECT_TRUE(bench.os.AllReleased());
}

// With 3·65536 + 5 = 196613 bytes, the file goes as three full chunks and a 5-byte tail. An empty
// file makes no write at all.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkingTest,
                         ::testing::Values(Chunking{"Empty", 0, {}}, Chunking{"OneByte", 1, {1}},
                                           Chunking{"OneChunk", kChunk, {kChunk}},
                                           Chunking{"OneChunkAndAByte", kChunk + 1, {kChunk, 1}},
                                           Chunking{"ThreeChunksAndAFew",
                                                    std::size_t{3} * kChunk + 5,
                                                    {kChunk, kChunk, kChunk, 5}}),
                         ByName());

TEST(Upgrade, SendsAFileBeyondFourGiBWhole) {
  // That is 4294967297 bytes, more than a DWORD holds. 65536 full chunks make 2^32 bytes, and one
  // byte remains, so there are 65537 writes.
  constexpr ULONGLONG kLength = (ULONGLONG{1} << 32) + 1;
  Bench bench;
  // The device checks the pattern (matchedSynthetic) and counts bytes (receivedCount), because its
  // received bytes are not compared here.
  bench.os.files.AddSyntheticFile(kFirmwarePath, kLength);
  bench.device->expectSynthetic = true;

  bench.Run();

  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{transfer::kMsgSent});
  const auto& writes = bench.device->writeLengths;
  ASSERT_EQ(writes.size(), 65537U);
  EXPECT_EQ(std::count(writes.begin(), writes.end() - 1, kChunk), 65536);
  EXPECT_EQ(writes.back(), 1U);
  EXPECT_EQ(bench.device->receivedCount, kLength);
  EXPECT_TRUE(bench.device->matchedSynthetic);
  EXPECT_TRUE(bench.os.AllReleased());
}

// ---- A chunk not sent in full ends the transfer: the message, then the releases. ----

struct SendFailure {
  const char* name;
  void (*arrange)(Bench& bench);
  std::vector<DWORD> writes;
};
void PrintTo(const SendFailure& c, std::ostream* out) { *out << c.name; }

class SendFailureTest : public ::testing::TestWithParam<SendFailure> {};

TEST_P(SendFailureTest, ReportsTheFailedSendBeforeReleasing) {
  const SendFailure& c = GetParam();
  Bench bench(std::size_t{3} * kChunk + 5);
  // The file's bytes are copied before arrange, so the prefix check uses the file as it was built.
  const std::vector<BYTE> bytes = bench.firmware->bytes;
  c.arrange(bench);

  bench.Run();

  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{transfer::kMsgSendFailed});
  EXPECT_EQ(bench.device->writeLengths, c.writes);
  const auto& received = bench.device->received;
  // Whatever arrived must be the file's first bytes, in order, never more than the file holds.
  ASSERT_LE(received.size(), bytes.size());
  EXPECT_TRUE(std::equal(received.begin(), received.end(), bytes.begin()))
      << "only bytes of the file, in order";
  EXPECT_EQ(bench.Steps(), kSendFailed);
  EXPECT_TRUE(bench.os.AllReleased());
}

INSTANTIATE_TEST_SUITE_P(Failures, SendFailureTest,
                         ::testing::Values(SendFailure{"ShortWriteAtTheFirstChunk",
                                                       [](Bench& bench) {
                                                         // writeLengths records each requested length, so
                                                         // this first write shows as kChunk though it took
                                                         // only kChunk − 1 bytes. No further write follows.
                                                         bench.device->shortWriteAt = 0;
                                                         bench.device->shortWriteTakes = kChunk - 1;
                                                       },
                                                       {kChunk}},
                                           SendFailure{"ShortWriteAtTheThirdChunk",
                                                       [](Bench& bench) {
                                                         bench.device->shortWriteAt = 2;
                                                         bench.device->shortWriteTakes = 1000;
                                                       },
                                                       {kChunk, kChunk, kChunk}},
                                           SendFailure{"ShortWriteAtTheLastChunk",
                                                       [](Bench& bench) {
                                                         // The last write asks for 5 bytes and takes 4, so
                                                         // even the final chunk must arrive whole.
                                                         bench.device->shortWriteAt = 3;
                                                         bench.device->shortWriteTakes = 4;
                                                       },
                                                       {kChunk, kChunk, kChunk, 5}},
                                           SendFailure{"UnpluggedAtTheSecondChunk",
                                                       [](Bench& bench) {
                                                         // The second write fails and the send stops there;
                                                         // that failed write still appears in writeLengths.
                                                         bench.device->failWritesFrom = 1;
                                                       },
                                                       {kChunk, kChunk}},
                                           // Every chunk was taken, but the last one had not gone
                                           // out when the printer went.
                                           SendFailure{"UnpluggedWhileTheLastChunkIsQueued",
                                                       [](Bench& bench) {
                                                         // Every write succeeds, but the wait for the queue
                                                         // fails, and that alone gives kMsgSendFailed.
                                                         bench.device->drainError =
                                                             ERROR_DEVICE_NOT_CONNECTED;
                                                       },
                                                       {kChunk, kChunk, kChunk, 5}}),
                         ByName());

// ---- The device's queue is waited for once: after the last write, before the close. ----

struct Drain {
  const char* name;
  std::size_t fileBytes;
  void (*arrange)(Bench& bench);
  std::vector<std::size_t> drainedAfterWrites;  // empty: never waited for
};
void PrintTo(const Drain& c, std::ostream* out) { *out << c.name; }

class DrainTest : public ::testing::TestWithParam<Drain> {};

TEST_P(DrainTest, WaitsOnceAfterTheLastWriteBeforeTheClose) {
  const Drain& c = GetParam();
  Bench bench(c.fileBytes);
  c.arrange(bench);

  bench.Run();

  // Each entry is the number of writes made when the queue was waited for. An empty file still
  // waits once, after 0 writes, and 3·kChunk + 5 bytes wait once, after 4 writes.
  EXPECT_EQ(bench.device->drainedAfterWrites, c.drainedAfterWrites);
  const auto& journal = bench.os.journal;
  const auto drained =
      std::find(journal.begin(), journal.end(), L"DrainDevice " + bench.devicePath);
  const auto closed = std::find(journal.begin(), journal.end(), L"CloseHandle " + bench.devicePath);
  ASSERT_NE(closed, journal.end());
  // With no wait, find returns end. That is never before the close, which the previous check
  // found, so the comparison is false exactly when the list is empty.
  EXPECT_EQ(drained < closed, !c.drainedAfterWrites.empty());
  EXPECT_TRUE(bench.os.AllReleased());
}

INSTANTIATE_TEST_SUITE_P(
    Sends, DrainTest,
    ::testing::Values(Drain{"Empty", 0, NoChange, {0}}, Drain{"OneByte", 1, NoChange, {1}},
                      Drain{"ThreeChunksAndAFew", std::size_t{3} * kChunk + 5, NoChange, {4}},
                      Drain{"ShortWrite",
                            std::size_t{3} * kChunk + 5,
                            [](Bench& bench) {
                              // A short second write ends the send with no wait, as does the
                              // failed fourth write in the next case.
                              bench.device->shortWriteAt = 1;
                              bench.device->shortWriteTakes = 1;
                            },
                            {}},
                      Drain{"FailedWrite",
                            std::size_t{3} * kChunk + 5,
                            [](Bench& bench) { bench.device->failWritesFrom = 3; },
                            {}}),
    ByName());

// ---- The file's errors come back in the result, with everything released. ----

struct FileError {
  const char* name;
  void (*arrange)(MemoryFile& file);
  int cause;
  DWORD osError;
  std::vector<DWORD> writes;
  const wchar_t* causeText = nullptr;  // the program's own, where no OS error says it
};
void PrintTo(const FileError& c, std::ostream* out) { *out << c.name; }

class FileErrorTest : public ::testing::TestWithParam<FileError> {};

TEST_P(FileErrorTest, ComesBackWithEverythingReleased) {
  const FileError& c = GetParam();
  // 3·kChunk bytes, so where a read fails decides how many chunks were already written.
  Bench bench(std::size_t{3} * kChunk);
  c.arrange(*bench.firmware);

  const transfer::Result result = bench.Run();

  ASSERT_EQ(result.outcome, transfer::Outcome::kFileError);
  // Set exactly when the file gave other than its measured length, the cases that bring the
  // program's own cause text.
  EXPECT_EQ(result.notAsMeasured, c.causeText != nullptr);
  // As the dialog raises it for the framework's error box.
  const framework::CFileException error = framework::CFileException::Of(
      result.failure, result.notAsMeasured ? transfer::kCauseNotAsMeasured : nullptr);
  EXPECT_EQ(error.m_cause, c.cause);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(c.osError));
  EXPECT_STREQ(error.m_strFileName, kFirmwarePath);
  EXPECT_STREQ(error.m_causeText, c.causeText);

  // File errors show no message; the caller reports them through the error box instead.
  EXPECT_TRUE(bench.messages.shown.empty());
  EXPECT_EQ(bench.device->writeLengths, c.writes);
  EXPECT_TRUE(bench.os.AllReleased());
}

// Reading a byte more than the reported length also fails. With reportedSize 3·kChunk − 1, the
// writes are kChunk, kChunk and kChunk − 1, and then the extra byte gives endOfFile.
INSTANTIATE_TEST_SUITE_P(
    Operations, FileErrorTest,
    ::testing::Values(FileError{"Length",
                                [](MemoryFile& file) { file.sizeError = ERROR_ACCESS_DENIED; },
                                framework::CFileException::accessDenied,
                                ERROR_ACCESS_DENIED,
                                {}},
                      FileError{"ReadOfTheSecondChunk",
                                [](MemoryFile& file) { file.failReadAt = 1; },
                                framework::CFileException::hardIO,
                                ERROR_GEN_FAILURE,
                                {kChunk}},
                      FileError{"ShrinksBeforeTheSecondRead",
                                [](MemoryFile& file) {
                                  // The first chunk is read and sent. The second read then finds
                                  // kChunk + 10 bytes against the measured 3·kChunk, which is
                                  // endOfFile with no OS error.
                                  file.shrinkAtRead = 1;
                                  file.shrinkToLength = kChunk + 10;
                                },
                                framework::CFileException::endOfFile,
                                0,
                                {kChunk},
                                transfer::kCauseNotAsMeasured},
                      FileError{"EmptiedBeforeTheFirstRead",
                                [](MemoryFile& file) {
                                  file.shrinkAtRead = 0;
                                  file.shrinkToLength = 0;
                                },
                                framework::CFileException::endOfFile,
                                0,
                                {},
                                transfer::kCauseNotAsMeasured},
                      // A /proc file under Wine: length 0, content behind it.
                      FileError{"ReportsNoLengthButHasContent",
                                [](MemoryFile& file) { file.reportedSize = 0; },
                                framework::CFileException::endOfFile,
                                0,
                                {},
                                transfer::kCauseNotAsMeasured},
                      // A sysfs file: a page reported, a few bytes held.
                      FileError{"ReportsMoreThanItHolds",
                                [](MemoryFile& file) {
                                  // 23 bytes held but 4096 reported: the first read falls short
                                  // before any write.
                                  file.bytes.resize(23);
                                  file.reportedSize = 4096;
                                },
                                framework::CFileException::endOfFile,
                                0,
                                {},
                                transfer::kCauseNotAsMeasured},
                      FileError{"HoldsAByteBeyondItsLength",
                                [](MemoryFile& file) { file.reportedSize = file.bytes.size() - 1; },
                                framework::CFileException::endOfFile,
                                0,
                                {kChunk, kChunk, kChunk - 1},
                                transfer::kCauseNotAsMeasured}),
    ByName());

// ---- The printer's lock: one upgrade at a time per printer. ----

TEST(DeviceLock, NameHoldsThePathFoldedWithoutBackslashes) {
  // The appended class tail makes the path like the one discovery returns.
  const std::wstring typical =
      L"\\\\?\\USB#VID_0525&PID_A4A8#5&2F1C0B3&0&1" + discovery_test::kClassTail;
  const struct {
    const char* name;
    std::wstring devicePath;
  } cases[] = {{"typical", typical},
               {"empty", L""},
               {"with backslashes", L"\\\\.\\a\\b\\c"},
               {"of 259 characters", L"\\\\?\\" + std::wstring(255, L'X')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // DeviceLockName writes into a caller buffer of kDeviceLockNameChars.
    wchar_t name[transfer::kDeviceLockNameChars];
    transfer::DeviceLockName(c.devicePath.c_str(), name);
    EXPECT_EQ(std::wstring(name), LockNameOf(c.devicePath));
    // After the "Global\" namespace no backslash may remain, so the whole path stays one name.
    const std::wstring afterNamespace = std::wstring(name).substr(std::wcslen(L"Global\\"));
    EXPECT_EQ(afterNamespace.find(L'\\'), std::wstring::npos);
  }
}

TEST(DeviceLock, IsHeldFromBeforeTheOpenUntilTheDeviceIsClosed) {
  const struct {
    const char* name;
    void (*arrange)(Bench& bench);
    const wchar_t* message;
    bool heldAtShow;
  } cases[] = {
      {"sent", [](Bench&) {}, transfer::kMsgSent, false},
      {"send failed", [](Bench& bench) { bench.device->failWritesFrom = 0; },
       transfer::kMsgSendFailed, true},
      {"device not opened", [](Bench& bench) { bench.device->openError = ERROR_ACCESS_DENIED; },
       transfer::kMsgDeviceNotOpened, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    c.arrange(bench);
    const std::wstring lock = LockNameOf(bench.devicePath);

    bench.Run();

    EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{c.message});
    const auto& journal = bench.os.journal;
    const auto at = [&journal](const std::wstring& event) {
      return std::find(journal.begin(), journal.end(), event) - journal.begin();
    };
    const auto size = static_cast<std::ptrdiff_t>(journal.size());
    // at() gives journal.size() for an absent event, so absence sorts after everything.
    const auto opened = at(L"CreateMutexW " + lock);
    const auto released = at(L"CloseHandle " + lock);
    const auto deviceTried =
        std::find_if(journal.begin(), journal.end(),
                     [&bench](const std::wstring& event) {
                       return StartsWith(event, L"CreateFileW " + bench.devicePath);
                     }) -
        journal.begin();
    ASSERT_LT(released, size);
    EXPECT_LT(opened, deviceTried);
    // If the device was never opened, there is no close. The lock must then outlive the open
    // attempt instead.
    EXPECT_GT(released, at(L"CloseHandle " + bench.devicePath) == size
                            ? deviceTried
                            : at(L"CloseHandle " + bench.devicePath));
    // After a full send the lock is gone before the message. After each failure the message comes
    // while it is still held.
    EXPECT_EQ(released < at(L"Show " + std::wstring(c.message)), !c.heldAtShow);
    EXPECT_TRUE(bench.os.AllReleased());
  }
}

// A second instance presses confirm while the first one sends: it is refused before it opens the
// printer, and the printer receives the first image alone.
class SecondInstanceDuringTheSend final : public platform::ForwardingPlatform {
 public:
  // Forwards every call to the memory platform and interrupts the first instance's send to start a
  // second Upgrade.
  SecondInstanceDuringTheSend(MemoryPlatform& os, const std::wstring& secondImage)
      : ForwardingPlatform(os), secondMessages(os), m_os(os), m_secondImage(secondImage) {}

  BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                 OVERLAPPED* overlapped) override {
    // Runs only at the first write, when the first instance holds the lock and the device, and
    // only once.
    if (!m_secondRan) {
      m_secondRan = true;
      // Calls the memory platform directly rather than this wrapper, so the second run's own
      // writes do not start a third run.
      transfer::Upgrade(m_os, m_secondImage.c_str(), secondMessages);
    }
    return ForwardingPlatform::WriteFile(file, buffer, toWrite, written, overlapped);
  }

  Messages secondMessages;

 private:
  MemoryPlatform& m_os;
  std::wstring m_secondImage;
  bool m_secondRan = false;
};

TEST(DeviceLock, ASecondInstanceSendsNothingWhileTheFirstSends) {
  Bench bench(std::size_t{2} * kChunk + 3);
  // A distinct image of 0x5A bytes: if the printer's bytes match the first file exactly, none of
  // these got in.
  std::vector<BYTE> other(1000, 0x5A);
  bench.os.files.AddFile(L"C:\\work\\other.acl", other);
  SecondInstanceDuringTheSend os(bench.os, L"other.acl");

  transfer::Upgrade(os, kFirmwareName, bench.messages);

  EXPECT_EQ(os.secondMessages.shown, std::vector<std::wstring>{transfer::kMsgDeviceNotOpened});
  EXPECT_EQ(bench.messages.shown, std::vector<std::wstring>{transfer::kMsgSent});
  EXPECT_EQ(bench.device->received, bench.firmware->bytes);
  EXPECT_TRUE(bench.os.AllReleased());
}

}  // namespace
