// The words that tell the user how a send to one of the system's printers ended, and of the
// printers that the driver does not hold.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/report.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// cli::Concluded for a printer of the list, or none (null).
cli::Ending Concluded(const cli::Arguments& arguments, const Printer* printer, cli::Report& report);

// cli::TellReport, as this system says it.
void TellReport(Console& console, const cli::Report& report, const std::string& prefix);

// Writes the `result` object of now for `printer` (null: none chosen) on standard output.
void WriteResult(Console& console, const Printer* printer, cli::Ending ending,
                 const cli::Report& report);

// The message of there being no printer to send to.
std::string NoDeviceMessage();
// A report of there being none, for --json.
cli::Report NoPrinterReport();

// A printer of this tool's identifiers that is plugged in but that the driver does not hold
// is not a cable to check: says which it is and what holds it.
void TellUnheld(Console& console, const std::vector<Printer>& printers);
// The same for one such printer.
void TellUnheldPrinter(Console& console, const Printer& printer);

}  // namespace terminal
