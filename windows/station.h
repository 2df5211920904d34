// --station: the printers of this tool's identifiers served as they come, for a bench where one
// is plugged in after another. Each plug of a printer gets the image once, on a thread of its
// own beside any other being served; one line per served printer when its send has ended, a
// summary at the end.
#pragma once

#include "cli/options.h"
#include "platform/platform.h"
#include "windows/console.h"

namespace wincli {

// Checks the file once (opened and read to its end, a file of a file system) before any printer
// is served, then serves until Ctrl-C or until the file changes (its size, last write time or
// identity), letting the sends in flight end. Each send reads the file again. A printer that
// another program holds when it comes is said so once and served once it is let go. The
// program's exit status: kSent when every served printer was sent the whole file (none served
// included), kImageChanged once the file changed, kSendFailed otherwise, or the file's refusal as
// a send gives it.
int Station(Console& console, platform::Platform& os, const cli::Arguments& arguments);

}  // namespace wincli
