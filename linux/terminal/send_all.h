// --all: one send to each printer of this tool's identifiers at once, followed on one line, and
// then one line of outcome for each and a summary.
#pragma once

#include <vector>

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"
#include "platform/linux/linux_platform.h"

namespace terminal {

// Each send on a thread and a platform object of its own, made from `os`, going over the listing
// of `snapshot`: sysfs is not listed again. The program's exit status: the first failure's, or
// that of a sent image.
int SendAll(Console& console, const platform::linux_os::LinuxPlatform& os,
            const platform::linux_os::PrinterSnapshot& snapshot, const cli::Arguments& arguments,
            const std::vector<Printer>& printers);

}  // namespace terminal
