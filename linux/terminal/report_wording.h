// The words that tell the user how a send ended.
#pragma once

#include <string>
#include <vector>

#include "linux/runner/runner.h"
#include "linux/terminal/arguments.h"
#include "linux/terminal/exit_status.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// How one printer's run ended, as it is told: a dry run that came as far as the send's writes is
// told as what would have been sent where; a dry run sent nothing, however far it came.
Ending Concluded(const Arguments& arguments, const Printer* printer, runner::Report& report);

// The lines of one send's outcome: its message, then why an open failed or how far a stopped
// send came. `prefix` names the printer when several were sent to.
void TellReport(Console& console, const runner::Report& report, const std::string& prefix);

// The message of there being no printer to send to.
std::string NoDeviceMessage();
// A report of there being none, for --json.
runner::Report NoPrinterReport();

// A printer of this tool's identifiers that is plugged in but that the driver does not hold
// is not a cable to check: says which it is and what holds it.
void TellUnheld(Console& console, const std::vector<Printer>& printers);
// The same for one such printer.
void TellUnheldPrinter(Console& console, const Printer& printer);

}  // namespace terminal
