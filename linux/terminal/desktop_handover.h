// Without a firmware file, on a desktop, the terminal program hands over to the dialog program.
#pragma once

#include "linux/terminal/console.h"

namespace terminal {

// True when a display is named for a desktop to show the dialog on.
bool OnDesktop();

// Gives the process to the dialog program; returns only when that is not there, with the
// program's exit status after saying why.
int OpenDialog(Console& console, bool verbose);

}  // namespace terminal
