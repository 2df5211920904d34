// tavi_marlo FILE: the Upgrade command from a terminal, over the kernel's USB printer driver.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "framework/file.h"
#include "linux/arguments.h"
#include "linux/desktop_dialog.h"
#include "linux/exit_status.h"
#include "linux/printer_list.h"
#include "linux/progress_line.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "transfer/messages.h"
#include "transfer/upgrade.h"

namespace {

using platform::linux_os::Utf8FromWide;
using platform::linux_os::WideFromUtf8;

constexpr char kProgram[] = "tavi_marlo";
// Printed only after a device open that failed with EACCES.
constexpr char kAccessRemedy[] =
    "打印机的设备节点属于 lp 组：执行 sudo usermod -aG lp \"$USER\" 后重新登录，再试一次。";
constexpr char kNoDisplay[] = "没有给出固件文件，也没有可显示对话框的桌面";
constexpr char kStopped[] = "已按要求停止发送。";

// Set only by OnStopSignal. The sink polls it during the send, and RunUpgrade reads it afterwards
// to tell a requested stop from some other failed send.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int /*signal*/) { stopRequested = 1; }

// The first Ctrl-C asks to stop after the chunk in flight; the handler then steps aside, so a
// second one ends the program at once, as with a printer that takes nothing.
void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  // SA_RESETHAND restores the default action after the first delivery, which lets a second signal
  // kill the process. SA_RESTART resumes system calls the first signal interrupts, so the chunk in
  // flight is not failed with EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The flush keeps stdout and stderr lines, and the redrawn progress text, in the order they were
// written.
void Write(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

void Line(std::FILE* stream, const std::string& text) { Write(stream, text + "\n"); }

// Receives the Upgrade command's messages and progress. It keeps the last message so RunUpgrade
// can map it to an exit status.
class TerminalSink final : public transfer::MessageSink {
 public:
  explicit TerminalSink(std::unique_ptr<terminal::ProgressLine> progress)
      : progress_(std::move(progress)) {}

  void Show(const wchar_t* text) override {
    // Ends any progress line first, so the message starts on a line of its own.
    Finish();
    // Each message replaces the one before, so the status reflects only the last one shown.
    shown_ = text;
    // Only the message of a sent image goes to stdout. Every other outcome goes to stderr.
    const bool sent = terminal::StatusOfMessage(text) == terminal::kSent;
    Line(sent ? stdout : stderr, Utf8FromWide(text));
  }
  void Progress(ULONGLONG sent, ULONGLONG total) override {
    // progress_ is null when stderr is not a terminal, and progress is then dropped.
    if (progress_) progress_->Update(sent, total);
  }
  bool StopRequested() override { return stopRequested != 0; }

  void Finish() {
    if (progress_) progress_->Finish();
  }
  const std::wstring& Shown() const { return shown_; }

 private:
  std::unique_ptr<terminal::ProgressLine> progress_;
  std::wstring shown_;
};

// The system's reason for the open that failed, and what to do about a refused device node.
void TellOpenFailure(const platform::linux_os::LinuxPlatform& os, bool device) {
  const auto& failure = os.LastOpenFailure();
  // An error of zero means no failed open was recorded, so there is no reason to print.
  if (failure.error == 0) return;
  Line(stderr, std::string(kProgram) + ": " + failure.name + ": " + std::strerror(failure.error));
  if (device && failure.error == EACCES) Line(stderr, kAccessRemedy);
}

int RunUpgrade(const terminal::Arguments& arguments) {
  // The platform's diagnostic texts reach stderr only under --verbose.
  platform::linux_os::LinuxPlatform os(platform::linux_os::Roots(),
                                       [&arguments](const wchar_t* text) {
                                         if (arguments.verbose) Line(stderr, Utf8FromWide(text));
                                       });
  std::unique_ptr<terminal::ProgressLine> progress;
  // The progress line is drawn only on a terminal, so a redirected stderr gets just the message
  // lines.
  if (isatty(STDERR_FILENO) == 1) {
    progress = std::make_unique<terminal::ProgressLine>(
        [](const std::string& text) { Write(stderr, text); });
  }
  TerminalSink sink(std::move(progress));
  const std::wstring path = WideFromUtf8(arguments.file);
  try {
    transfer::Upgrade(os, path.c_str(), sink);
  } catch (const framework::CFileException& error) {
    // Ends the progress line before the error text, so the error line does not join it.
    sink.Finish();
    std::string text = Utf8FromWide(error.ErrorText(nullptr).c_str());
    std::replace(text.begin(), text.end(), '\n', ' ');  // one line
    Line(stderr, text);
    return terminal::kFileReadError;
  } catch (const std::bad_alloc&) {
    sink.Finish();
    Line(stderr, Utf8FromWide(transfer::kMsgNoMemory));
    return terminal::kNoMemory;
  }
  // A last message that matches no row in the status table gives kInternalError.
  const terminal::ExitStatus status = terminal::StatusOfMessage(sink.Shown().c_str());
  if (status == terminal::kDeviceNotOpened || status == terminal::kFileNotOpened) {
    TellOpenFailure(os, status == terminal::kDeviceNotOpened);
  }
  // A requested stop reaches here as a failed send. This line tells the user it was their request.
  if (status == terminal::kSendFailed && stopRequested != 0) Line(stderr, kStopped);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const terminal::Arguments arguments = terminal::ParseArguments(argc, argv);
  // Help, version and the listing all exit with status 0, the same value as a sent image.
  switch (arguments.action) {
    case terminal::Arguments::Action::kUsageError:
      Line(stderr, std::string(kProgram) + ": " + arguments.problem);
      Write(stderr, terminal::UsageText());
      return terminal::kUsage;
    case terminal::Arguments::Action::kHelp:
      Write(stdout, terminal::UsageText());
      return terminal::kSent;
    case terminal::Arguments::Action::kVersion:
      Line(stdout, std::string(kProgram) + " " + TAVI_VERSION);
      return terminal::kSent;
    case terminal::Arguments::Action::kList: {
      platform::linux_os::LinuxPlatform os;
      Write(stdout, Utf8FromWide(terminal::ListPrinters(os).c_str()));
      return terminal::kSent;
    }
    case terminal::Arguments::Action::kUpgrade:
      break;
  }
  // Without a file the user meets the dialog, where there is a desktop to show it on.
  if (!arguments.fileGiven) {
    if (desktop::OpenDisplay(&argc, &argv)) return desktop::RunDialog(arguments.verbose);
    Line(stderr, std::string(kProgram) + ": " + kNoDisplay);
    Write(stderr, terminal::UsageText());
    return terminal::kUsage;
  }
  // Handlers are installed only once a file upgrade is certain, so the dialog and the other
  // actions keep the default Ctrl-C behaviour.
  CatchStopSignals();
  return RunUpgrade(arguments);
}
