// --wait: the send waits for the printer it would go to, instead of ending without one.
#pragma once

#include <optional>

#include "cli/options.h"
#include "platform/platform.h"
#include "windows/console.h"

namespace wincli {

// Until the printer a send of these arguments would go to can be sent to: with --port the one of
// that name, with --all at least one of this tool's, otherwise the first of this tool's; not held
// by another program (each such printer of this tool's is said once, with what to do). Says once
// on standard error what it waits for. Sleeps between listings until a printer arrives or goes,
// the rescan interval passes or Ctrl-C comes. Nothing when the send is to go on; otherwise the
// program's exit status: the limit passed (kNoPrinter), Ctrl-C came (kSendFailed, nothing sent),
// or the file does not open (nothing to wait for).
std::optional<int> WaitForPrinter(Console& console, platform::Platform& os,
                                  const cli::Arguments& arguments);

}  // namespace wincli
