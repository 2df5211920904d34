// Which printer one send goes to, and what the user is told of the choice: the one place that
// chooses, so that the Upgrade command is handed the printer chosen.
#pragma once

#include <vector>

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// With --port the printer of that name, which must be one of this tool's. Without it the first
// printer of this tool's identifiers that the driver holds, as the Upgrade command's own port
// lookup takes it: that one ends the choice, whether it can be sent to or not; it is named on
// stderr when there are several to choose from. Null when there is none to send to, once the user
// was told why.
const Printer* ChoosePrinter(Console& console, const cli::Arguments& arguments,
                             const std::vector<Printer>& printers);

// The printer that ends the choice without --port: the first of this tool's identifiers that the
// driver holds, whether it can be sent to or not. Null when there is none.
const Printer* FirstHeldOfOurs(const std::vector<Printer>& printers);

}  // namespace terminal
