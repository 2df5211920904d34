// One send to one printer, followed on the terminal.
#pragma once

#include <string>

#include "linux/terminal/arguments.h"
#include "linux/terminal/console.h"
#include "platform/linux/linux_platform.h"

namespace terminal {

// Sends the file over `os` to the printer of `port` (empty: none, for a file that is refused
// before any printer is looked for) and tells the outcome. The program's exit status.
int SendOne(Console& console, platform::linux_os::LinuxPlatform& os, const Arguments& arguments,
            const std::wstring& port);

}  // namespace terminal
