// The terminal program's Upgrade command: the printers listed once, the one chosen or all of them
// sent to, the outcome told.
#pragma once

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "platform/linux/linux_platform.h"

namespace terminal {

// Over the program's platform, which lists sysfs once for the whole command. The program's exit
// status.
int Send(Console& console, platform::linux_os::LinuxPlatform& os,
         const platform::linux_os::Roots& roots, const cli::Arguments& arguments);

}  // namespace terminal
