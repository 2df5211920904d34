// tavi_marlo FILE: the Upgrade command from a terminal, over the kernel's USB printer driver.
// Without a file, on a desktop, it hands over to the dialog program.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "linux/arguments.h"
#include "linux/console.h"
#include "linux/exit_status.h"
#include "linux/printer_list.h"
#include "linux/progress_line.h"
#include "linux/runner.h"
#include "linux/stop_signals.h"
#include "facts/facts.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "transfer/outcome.h"

namespace {

using platform::linux_os::Utf8FromWide;
using terminal::Console;
using terminal::kProgram;

// Shown by TellReport after the errno line, when a printer node could not be opened for lack of
// permission.
constexpr char kAccessRemedy[] =
    "没有写这台打印机的权限。坐在这台电脑前：装好 " TAVI_TERMINAL_PACKAGE
    " 软件包后把打印机拔下再插上；服务或远程登录：sudo usermod -aG lp \"$USER\"，重新登录后再试。";
constexpr char kNoDisplay[] = "没有给出固件文件，也没有可显示对话框的桌面";
constexpr char kNoDialog[] = "没有给出固件文件；桌面上的升级对话框由软件包 " TAVI_DIALOG_PACKAGE
                             " 提供（sudo apt install " TAVI_DIALOG_PACKAGE "）";

// Either variable set and non-empty counts as a desktop.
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
  // readlink neither terminates the text nor says if it was cut, so a length filling the 4096-byte
  // buffer is refused as possibly truncated.
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return "";
  self.resize(static_cast<std::size_t>(length));
  // Keeps everything up to and including the last slash, then appends the dialog program's name.
  return self.substr(0, self.rfind('/') + 1) + TAVI_DIALOG_PROGRAM;
}

// Gives the process to the dialog program; returns only when it is not there.
int OpenDialog(Console& console, bool verbose) {
  const std::string dialog = DialogProgram();
  // A dialog program that is absent or not executable falls through to the kNoDialog notice and a
  // usage status.
  if (!dialog.empty() && access(dialog.c_str(), X_OK) == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
    // Without --verbose the null second entry ends argv early, so the dialog gets no arguments.
    const char* argv[] = {dialog.c_str(), verbose ? "--verbose" : nullptr, nullptr};
    execv(dialog.c_str(), const_cast<char* const*>(argv));
    // execv returns only on failure, with errno telling why.
    console.ErrLine(std::string(kProgram) + ": " + dialog + ": " + std::strerror(errno));
    return terminal::kInternalError;
  }
  console.ErrLine(std::string(kProgram) + ": " + kNoDialog);
  return terminal::kUsage;
}

std::size_t TerminalWidth() {
  winsize size = {};
  // Gives 0 when standard error is no terminal or its size is unknown.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool TerminalClears() {
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// The progress line on standard error, when that is a terminal; null otherwise.
std::unique_ptr<terminal::ProgressLine> TerminalProgress(Console& console) {
  if (isatty(STDERR_FILENO) != 1) return nullptr;
  return std::make_unique<terminal::ProgressLine>(
      [&console](const std::string& text) { console.Err(text); }, TerminalWidth, TerminalClears());
}

// Bridges the runner's progress to the terminal line, and tells the stop-signal thread whether a
// line is drawn, so its notice starts on a line of its own.
class TerminalWatcher final : public runner::Watcher {
 public:
  explicit TerminalWatcher(Console& console) : m_progress(TerminalProgress(console)) {}

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    if (!m_progress) return;
    m_progress->Update(sent, total);
    // Drawn may stay false, for instance before anything was worth showing, and then the notice
    // needs no leading newline.
    terminal::SetProgressShown(m_progress->Drawn());
  }
  bool StopRequested() override { return terminal::StopRequested(); }

  void Finish() {
    if (m_progress) m_progress->Finish();
    // Cleared after Finish, so a later stop notice does not add a blank line.
    terminal::SetProgressShown(false);
  }

 private:
  std::unique_ptr<terminal::ProgressLine> m_progress;
};

// The lines that tell one send's outcome: its message, then why an open failed or how far a
// stopped send came. `prefix` names the printer when several were sent to.
void TellReport(Console& console, const runner::Report& report, const std::string& prefix) {
  std::string message = report.message;
  std::replace(message.begin(), message.end(), '\n', ' ');  // one line
  // A sent image's message goes to standard output; every other outcome's goes to standard error.
  if (report.outcome == transfer::Outcome::kSent) {
    console.OutLine(prefix + message);
  } else {
    console.ErrLine(prefix + message);
  }
  if (report.openError != 0) {
    console.ErrLine(std::string(kProgram) + ": " + report.openedName + ": " +
                    std::strerror(report.openError));
    // The permission remedy follows only a device open refused with EACCES, not a file that could
    // not be opened.
    if (report.outcome == transfer::Outcome::kDeviceNotOpened && report.openError == EACCES) {
      console.ErrLine(kAccessRemedy);
    }
  }
  // A stopped send also tells how many bytes of the total were sent.
  if (report.outcome == transfer::Outcome::kStopped) {
    console.ErrLine(std::string(kProgram) + ": " + prefix + "已发送 " +
                    std::to_string(report.sent) + " / " + std::to_string(report.total) + " 字节");
  }
}

