/*
 * Holds a send back until its printer can be sent to. WaitForPrinter first checks that the
 * firmware file opens, then lists printers in a loop, asking Ready whether the printer these
 * arguments would choose is present and not held by another program. Between listings it says the
 * waiting line once, tells each held printer of ours once, and sleeps on the ArrivalWatch. It
 * returns nothing when ready, or an exit status when the deadline passes, a stop is asked or the
 * file does not open.
 */
#include "windows/printer_wait.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/report_wording.h"
#include "cli/result_json.h"
#include "cli/text.h"
#include "facts/facts.h"
#include "transfer/messages.h"
#include "transfer/owners.h"
#include "windows/arrival_watch.h"
#include "windows/printer_list.h"
#include "windows/printer_text.h"
#include "windows/stop_events.h"
#include "windows/system_words.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

using cli::Format;
using cli::Tr;

enum class Readiness {
  kReady,   // send now (or let the choice say why not, for a --port of another's printer)
  kAbsent,  // nothing to send to yet
};

// The printers of this tool's that another program holds: each told once, with what to do.
class HeldNotices {
 public:
  // An instance id goes into m_told the first time it is seen held, after which insert's second is
  // false. A held printer is therefore said once per wait, however many listings show it.
  void Tell(Console& console, const std::vector<Printer>& printers) {
    std::vector<Printer> untold;
    for (const Printer& printer : printers) {
      if (printer.ours && printer.openError == ERROR_SHARING_VIOLATION &&
          m_told.insert(printer.instanceId).second) {
        untold.push_back(printer);
      }
    }
    if (!untold.empty()) TellHeld(console, untold);
  }

 private:
  std::set<std::wstring> m_told;
};

// Only a sharing violation counts as held; any other open error does not keep the wait going.
bool Free(const Printer& printer) { return printer.openError != ERROR_SHARING_VIOLATION; }

Readiness Ready(const std::vector<Printer>& printers, const cli::Arguments& arguments) {
  if (arguments.portGiven) {
    const Printer* named = PrinterNamed(printers, arguments.port);
    if (named == nullptr) return Readiness::kAbsent;
    // A named printer that is not ours counts as ready, so the send goes on and its choice says it
    // is another printer. A named printer of ours waits while it is held.
    return !named->ours || Free(*named) ? Readiness::kReady : Readiness::kAbsent;
  }
  if (arguments.all) {
    const std::vector<Printer> ours = OursReachable(printers);
    return std::any_of(ours.begin(), ours.end(), Free) ? Readiness::kReady : Readiness::kAbsent;
  }
  const Printer* first = FirstOfOurs(printers);
  // Only the first of ours matters, as the send goes to it: a later reachable one does not end the
  // wait.
  return first != nullptr && first->reachable && Free(*first) ? Readiness::kReady
                                                              : Readiness::kAbsent;
}

std::string WaitingLine(const cli::Arguments& arguments) {
  std::string line;
  if (arguments.portGiven) {
    line = Format(Tr("等待打印机 %s 接上"), arguments.port.c_str());
  } else if (arguments.all) {
    line = Format(Tr("等待至少一台本工具的打印机（%s:%s）接上"), TAVI_VENDOR_ID, TAVI_PRODUCT_ID);
  } else {
    line = Format(Tr("等待本工具的打印机（%s:%s）接上"), TAVI_VENDOR_ID, TAVI_PRODUCT_ID);
  }
  if (arguments.waitLimited) line += Format(Tr("，最多 %u 秒"), arguments.waitSeconds);
  return line + Tr("……（按 Ctrl-C 停止）");
}

void WriteNoPrinterResult(Console& console, cli::Ending ending, const cli::Report& report) {
  cli::WriteResult(kSystem, console, nullptr, ending, report);
}

}  // namespace

std::optional<int> WaitForPrinter(Console& console, platform::Platform& os,
                                  const cli::Arguments& arguments) {
  // A file that does not open would end the send whatever comes: told now, as the send tells it.
  {
    // The file is opened with the sharing a send uses and closed at once. A failure is reported as
    // the send would report it, with a JSON result when asked.
    const transfer::HandleOwner file(
        os, os.CreateFileW(WideOf(arguments.file).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
      cli::Report report;
      report.outcome = transfer::Outcome::kFileNotOpened;
      report.message = Tr(Utf8Of(transfer::MessageOf(report.outcome)).c_str());
      report.openError = os.SystemError();
      report.openedName = arguments.file;
      cli::TellReport(kSystem, console, report, "");
      if (arguments.json) WriteNoPrinterResult(console, cli::Ending::kFileNotOpened, report);
      return cli::StatusOf(cli::Ending::kFileNotOpened);
    }
  }
  ArrivalWatch watch(os, StopEvent());
  // A waitSeconds of 30 puts the deadline 30000 ms after now; it is read only when the wait is
  // limited.
  const ULONGLONG deadline = ::GetTickCount64() + 1000ULL * arguments.waitSeconds;
  HeldNotices held;
  bool announced = false;
  for (;;) {
    if (StopRequested()) break;
    const std::vector<Printer> printers = FindPrinters(os);
    // Ready is asked before the waiting line is said, so a printer present at once causes no
    // visible wait. The send then lists printers again itself.
    if (Ready(printers, arguments) == Readiness::kReady) return std::nullopt;
    if (!announced) {
      console.ErrLine(WaitingLine(arguments));
      announced = true;
    }
    held.Tell(console, printers);
    DWORD within = kRescanMs;
    if (arguments.waitLimited) {
      const ULONGLONG now = ::GetTickCount64();
      if (now >= deadline) {
        cli::Report report;
        report.outcome = transfer::Outcome::kNoDevice;
        report.message = Tr(Utf8Of(transfer::MessageOf(report.outcome)).c_str());
        console.ErrLine(report.message);
        console.ErrLine(Format(Tr("等了 %u 秒，没有可发送的打印机"), arguments.waitSeconds));
        if (arguments.json) WriteNoPrinterResult(console, cli::Ending::kNoPrinter, report);
        return cli::kNoPrinter;
      }
      // The sleep is cut to what is left: with 400 ms to the deadline and a longer rescan
      // interval, the wait wakes at the deadline.
      within = static_cast<DWORD>(std::min<ULONGLONG>(within, deadline - now));
    }
    if (watch.Wait(within) == Wake::kStop) break;
  }
  // Reached by a stop asked before a listing or during the sleep.
  cli::Report stopped;
  stopped.outcome = transfer::Outcome::kStopped;
  stopped.message = Tr("已停止等待打印机，什么也没有发送");
  console.ErrLine(stopped.message);
  if (arguments.json) WriteNoPrinterResult(console, cli::Ending::kStopped, stopped);
  return cli::StatusOf(cli::Ending::kStopped);
}

}  // namespace wincli
