// tavi_marlo FILE: the Upgrade command from a terminal, over the kernel's USB printer driver.
// Without a file, on a desktop, it hands over to the dialog program.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/arguments.h"
#include "linux/console.h"
#include "linux/exit_status.h"
#include "linux/printer_list.h"
#include "linux/progress_line.h"
#include "linux/runner.h"
#include "linux/stop_signals.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"

namespace {

using terminal::Console;
using terminal::kProgram;

constexpr char kAccessRemedy[] =
    "没有写这台打印机的权限。坐在这台电脑前：装好 " TAVI_TERMINAL_PACKAGE
    " 软件包后把打印机拔下再插上；服务或远程登录：sudo usermod -aG lp \"$USER\"，重新登录后再试。";
constexpr char kNoDisplay[] = "没有给出固件文件，也没有可显示对话框的桌面";
constexpr char kNoDialog[] = "没有给出固件文件；桌面上的升级对话框由软件包 " TAVI_DIALOG_PACKAGE
                             " 提供（sudo apt install " TAVI_DIALOG_PACKAGE "）";

bool OnDesktop() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// The dialog program beside this one: both are installed into one folder, and a build tree
// keeps them together too. A program found elsewhere might not be ours.
std::string DialogProgram() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return "";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + TAVI_DIALOG_PROGRAM;
}

// Gives the process to the dialog program; returns only when it is not there.
int OpenDialog(Console& console, bool verbose) {
  const std::string dialog = DialogProgram();
  if (!dialog.empty() && access(dialog.c_str(), X_OK) == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
    const char* argv[] = {dialog.c_str(), verbose ? "--verbose" : nullptr, nullptr};
    execv(dialog.c_str(), const_cast<char* const*>(argv));
    console.ErrLine(std::string(kProgram) + ": " + dialog + ": " + std::strerror(errno));
    return terminal::kInternalError;
  }
  console.ErrLine(std::string(kProgram) + ": " + kNoDialog);
  return terminal::kUsage;
}

std::size_t TerminalWidth() {
  winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool TerminalClears() {
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

class TerminalWatcher final : public runner::Watcher {
 public:
  explicit TerminalWatcher(Console& console) {
    if (isatty(STDERR_FILENO) != 1) return;
    m_progress = std::make_unique<terminal::ProgressLine>(
        [&console](const std::string& text) { console.Err(text); }, TerminalWidth,
        TerminalClears());
  }

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    if (!m_progress) return;
    m_progress->Update(sent, total);
    terminal::SetProgressShown(m_progress->Drawn());
  }
  bool StopRequested() override { return terminal::StopRequested(); }

  void Finish() {
    if (m_progress) m_progress->Finish();
    terminal::SetProgressShown(false);
  }

 private:
  std::unique_ptr<terminal::ProgressLine> m_progress;
};

int Send(Console& console, const terminal::Arguments& arguments) {
  terminal::CatchStopSignals();
  TerminalWatcher watcher(console);
  const runner::Report report = runner::RunUpgrade(arguments.file, arguments.verbose, watcher);
  watcher.Finish();

  std::string message = report.message;
  std::replace(message.begin(), message.end(), '\n', ' ');  // one line
  if (report.outcome == transfer::Outcome::kSent) {
    console.OutLine(message);
  } else {
    console.ErrLine(message);
  }
  if (report.openError != 0) {
    console.ErrLine(std::string(kProgram) + ": " + report.openedName + ": " +
                    std::strerror(report.openError));
    if (report.outcome == transfer::Outcome::kDeviceNotOpened && report.openError == EACCES) {
      console.ErrLine(kAccessRemedy);
    }
  }
  if (report.outcome == transfer::Outcome::kStopped) {
    console.ErrLine(std::string(kProgram) + ": 已发送 " + std::to_string(report.sent) + " / " +
                    std::to_string(report.total) + " 字节");
  }
  return terminal::StatusOf(report.outcome);
}

}  // namespace

int main(int argc, char** argv) {
  Console console;
  const terminal::Arguments arguments = terminal::ParseArguments(argc, argv);
  const auto told = [](bool written) {
    return written ? terminal::kSent : terminal::kInternalError;
  };
  switch (arguments.action) {
    case terminal::Arguments::Action::kUsageError:
      console.ErrLine(std::string(kProgram) + ": " + arguments.problem);
      console.Err(terminal::UsageText());
      return terminal::kUsage;
    case terminal::Arguments::Action::kHelp:
      return told(console.Out(terminal::UsageText()));
    case terminal::Arguments::Action::kVersion:
      return told(console.OutLine(std::string(kProgram) + " " + TAVI_VERSION));
    case terminal::Arguments::Action::kList: {
      platform::linux_os::LinuxPlatform os;
      return told(console.Out(
          platform::linux_os::Utf8FromWide(terminal::ListPrinters(os).c_str())));
    }
    case terminal::Arguments::Action::kUpgrade:
      break;
  }
  if (arguments.fileGiven) return Send(console, arguments);
  // Without a file the user meets the dialog, where there is a desktop to show it on.
  if (OnDesktop()) return OpenDialog(console, arguments.verbose);
  console.ErrLine(std::string(kProgram) + ": " + kNoDisplay);
  console.Err(terminal::UsageText());
  return terminal::kUsage;
}
