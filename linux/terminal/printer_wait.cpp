#include "linux/terminal/printer_wait.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "facts/facts.h"
#include "linux/language/language.h"
#include "linux/runner/runner.h"
#include "cli/exit_status.h"
#include "linux/terminal/image_file.h"
#include "linux/terminal/printer_choice.h"
#include "linux/terminal/printer_list.h"
#include "linux/terminal/printer_wording.h"
#include "cli/result_json.h"
#include "linux/terminal/stop_signals.h"
#include "linux/terminal/unheld_notice.h"
#include "platform/linux/printer_watch.h"
#include "platform/linux/utf8.h"
#include "transfer/outcome.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

using cli::Format;
using cli::Tr;
using platform::linux_os::NodeSettling;
using platform::linux_os::Utf8FromWide;
using std::chrono::steady_clock;

// Printers plugged in together (a hub switched on) come a moment apart: --all, once it has
// waited, sends when no more of ours have come for this long.
constexpr std::chrono::milliseconds kGathering{1000};

enum class Readiness {
  kReady,     // send now (or let the choice say why not, for a --port of another's printer)
  kAbsent,    // nothing to send to yet
  kSettling,  // there is, but a node of it is in its first moments: look again soon
};

Readiness Ready(const std::vector<Printer>& printers, const cli::Arguments& arguments,
                NodeSettling& settling) {
  std::vector<const Printer*> targets;
  if (arguments.portGiven) {
    const Printer* named = PrinterNamed(printers, arguments.port);
    if (named != nullptr && !named->ours) return Readiness::kReady;
    if (named != nullptr) targets.push_back(named);
  } else if (arguments.all) {
    for (const Printer& printer : printers) {
      if (printer.ours && printer.reachable) targets.push_back(&printer);
    }
  } else {
    const Printer* first = FirstHeldOfOurs(printers);
    if (first != nullptr && first->reachable) targets.push_back(first);
  }
  if (targets.empty()) return Readiness::kAbsent;
  // Each looked at, so that each starts its first moments now.
  bool settled = true;
  for (const Printer* target : targets) {
    if (settling.StillSettling(Utf8FromWide(target->node.c_str()))) settled = false;
  }
  return settled ? Readiness::kReady : Readiness::kSettling;
}

std::string WaitingLine(const cli::Arguments& arguments) {
  std::string line;
  if (arguments.portGiven) {
    line += Format(Tr("等待打印机 %s 接上，并由内核的 usblp 驱动接管"), arguments.port.c_str());
  } else if (arguments.all) {
    line += Format(Tr("等待至少一台本工具的打印机（%s:%s）接上，并由内核的 usblp 驱动接管"),
                   TAVI_VENDOR_ID, TAVI_PRODUCT_ID);
  } else {
    line += Format(Tr("等待本工具的打印机（%s:%s）接上，并由内核的 usblp 驱动接管"), TAVI_VENDOR_ID,
                   TAVI_PRODUCT_ID);
  }
  if (arguments.waitLimited) line += Format(Tr("，最多 %u 秒"), arguments.waitSeconds);
  return line + Tr("……（按 Ctrl-C 停止）");
}

}  // namespace

std::optional<int> WaitForPrinter(Console& console, platform::linux_os::LinuxPlatform& os,
                                  const platform::linux_os::Roots& roots,
                                  const cli::Arguments& arguments) {
  // A file that does not open would end the send whatever comes: told now, as the send tells it.
  if (const int error = ImageOpenError(arguments.file); error != 0) {
    cli::Report report;
    report.outcome = transfer::Outcome::kFileNotOpened;
    report.message =
        Tr(Utf8FromWide(transfer::MessageOf(transfer::Outcome::kFileNotOpened)).c_str());
    report.openError = error;
    report.openedName = arguments.file;
    TellReport(console, report, "");
    if (arguments.json) WriteResult(console, nullptr, cli::Ending::kFileNotOpened, report);
    return cli::StatusOf(report.outcome);
  }
  NodeSettling settling;
  platform::linux_os::PrinterWatch watch(StopFd());
  const steady_clock::time_point deadline =
      steady_clock::now() + std::chrono::seconds(arguments.waitSeconds);
  UnheldNotices unheld;
  bool announced = false;
  std::size_t gathered = 0;
  steady_clock::time_point lastCame;
  for (;;) {
    if (StopRequested()) break;
    const std::vector<Printer> printers = FindPrinters(os, roots);
    Readiness readiness = Ready(printers, arguments, settling);
    std::chrono::milliseconds gathering{0};
    if (readiness == Readiness::kReady && arguments.all && announced) {
      const auto ours = static_cast<std::size_t>(
          std::count_if(printers.begin(), printers.end(),
                        [](const Printer& printer) { return printer.ours && printer.reachable; }));
      const steady_clock::time_point now = steady_clock::now();
      if (ours > gathered) {
        gathered = ours;
        lastCame = now;
      }
      gathering = std::chrono::ceil<std::chrono::milliseconds>(lastCame + kGathering - now);
      if (gathering.count() > 0) readiness = Readiness::kSettling;
    }
    if (readiness == Readiness::kReady) return std::nullopt;
    // A printer in its first moments is there already: nothing to wait for that a user can do.
    if (!announced && readiness == Readiness::kAbsent) {
      console.ErrLine(WaitingLine(arguments));
      announced = true;
    }
    unheld.Tell(console, printers);
    std::chrono::milliseconds within = readiness == Readiness::kSettling
                                           ? platform::linux_os::kSettleRetry
                                           : platform::linux_os::kRescanInterval;
    if (gathering.count() > 0) within = gathering;
    if (arguments.waitLimited) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
      if (left.count() <= 0) {
        console.ErrLine(NoDeviceMessage());
        console.ErrLine(Format(Tr("等了 %u 秒，没有可发送的打印机"), arguments.waitSeconds));
        if (arguments.json)
          WriteResult(console, nullptr, cli::Ending::kNoPrinter, NoPrinterReport());
        return cli::kNoPrinter;
      }
      within = std::min(within, left);
    }
    if (watch.Wait(within) == platform::linux_os::Wake::kStop) break;
  }
  cli::Report stopped;
  stopped.outcome = transfer::Outcome::kStopped;
  stopped.message = Tr("已停止等待打印机，什么也没有发送");
  console.ErrLine(stopped.message);
  if (arguments.json) WriteResult(console, nullptr, cli::Ending::kStopped, stopped);
  return cli::StatusOf(stopped.outcome);
}

}  // namespace terminal
