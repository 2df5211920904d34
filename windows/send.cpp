/*
 * Carries out the Upgrade command once its arguments are parsed. Send first refuses an empty path
 * or an empty image, hands over to the station or the wait when those are asked, then lists
 * printers. It sends either to all reachable printers of ours at once, or to the one ChoosePrinter
 * picks. SendOne runs RunUpgrade under a ConsoleWatcher that draws progress and passes Ctrl-C on,
 * while SendAll starts one SendStream per printer and polls them all. Each report becomes an
 * ending through cli::Concluded, is told, is written as JSON with --json, and gives the exit
 * status.
 */
#include "windows/send.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "cli/progress_line.h"
#include "cli/report_wording.h"
#include "cli/result_json.h"
#include "cli/text.h"
#include "facts/facts.h"
#include "transfer/messages.h"
#include "transfer/owners.h"
#include "windows/printer_text.h"
#include "windows/send_stream.h"
#include "windows/stop_events.h"
#include "windows/system_words.h"
#include "windows/upgrade_run.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

using cli::Format;
using cli::Tr;

// The progress line's redraws while several sends run.
constexpr DWORD kSharesEveryMs = 100;

std::string Prefixed(const std::string& line) { return std::string(kSystem.program) + ": " + line; }

std::string NoDeviceMessage() {
  return Tr(Utf8Of(transfer::MessageOf(transfer::Outcome::kNoDevice)).c_str());
}

// The progress line on standard error, where that is a console; null otherwise. The console
// clears no line's end on Windows 7, so a shorter line is padded over the longer one.
std::unique_ptr<cli::ProgressLine> ConsoleProgress(Console& console) {
  // The lambdas hold the console by reference, so the returned line must not outlive it.
  if (!console.ErrIsConsole()) return nullptr;
  return std::make_unique<cli::ProgressLine>(
      [&console](const std::string& text) { console.Err(text); },
      [&console] { return console.ErrColumns(); }, false);
}

void WriteResult(Console& console, const Printer* printer, cli::Ending ending,
                 const cli::Report& report) {
  const cli::PrinterFields fields = printer == nullptr ? cli::PrinterFields() : FieldsOf(*printer);
  cli::WriteResult(kSystem, console, printer == nullptr ? nullptr : &fields, ending, report);
}

// One send followed on the console: its progress line, and a stop asked by Ctrl-C.
class ConsoleWatcher final : public Watcher {
 public:
  explicit ConsoleWatcher(Console& console) : m_progress(ConsoleProgress(console)) {}

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    if (!m_progress) return;
    m_progress->Update(sent, total);
    // Whether the line is on screen is recorded after each update.
    SetProgressShown(m_progress->Drawn());
  }
  bool StopRequested() override { return wincli::StopRequested(); }
  // Called after the send ends and before its report is told, so the report follows a finished
  // progress line.
  void Finish() {
    if (m_progress) m_progress->Finish();
    SetProgressShown(false);
  }

 private:
  std::unique_ptr<cli::ProgressLine> m_progress;
};

const Printer* ByPort(Console& console, const cli::Arguments& arguments,
                      const std::vector<Printer>& printers) {
  const Printer* chosen = PrinterNamed(printers, arguments.port);
  // Only a reachable printer of ours passes. An unknown name and another maker's printer each get
  // their own reason after the no-device message.
  if (chosen != nullptr && chosen->ours) return chosen;
  console.ErrLine(NoDeviceMessage());
  console.ErrLine(
      Prefixed(chosen == nullptr
                   ? Format(Tr("没有端口名为 %s 的打印机（见 %s --list）"), arguments.port.c_str(),
                            kSystem.program)
                   : Format(Tr("%s 是另一台打印机（%s:%s），不是本工具升级的 %s:%s"),
                            Named(*chosen).c_str(), Utf8Of(chosen->vendor).c_str(),
                            Utf8Of(chosen->product).c_str(), TAVI_VENDOR_ID, TAVI_PRODUCT_ID)));
  return nullptr;
}

}  // namespace

