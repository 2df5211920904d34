// One send to one printer, followed on the terminal.
#pragma once

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"
#include "platform/linux/linux_platform.h"

namespace terminal {

// Sends the file over `os` to `printer` (null: none, for a file that is refused before any
// printer is looked for) and tells the outcome, with --json also as its result. The program's
// exit status.
int SendOne(Console& console, platform::linux_os::LinuxPlatform& os,
            const cli::Arguments& arguments, const Printer* printer);

}  // namespace terminal
