/*
 * Sends the image to every reachable printer of this tool at once. Each printer gets a Stream that
 * owns its own platform, listing and background send. A loop redraws the shared progress line
 * every 100 ms until all sends are done. Each report is then told in port order, followed by a
 * summary.
 */
#include "linux/terminal/send_all.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "linux/language/language.h"
#include "linux/runner/background_send.h"
#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "cli/report_wording.h"
#include "linux/terminal/printer_wording.h"
#include "cli/result_json.h"
#include "linux/terminal/stop_signals.h"
#include "linux/terminal/terminal_sensing.h"
#include "platform/linux/utf8.h"
#include "transfer/outcome.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

using platform::linux_os::Utf8FromWide;

// One send of several at once, with the printer it goes to.
struct Stream {
  // Each stream has a platform for its own thread and a listing over the shared snapshot. The send
  // is built from members declared above it, so the order of the members matters.
  Stream(const platform::linux_os::LinuxPlatform& os,
         const platform::linux_os::PrinterSnapshot& snapshot, Printer chosen,
         const cli::Arguments& arguments)
      : platform(os.ForAnotherThread()),
        listing(platform.Printers(), snapshot),
        printer(std::move(chosen)),
        send(platform, arguments.file, printer.port, terminal::StopRequested, {},
             arguments.dryRun ? runner::Mode::kDryRun : runner::Mode::kSend) {}

  // With a zero total, this gives 0 until the send is done and 100 after. Otherwise it gives the
  // whole percent rounded down; for example, 512 of 2048 bytes sent gives 25.
  unsigned Percent() const {
    const std::uint64_t total = send.Total();
    return total == 0 ? (send.Done() ? 100U : 0U)
                      : static_cast<unsigned>(send.Sent() * 100 / total);
  }

  platform::linux_os::LinuxPlatform platform;
  platform::linux_os::PrinterSnapshot listing;
  Printer printer;
  runner::BackgroundSend send;  // last: its worker ends before the rest goes
};

}  // namespace

int SendAll(Console& console, const platform::linux_os::LinuxPlatform& os,
            const platform::linux_os::PrinterSnapshot& snapshot, const cli::Arguments& arguments,
            const std::vector<Printer>& printers) {
  const std::vector<Printer> ours = OursReachable(printers);
  // When no printer of ours is reachable, the no-device line comes first, then the reason for each
  // device the driver does not hold.
  if (ours.empty()) {
    console.ErrLine(NoDeviceMessage());
    TellUnheld(console, printers);
    if (arguments.json) WriteResult(console, nullptr, cli::Ending::kNoPrinter, NoPrinterReport());
    return cli::kNoPrinter;
  }
  const std::unique_ptr<cli::ProgressLine> progress = TerminalProgress(console);
  std::vector<std::unique_ptr<Stream>> streams;
  streams.reserve(ours.size());
  // All nodes are named before any stream is made.
  for (const Printer& printer : ours) {
    if (arguments.verbose) console.ErrLine(Utf8FromWide(printer.node.c_str()));
  }
  for (const Printer& printer : ours) {
    streams.push_back(std::make_unique<Stream>(os, snapshot, printer, arguments));
  }
  for (;;) {
    // Done is read before drawing, so the last draw shows the final percents before the loop ends.
    const bool done = std::all_of(streams.begin(), streams.end(),
                                  [](const auto& stream) { return stream->send.Done(); });
    if (progress) {
      std::vector<std::pair<std::string, unsigned>> shares;
      shares.reserve(streams.size());
      for (const auto& stream : streams) {
        shares.emplace_back(Utf8FromWide(stream->printer.port.c_str()), stream->Percent());
      }
      progress->Draw(cli::FormatShares(shares, progress->TerminalColumns()));
      SetProgressShown(true);
    }
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (progress) progress->Finish();
  SetProgressShown(false);

  int status = cli::kSent;
  std::size_t sent = 0;
  for (const auto& stream : streams) {
    cli::Report report = stream->send.Result();
    const cli::Ending ending = Concluded(arguments, &stream->printer, report);
    TellReport(console, report, cli::Format(cli::Tr("%s："), Named(stream->printer).c_str()));
    if (arguments.json) WriteResult(console, &stream->printer, ending, report);
    if (cli::StatusOf(ending) == cli::kSent) {
      ++sent;
    } else if (status == cli::kSent) {
      status = cli::StatusOf(ending);
    }
  }
  const std::string summary =
      std::string(kProgram) + ": " + cli::AllSentText(arguments.dryRun, streams.size(), sent);
  // The summary goes to stdout only when every printer sent; otherwise it is an error line.
  if (status == cli::kSent) {
    console.Tell(summary);
  } else {
    console.ErrLine(summary);
  }
  return status;
}

}  // namespace terminal