std::string NoDeviceMessage() {
  return Utf8FromWide(transfer::MessageOf(transfer::Outcome::kNoDevice));
}

// A printer of this tool's identifiers that is plugged in but that the driver does not hold
// is not a cable to check: say which it is and what holds it.
void TellUnheld(Console& console, const std::vector<terminal::Printer>& printers) {
  for (const terminal::Printer& printer : printers) {
    // Printers the driver holds have an empty unheld name and are skipped.
    if (printer.unheld.name.empty()) continue;
    console.ErrLine(std::string(kProgram) + ": " + terminal::Named(printer) +
                    " 是本工具的打印机（" + Utf8FromWide(printer.vendor.c_str()) + ":" +
                    Utf8FromWide(printer.product.c_str()) + "），但内核的 usblp 驱动没有接管它：" +
                    terminal::UnheldReason(printer.unheld));
  }
}

int SendOne(Console& console, const terminal::Arguments& arguments, const std::wstring& port,
            const std::vector<terminal::Printer>& printers) {
  TerminalWatcher watcher(console);
  // An empty port leaves the choice of printer to RunUpgrade.
  const runner::Report report =
      runner::RunUpgrade(arguments.file, arguments.verbose, watcher, port);
  watcher.Finish();
  TellReport(console, report, "");
  // The unheld printers are listed only when no printer was found, since they may explain why.
  if (report.outcome == transfer::Outcome::kNoDevice) TellUnheld(console, printers);
  return terminal::StatusOf(report.outcome);
}

