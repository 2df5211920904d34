// The upgrade through the dialog, as a person does it: type or keep a path, press 确定, read the
// message; with simulated printers whose device paths lead to files of this system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/printers/fake_printer.h"
#include "tests/wine/harness/pipe_printer.h"
#include "tests/wine/harness/printers.h"
#include "tests/wine/harness/tool_test.h"
#include "transfer/messages.h"

namespace {

using harness::Background;
using harness::DriverOutput;
using harness::PipePrinter;
using harness::Printers;
using harness::ReadFile;
using harness::RunResult;
using harness::ToolTest;
using harness::WineSession;

const fake::Printer kPrinter = fake::Ours(1);
// The tool's own texts; the unit tests hold their independent spelling.
const std::string kNoFile = harness::Utf8(transfer::kMsgNoFile);
const std::string kNoDevice = harness::Utf8(transfer::kMsgNoDevice);
const std::string kDeviceNotOpened = harness::Utf8(transfer::kMsgDeviceNotOpened);
const std::string kFileNotOpened = harness::Utf8(transfer::kMsgFileNotOpened);
const std::string kSendFailed = harness::Utf8(transfer::kMsgSendFailed);
const std::string kSent = harness::Utf8(transfer::kMsgSent);
constexpr std::size_t kChunk = 65536;

// Bytes that differ from chunk to chunk, so that a repeated or stale chunk shows.
std::string Image(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242U;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

class TransferTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    m_sink = m_folder + "/printer.bin";
    harness::WriteFile(m_sink, "");
  }

  void AttachPrinter(const std::string& sink) { ASSERT_TRUE(m_printers.Attach(kPrinter, sink)); }

  void WriteImage(const std::string& bytes, const std::string& name = "tavi_fw_all.acl") {
    harness::WriteFile(m_folder + "/" + name, bytes);
  }

  // Presses 确定 and reads the message; checks what every message shares, and that the dialog
  // stays open with the path unchanged.
  std::string Confirm() {
    const std::string path = PathText();
    Click(1);
    const DriverOutput box = AnswerMessageBox(60000);
    EXPECT_EQ(box["box.caption"], "tavi_marlo");
    EXPECT_EQ(box["box.owner"], "dialog");
    EXPECT_EQ(box["box.icon"], "exclamation");
    EXPECT_EQ(box["box.buttons"], "OK");
    EXPECT_EQ(box["box.dialog_enabled"], "0") << "the box is modal to the dialog";
    EXPECT_TRUE(m_tool.Running()) << "the dialog closed";
    EXPECT_EQ(PathText(), path);
    return box["box.text"];
  }

  Printers m_printers;
  std::string m_sink;
};

TEST_F(TransferTest, EmptyPathAsksForAFile) {
  AttachPrinter(m_sink);
  StartTool();
  SetPath("");
  EXPECT_EQ(Confirm(), kNoFile);
}

TEST_F(TransferTest, WithoutAPrinterNothingIsOpened) {
  StartTool();
  EXPECT_EQ(Confirm(), kNoDevice);
  // Blanks are a name too, and still no printer.
  SetPath("   ");
  EXPECT_EQ(Confirm(), kNoDevice);
}

TEST_F(TransferTest, APrinterThatCannotBeOpened) {
  AttachPrinter(m_folder + "/nowhere");  // a dangling link
  WriteImage(Image(10));
  StartTool();
  EXPECT_EQ(Confirm(), kDeviceNotOpened);
}

TEST_F(TransferTest, FilesThatCannotBeOpenedSendNothing) {
  AttachPrinter(m_sink);
  StartTool();
  // Missing.
  SetPath("missing.acl");
  EXPECT_EQ(Confirm(), kFileNotOpened);
  // A path of 260 characters, to a file that exists under a shorter name.
  const std::string windowsFolder = WineSession::WindowsPath(m_folder) + "\\";
  const std::string longName(260 - windowsFolder.size(), 'a');
  ASSERT_LT(longName.size(), 255U);
  WriteImage(Image(10), longName);
  SetPath(windowsFolder + longName);
  EXPECT_EQ(Confirm(), kFileNotOpened);
  // Blanks, with a printer there.
  SetPath("   ");
  EXPECT_EQ(Confirm(), kFileNotOpened);
  EXPECT_EQ(ReadFile(m_sink).size(), 0U);
}

