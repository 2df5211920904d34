// Which printer one send goes to, and what the user is told of the choice.
#pragma once

#include <string>
#include <vector>

#include "linux/terminal/arguments.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

struct Choice {
  bool made = false;  // false: the send cannot go anywhere, and the user was told why
  std::wstring port;  // empty: the printer that the Upgrade command finds itself
};

// With --port the printer of that name, which must be one of this tool's; without it the first
// of this tool's, named on stderr when there are several.
Choice ChoosePrinter(Console& console, const Arguments& arguments,
                     const std::vector<Printer>& printers);

}  // namespace terminal
