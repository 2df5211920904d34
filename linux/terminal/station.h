// --station: the printers of this tool's identifiers served as they come, for a bench where one
// is plugged in after another. Each plug of a printer gets the image once, concurrently with any
// other being served; one line per served printer when its send has ended, a summary at the end.
#pragma once

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "platform/linux/linux_platform.h"

namespace terminal {

// Checks the file once (opened and read to its end, a regular file) before any printer is
// served, then serves until a stop is asked for or the file changes (its size, modification
// time or identity), letting the sends in flight end. Each send reads the file again. The
// program's exit status: kSent when every served printer was sent the whole file (none served
// included), kImageChanged once the file changed, kSendFailed otherwise, or the file's refusal
// as a send gives it.
int Station(Console& console, platform::linux_os::LinuxPlatform& os,
            const platform::linux_os::Roots& roots, const cli::Arguments& arguments);

}  // namespace terminal