// One send of several at once, on a thread of its own with a platform object of its own.
class Stream final : public runner::Watcher {
 public:
  // m_thread is declared last, so it starts after m_printer and the atomics exist. The worker
  // captures `arguments` by reference, so the caller's Arguments must outlive the Stream.
  Stream(terminal::Printer printer, const terminal::Arguments& arguments)
      : m_printer(std::move(printer)), m_thread([this, &arguments] {
          m_report = runner::RunUpgrade(arguments.file, arguments.verbose, *this, m_printer.port);
          // Set only after m_report is written by the worker.
          m_done.store(true);
        }) {}
  // Joining in the destructor keeps the worker from outliving the members it writes.
  ~Stream() override { Join(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    // Written from the worker thread and read by the drawing loop through Percent.
    m_total.store(total);
    m_sent.store(sent);
  }
  bool StopRequested() override { return terminal::StopRequested(); }

  bool Done() const { return m_done.load(); }
  unsigned Percent() const {
    const std::uint64_t total = m_total.load();
    // With total 0 it reads 0 until done, then 100; with 512 of 2048 bytes sent, 512 * 100 / 2048
    // = 25.
    return total == 0 ? (Done() ? 100U : 0U) : static_cast<unsigned>(m_sent.load() * 100 / total);
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  const terminal::Printer& Printer() const { return m_printer; }
  const runner::Report& Result() const { return m_report; }  // once joined

 private:
  terminal::Printer m_printer;
  std::atomic<std::uint64_t> m_sent{0};
  std::atomic<std::uint64_t> m_total{0};
  std::atomic<bool> m_done{false};
  runner::Report m_report;
  std::thread m_thread;
};

int SendAll(Console& console, const terminal::Arguments& arguments,
            const std::vector<terminal::Printer>& printers) {
  // Only reachable printers of ours are sent to; none ends with kNoPrinter after the unheld
  // notices.
  const std::vector<terminal::Printer> ours = terminal::OursReachable(printers);
  if (ours.empty()) {
    console.ErrLine(NoDeviceMessage());
    TellUnheld(console, printers);
    return terminal::kNoPrinter;
  }
  // One shared progress line for all streams, null when standard error is no terminal.
  const std::unique_ptr<terminal::ProgressLine> progress = TerminalProgress(console);
  std::vector<std::unique_ptr<Stream>> streams;
  streams.reserve(ours.size());
  for (const terminal::Printer& printer : ours) {
    // Each Stream starts its own thread in its constructor, so all sends run at once from here.
    streams.push_back(std::make_unique<Stream>(printer, arguments));
  }
  for (;;) {
    // Computed before drawing, so the last draw shows every stream's final share before the loop
    // ends.
    const bool done = std::all_of(streams.begin(), streams.end(),
                                  [](const auto& stream) { return stream->Done(); });
    if (progress) {
      std::vector<std::pair<std::string, unsigned>> shares;
      shares.reserve(streams.size());
      for (const auto& stream : streams) {
        shares.emplace_back(Utf8FromWide(stream->Printer().port.c_str()), stream->Percent());
      }
      // FormatShares fits the port names and percentages into the terminal's columns.
      progress->Draw(terminal::FormatShares(shares, progress->TerminalColumns()));
      terminal::SetProgressShown(true);
    }
    if (done) break;
    // The shares are redrawn every 100 ms until every stream is done.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (progress) progress->Finish();
  terminal::SetProgressShown(false);

  // Stays kSent unless a send fails; the first failure's status is kept and later failures do not
  // replace it.
  int status = terminal::kSent;
  std::size_t sent = 0;
  for (const auto& stream : streams) {
    // Joined before Result is read, as Result requires.
    stream->Join();
    const runner::Report& report = stream->Result();
    TellReport(console, report, terminal::Named(stream->Printer()) + "：");
    if (report.outcome == transfer::Outcome::kSent) {
      ++sent;
    } else if (status == terminal::kSent) {
      status = terminal::StatusOf(report.outcome);
    }
  }
  // The summary gives how many of the printers were sent to; it goes to standard output only when
  // all were.
  const std::string summary = std::string(kProgram) + ": 已发送到 " +
                              std::to_string(streams.size()) + " 台打印机中的 " +
                              std::to_string(sent) + " 台";
  if (status == terminal::kSent) {
    console.OutLine(summary);
  } else {
    console.ErrLine(summary);
  }
  return status;
}

int Send(Console& console, const terminal::Arguments& arguments) {
  // Signals are caught before any thread is made, so every send thread inherits the blocked mask.
  terminal::CatchStopSignals();
  // An empty path is refused before any printer is looked for.
  if (arguments.file.empty()) return SendOne(console, arguments, L"", {});
  std::vector<terminal::Printer> printers;
  {
    // The platform object lives only for the listing; SendAll's streams and RunUpgrade do not use
    // it.
    platform::linux_os::LinuxPlatform os;
    printers = terminal::FindPrinters(os, platform::linux_os::Roots());
  }
  if (arguments.all) return SendAll(console, arguments, printers);
  if (arguments.portGiven) {
    const terminal::Printer* chosen = terminal::PrinterNamed(printers, arguments.port);
    // A named printer must exist and be ours; otherwise the message tells whether no printer has
    // that name or it has other identifiers.
    if (chosen == nullptr || !chosen->ours) {
      console.ErrLine(NoDeviceMessage());
      console.ErrLine(std::string(kProgram) + ": " +
                      (chosen == nullptr
                           ? "没有端口名或设备节点为 " + arguments.port + " 的打印机（见 " +
                                 kProgram + " --list）"
                           : terminal::Named(*chosen) + " 是另一台打印机（" +
                                 Utf8FromWide(chosen->vendor.c_str()) + ":" +
                                 Utf8FromWide(chosen->product.c_str()) + "），不是本工具升级的 " +
                                 TAVI_VENDOR_ID ":" TAVI_PRODUCT_ID));
      return terminal::kNoPrinter;
    }
    return SendOne(console, arguments, chosen->port, printers);
  }
  const std::vector<terminal::Printer> ours = terminal::OursReachable(printers);
  // More than one printer of ours: a notice names the first, which gets the image, and points to
  // --port and --all.
  if (ours.size() > 1) {
    console.ErrLine(std::string(kProgram) + ": 连接着 " + std::to_string(ours.size()) +
                    " 台本工具的打印机，发送到第一台 " + terminal::Named(ours.front()) +
                    "；用 --port 选择另一台，或用 --all 发送到全部");
  }
  // An empty port again leaves the choice to RunUpgrade.
  return SendOne(console, arguments, L"", printers);
}

}  // namespace

int main(int argc, char** argv) {
  Console console;
  const terminal::Arguments arguments = terminal::ParseArguments(argc, argv);
  // Maps whether the output was written to kSent or kInternalError, so a failed write to standard
  // output is not a success.
  const auto told = [](bool written) {
    return written ? terminal::kSent : terminal::kInternalError;
  };
  switch (arguments.action) {
    case terminal::Arguments::Action::kUsageError:
      // The problem, then the usage text, both on standard error.
      console.ErrLine(std::string(kProgram) + ": " + arguments.problem);
      console.Err(terminal::UsageText());
      return terminal::kUsage;
    case terminal::Arguments::Action::kHelp:
      return told(console.Out(terminal::UsageText()));
    case terminal::Arguments::Action::kVersion:
      return told(console.OutLine(std::string(kProgram) + " " + TAVI_VERSION));
    case terminal::Arguments::Action::kList: {
      platform::linux_os::LinuxPlatform os;
      const auto printers = terminal::FindPrinters(os, platform::linux_os::Roots());
      return told(console.Out(arguments.json ? terminal::ListJson(printers)
                                             : terminal::ListText(printers)));
    }
    case terminal::Arguments::Action::kUpgrade:
      break;
  }
  // A file given always means a send, on a desktop or not.
  if (arguments.fileGiven) return Send(console, arguments);
  // Without a file the user meets the dialog, where there is a desktop to show it on.
  if (OnDesktop()) return OpenDialog(console, arguments.verbose);
  // No file and no desktop: a usage error with the usage text.
  console.ErrLine(std::string(kProgram) + ": " + kNoDisplay);
  console.Err(terminal::UsageText());
  return terminal::kUsage;
}
