/*
 * Runs one upgrade from the arguments. It refuses an empty path or an empty image before any
 * printer is looked for, and hands off to station mode when that is asked for. Otherwise it may
 * wait for a printer, then takes one snapshot and one listing and sends either to all of this
 * tool's printers or to the one chosen.
 */
#include "linux/terminal/send.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "linux/terminal/image_file.h"
#include "linux/terminal/printer_choice.h"
#include "linux/terminal/printer_list.h"
#include "linux/terminal/printer_wait.h"
#include "linux/terminal/printer_wording.h"
#include "cli/result_json.h"
#include "linux/terminal/send_all.h"
#include "linux/terminal/send_one.h"
#include "linux/terminal/station.h"
#include "platform/linux/utf8.h"
#include "linux/terminal/system_facts.h"

namespace terminal {

int Send(Console& console, platform::linux_os::LinuxPlatform& os,
         const platform::linux_os::Roots& roots, const cli::Arguments& arguments) {
  // This is called before anything is written, so it applies to every path below, the early
  // refusals included.
  if (arguments.json) console.KeepOutForJson();
  // An empty path, and an empty image, are refused before any printer is looked for.
  if (arguments.file.empty()) return SendOne(console, os, arguments, nullptr);
  if (EmptyImage(arguments.file)) {
    cli::Report report;
    report.message = EmptyImageMessage(arguments.file);
    console.ErrLine(std::string(kProgram) + ": " + report.message);
    if (arguments.json) WriteResult(console, nullptr, cli::Ending::kEmptyFile, report);
    return cli::kEmptyFile;
  }
  if (arguments.station) return Station(console, os, roots, arguments);
  if (arguments.wait) {
    // The wait returns a status only when the command is to end: the limit passed, a stop came, or
    // the file does not open. Nothing falls through to a fresh listing.
    if (const std::optional<int> status = WaitForPrinter(console, os, roots, arguments)) {
      return *status;
    }
  }
  // One snapshot of the platform's printers. It is passed to SendAll so that each stream's listing
  // is built over it.
  const platform::linux_os::PrinterSnapshot snapshot(os.Printers());
  const std::vector<Printer> printers = FindPrinters(os, roots);
  if (arguments.all) return SendAll(console, os, snapshot, arguments, printers);
  const Printer* chosen = ChoosePrinter(console, arguments, printers);
  if (chosen == nullptr) {
    if (arguments.json) WriteResult(console, nullptr, cli::Ending::kNoPrinter, NoPrinterReport());
    return cli::kNoPrinter;
  }
  if (arguments.verbose) console.ErrLine(platform::linux_os::Utf8FromWide(chosen->node.c_str()));
  return SendOne(console, os, arguments, chosen);
}

}  // namespace terminal
