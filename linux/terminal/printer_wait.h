// --wait: the send waits for the printer it would go to, instead of ending without one.
#pragma once

#include <optional>

#include "cli/options.h"
#include "linux/terminal/console.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/sysfs_printers.h"

namespace terminal {

// Until the printer a send of these arguments would go to can be sent to: with --port the one
// of that name, with --all at least one of this tool's, otherwise the first of this tool's; held
// by the printer driver, its node past its first moments (see NodeSettling). Says once on stderr
// what it waits for, and once for each printer of this tool's that the driver does not hold past
// its first moments why it cannot be used (see UnheldNotices). Sleeps between listings until a
// device event, the rescan interval or a stop signal. Nothing when the send is to go on; otherwise
// the program's exit status: the limit passed (kNoPrinter), a stop signal came (kSendFailed), or
// the file does not open (nothing to wait for).
std::optional<int> WaitForPrinter(Console& console, platform::linux_os::LinuxPlatform& os,
                                  const platform::linux_os::Roots& roots,
                                  const cli::Arguments& arguments);

}  // namespace terminal
