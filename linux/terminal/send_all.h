// --all: one send to each printer of this tool's identifiers at once, followed on one line, and
// then one line of outcome for each and a summary.
#pragma once

#include <vector>

#include "linux/terminal/arguments.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// The program's exit status: the first failure's, or that of a sent image.
int SendAll(Console& console, const Arguments& arguments, const std::vector<Printer>& printers);

}  // namespace terminal