TEST_F(TransferTest, AFileHeldOpenByAnotherProgram) {
  AttachPrinter(m_sink);
  WriteImage(Image(1000));
  StartTool();
  Background holder;
  const std::string log = m_folder + "/holder.log";
  ASSERT_TRUE(holder.Start({"wine", TAVI_X64_DIR "/tavi_driver.exe", "hold",
                            WineSession::WindowsPath(m_folder + "/tavi_fw_all.acl"), "60000"},
                           m_folder, log));
  for (int i = 0; i < 200 && ReadFile(log).find("held=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(ReadFile(log).find("held=1"), std::string::npos) << ReadFile(log);
  EXPECT_EQ(Confirm(), kFileNotOpened);
  EXPECT_EQ(ReadFile(m_sink).size(), 0U);
}

// Printers that are devices, as a real one is, rather than files: the last write to one is
// followed by the wait for its queue, which a device that takes everything passes at once.
struct DevicePrinter {
  const char* device;
  std::size_t bytes;
  const std::string* told;
};

class DevicePrinterTest : public TransferTest,
                          public ::testing::WithParamInterface<DevicePrinter> {};

TEST_P(DevicePrinterTest, TellsWhatTheDeviceTook) {
  AttachPrinter(GetParam().device);
  WriteImage(Image(GetParam().bytes));
  StartTool();
  EXPECT_EQ(Confirm(), *GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Devices, DevicePrinterTest,
                         ::testing::Values(DevicePrinter{"/dev/null", 3 * kChunk + 1, &kSent},
                                           DevicePrinter{"/dev/full", 3 * kChunk, &kSendFailed}));

TEST_F(TransferTest, AShortWriteFailsTheSend) {
  if (geteuid() != 0) GTEST_SKIP() << "a small file system needs root to mount";
  const std::string small = m_folder + "/small";
  std::filesystem::create_directories(small);
  // Room for three chunks and a bit: the fourth write is cut short.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=200k") != 0) {
    GTEST_SKIP() << "no small file system could be mounted here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  harness::WriteFile(small + "/printer.bin", "");
  AttachPrinter(small + "/printer.bin");
  const std::string image = Image(8 * kChunk);
  WriteImage(image);
  StartTool();
  EXPECT_EQ(Confirm(), kSendFailed);
  const std::string got = ReadFile(small + "/printer.bin");
  EXPECT_LT(got.size(), image.size());
  EXPECT_EQ(got, image.substr(0, got.size())) << "what arrived is the image's beginning";
}

// Sizes around the chunk boundaries, and none at all.
class SentSizeTest : public TransferTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SentSizeTest, ThePrinterReceivesTheFileUnchanged) {
  AttachPrinter(m_sink);
  const std::string image = Image(GetParam());
  WriteImage(image);
  StartTool();
  EXPECT_EQ(Confirm(), kSent);
  const std::string got = ReadFile(m_sink);
  EXPECT_EQ(got.size(), image.size());
  EXPECT_TRUE(got == image) << "the printer received other bytes than the file's";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SentSizeTest,
                         ::testing::Values(0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 5,
                                           1024 * 1024 + 17));

TEST_F(TransferTest, TheRightPrinterAmongSeveralReceivesIt) {
  const std::string other = m_folder + "/other.bin";
  const std::string ours = m_folder + "/ours.bin";
  harness::WriteFile(other, "");
  harness::WriteFile(ours, "");
  ASSERT_TRUE(m_printers.Attach(fake::Other("04b8", "0001", 1, "A1"), other));
  ASSERT_TRUE(m_printers.Attach(fake::Ours(2, "B2"), ours));
  ASSERT_TRUE(m_printers.Attach(fake::Other("0525", "a4a9", 3, "C3"), other));
  const std::string image = Image(2 * kChunk + 3);
  WriteImage(image);
  StartTool();
  EXPECT_EQ(Confirm(), kSent);
  EXPECT_TRUE(ReadFile(ours) == image);
  EXPECT_EQ(ReadFile(other).size(), 0U);
}

TEST_F(TransferTest, ABrowsedFileIsSentAndTheButtonCanBePressedAgain) {
  AttachPrinter(m_sink);
  const std::string image = Image(kChunk + 100);
  WriteImage(image, "chosen.acl");
  StartTool();
  Click(1001);
  const std::string chosen = WineSession::WindowsPath(m_folder + "/chosen.acl");
  const auto files = session().Driver({"filedlg", harness::kDialogCaption, "open", chosen});
  ASSERT_EQ(files.exitCode, 0) << files.out;
  EXPECT_EQ(PathText(), harness::DoubledBackslashes(chosen));
  EXPECT_EQ(Confirm(), kSent);
  EXPECT_TRUE(ReadFile(m_sink) == image);
  // The device path opens existing files without truncating them: start the sink afresh.
  harness::WriteFile(m_sink, "");
  EXPECT_EQ(Confirm(), kSent);
  EXPECT_TRUE(ReadFile(m_sink) == image);
}

// A file whose length is not its content is the file's error, shown with the file-error box.
TEST_F(TransferTest, AFileWhoseLengthIsNotItsContentIsAFileError) {
  AttachPrinter(m_sink);
  StartTool();
  // Wine reports 0 bytes for it; reading it gives the processor's description.
  SetPath("Z:\\proc\\cpuinfo");
  Click(1);
  const DriverOutput box = AnswerMessageBox();
  EXPECT_EQ(box["box.icon"], "stop");
  EXPECT_EQ(box["box.owner"], "dialog");
  EXPECT_EQ(box["box.buttons"], "OK");
  EXPECT_NE(box["box.text"].find("Z:\\\\proc\\\\cpuinfo"), std::string::npos) << box["box.text"];
  EXPECT_EQ(box["box.text"].find(kSent), std::string::npos);
  EXPECT_EQ(box["box.text"].find(kSendFailed), std::string::npos);
  EXPECT_TRUE(m_tool.Running());
  EXPECT_EQ(ReadFile(m_sink), "");
}

// The first tool's send stops once the pipe printer is full, so a second tool presses 确定 while
// the first holds the printer.
TEST_F(TransferTest, ASecondToolIsRefusedWhileTheFirstSends) {
  PipePrinter pipe(m_folder + "/printer.fifo");
  ASSERT_TRUE(pipe.Ready());
  AttachPrinter(m_folder + "/printer.fifo");
  const std::string first = Image(8 * kChunk);
  WriteImage(first);
  StartTool();
  Click(1);
  ASSERT_TRUE(pipe.WaitWritten(std::chrono::seconds(20))) << "the first tool sent nothing";

  const std::string secondFolder = session().NewFolder("second-tool");
  harness::WriteFile(secondFolder + "/tavi_fw_all.acl", std::string(3 * kChunk, 'B'));
  harness::Tool second;
  ASSERT_TRUE(second.Start(secondFolder)) << harness::ReadFile(second.Log());
  // The driver works the dialog that answers: the second tool's, while the first one sends.
  Click(1);
  const DriverOutput refused = AnswerMessageBox(20000);
  EXPECT_EQ(refused["box.text"], kDeviceNotOpened);

  const std::string received = pipe.Drain(first.size() + 1, std::chrono::seconds(3));
  const RunResult sent = session().Driver({"window-with-text", kSent, "20000"});
  EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  EXPECT_TRUE(received == first) << "the printer received " << received.size()
                                 << " bytes, not the first tool's image alone";
  EXPECT_EQ(received.find("BBBBBBBB"), std::string::npos) << "bytes of the second image";
}

}  // namespace
