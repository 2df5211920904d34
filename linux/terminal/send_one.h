// One send to one printer, followed on the terminal.
#pragma once

#include <string>
#include <vector>

#include "linux/terminal/arguments.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// Sends the file to the printer of `port` (empty: the one the Upgrade command finds itself) and
// tells the outcome, naming the printers that the driver does not hold when there was none.
// The program's exit status.
int SendOne(Console& console, const Arguments& arguments, const std::wstring& port,
            const std::vector<Printer>& printers);

}  // namespace terminal
