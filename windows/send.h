// A send from the console program: to the printer chosen, to every printer of this tool's at once,
// or as a dry run; the lines, JSON results and exit status of each.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/report.h"
#include "platform/platform.h"
#include "windows/console.h"
#include "windows/printer_list.h"

namespace wincli {

// What main hands the send for the ways that wait for printers (--wait, --station): each may be
// empty, and the send then goes on without it.
struct Waiting {
  // --wait: waits until a printer can be sent to; a status ends the command (no printer came in
  // time, a stop was asked, the image cannot be opened), nothing lets the send go on.
  std::function<std::optional<int>()> waitForPrinter;
  // --station: serves printers as they come until asked to stop; gives the status.
  std::function<int()> station;
};

// The send that the arguments ask for, with a file given. Gives the exit status.
int Send(Console& console, platform::Platform& os, const cli::Arguments& arguments,
         const Waiting& waiting);

// One send to `printer` (null: none chosen, the Upgrade command looks itself), told and written
// as a result. Gives the ending's status.
int SendOne(Console& console, platform::Platform& os, const cli::Arguments& arguments,
            const Printer* printer);

// The sends to every printer of this tool's that can be sent to, each on a thread of its own,
// told in the list's order; the status is the first failure's, else 0.
int SendAll(Console& console, platform::Platform& os, const cli::Arguments& arguments,
            const std::vector<Printer>& printers);

// The printer one send goes to: with --port the printer of that name, which must be this tool's;
// without, the first of this tool's, as the Upgrade command takes it, named on standard error when
// there are several. Null, once the user was told why, when there is none to send to.
const Printer* ChoosePrinter(Console& console, const cli::Arguments& arguments,
                             const std::vector<Printer>& printers);

// A regular file of no bytes: there is nothing to send (a pipe or a device is left to the send).
bool EmptyImage(platform::Platform& os, const std::string& path);

// The status and lines of a send that chose no printer, for --json a result with nulls.
int NoPrinter(Console& console, const cli::Arguments& arguments);

}  // namespace wincli