bool EmptyImage(platform::Platform& os, const std::string& path) {
  const transfer::HandleOwner file(
      os, os.CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  // True only for a disk file that opens and measures 0 bytes; a file that does not open, or is
  // not a disk file, is left for the send to report.
  return file.IsValid() && os.GetFileType(file.Get()) == FILE_TYPE_DISK &&
         os.GetFileSizeEx(file.Get(), &size) && size.QuadPart == 0;
}

const Printer* ChoosePrinter(Console& console, const cli::Arguments& arguments,
                             const std::vector<Printer>& printers) {
  if (arguments.portGiven) return ByPort(console, arguments, printers);
  const Printer* first = FirstOfOurs(printers);
  // The first of ours decides even when it has no port; a later reachable printer of ours is not
  // used instead.
  if (first == nullptr || !first->reachable) {
    console.ErrLine(NoDeviceMessage());
    TellHeld(console, printers);
    return nullptr;
  }
  const std::vector<Printer> ours = OursReachable(printers);
  // With three reachable printers of ours the send still goes to the first, with a note giving the
  // count and the flags that choose otherwise.
  if (ours.size() > 1) {
    console.ErrLine(Prefixed(
        Format(Tr("连接着 %zu 台本工具的打印机，发送到第一台 %s；用 --port 选择另一台，或用 --all "
                  "发送到全部"),
               ours.size(), Named(*first).c_str())));
  }
  return first;
}

int NoPrinter(Console& console, const cli::Arguments& arguments) {
  // The JSON result is written only with --json; the status is kNoPrinter either way.
  if (arguments.json) {
    cli::Report report;
    report.outcome = transfer::Outcome::kNoDevice;
    report.message = NoDeviceMessage();
    WriteResult(console, nullptr, cli::Ending::kNoPrinter, report);
  }
  return cli::kNoPrinter;
}

int SendOne(Console& console, platform::Platform& os, const cli::Arguments& arguments,
            const Printer* printer) {
  ConsoleWatcher watcher(console);
  // No printer gives an empty port, as in the empty-path case where no printer is looked for.
  cli::Report report =
      RunUpgrade(os, arguments.file, watcher, printer == nullptr ? L"" : printer->port,
                 arguments.dryRun ? Mode::kDryRun : Mode::kSend);
  watcher.Finish();
  const cli::Ending ending =
      cli::Concluded(arguments, printer == nullptr ? "" : Named(*printer), report);
  cli::TellReport(kSystem, console, report, "");
  if (arguments.json) WriteResult(console, printer, ending, report);
  return cli::StatusOf(ending);
}

int SendAll(Console& console, platform::Platform& os, const cli::Arguments& arguments,
            const std::vector<Printer>& printers) {
  // Ports are put in order so the streams, their shares on the progress line and their reports all
  // come in port order.
  const std::vector<Printer> ours = OursReachable(InPortOrder(printers));
  if (ours.empty()) {
    console.ErrLine(NoDeviceMessage());
    TellHeld(console, printers);
    return NoPrinter(console, arguments);
  }
  for (const Printer& printer : ours) {
    if (arguments.verbose) console.ErrLine(Utf8Of(printer.node));
  }
  const std::unique_ptr<cli::ProgressLine> progress = ConsoleProgress(console);
  std::vector<std::unique_ptr<SendStream>> streams;
  streams.reserve(ours.size());
  for (const Printer& printer : ours) {
    streams.push_back(std::make_unique<SendStream>(os, arguments, printer));
    // Each stream starts as soon as it is made, so the sends run together while this thread only
    // polls.
    streams.back()->Start();
  }
  for (;;) {
    // Done is taken before drawing, so the last draw shows every send's end before the loop
    // leaves.
    const bool done = std::all_of(streams.begin(), streams.end(),
                                  [](const auto& stream) { return stream->Done(); });
    if (progress) {
      std::vector<std::pair<std::string, unsigned>> shares;
      shares.reserve(streams.size());
      for (const auto& stream : streams) {
        shares.emplace_back(Named(stream->Target()), stream->Percent());
      }
      progress->Draw(cli::FormatShares(shares, console.ErrColumns()));
      SetProgressShown(true);
    }
    if (done) break;
    ::Sleep(kSharesEveryMs);
  }
  if (progress) progress->Finish();
  SetProgressShown(false);

  int status = cli::kSent;
  std::size_t sent = 0;
  for (const auto& stream : streams) {
    // Streams are joined and told in port order, each report prefixed by its port name.
    stream->Join();
    cli::Report& report = stream->Result();
    const cli::Ending ending = cli::Concluded(arguments, Named(stream->Target()), report);
    cli::TellReport(kSystem, console, report, Format(Tr("%s："), Named(stream->Target()).c_str()));
    if (arguments.json) WriteResult(console, &stream->Target(), ending, report);
    // The first stream that does not end sent sets the status. With three streams ending sent,
    // failed and stopped, sent is 1 and the status is the failed one's.
    if (cli::StatusOf(ending) == cli::kSent) {
      ++sent;
    } else if (status == cli::kSent) {
      status = cli::StatusOf(ending);
    }
  }
  const std::string summary = Prefixed(cli::AllSentText(arguments.dryRun, streams.size(), sent));
  // The summary goes to Tell only when every send ended sent; otherwise it goes to the error
  // stream.
  if (status == cli::kSent) {
    console.Tell(summary);
  } else {
    console.ErrLine(summary);
  }
  return status;
}

int Send(Console& console, platform::Platform& os, const cli::Arguments& arguments,
         const Waiting& waiting) {
  // This comes first, before any line is written.
  if (arguments.json) console.KeepOutForJson();
  // An empty path, and an empty image, are refused before any printer is looked for.
  if (arguments.file.empty()) return SendOne(console, os, arguments, nullptr);
  if (EmptyImage(os, arguments.file)) {
    cli::Report report;
    report.message =
        Format(Tr("%s：固件文件是空的（0 字节），没有可发送的内容"), arguments.file.c_str());
    console.ErrLine(Prefixed(report.message));
    if (arguments.json) WriteResult(console, nullptr, cli::Ending::kEmptyFile, report);
    return cli::kEmptyFile;
  }
  // The station, when asked for and provided, runs instead of everything below.
  if (arguments.station && waiting.station) return waiting.station();
  if (arguments.wait && waiting.waitForPrinter) {
    // A wait that ends with a status ends the program; with no status, the send goes on.
    if (const std::optional<int> status = waiting.waitForPrinter()) return *status;
  }
  // Printers are listed after any wait, so the choice sees them as they are now.
  const std::vector<Printer> printers = FindPrinters(os);
  if (arguments.all) return SendAll(console, os, arguments, printers);
  const Printer* chosen = ChoosePrinter(console, arguments, printers);
  if (chosen == nullptr) return NoPrinter(console, arguments);
  if (arguments.verbose) console.ErrLine(Utf8Of(chosen->node));
  return SendOne(console, os, arguments, chosen);
}

}  // namespace wincli
