// What the terminal on standard error can show: whether there is one, its width, whether it
// clears to a line's end.
#pragma once

#include <memory>

#include "linux/terminal/console.h"
#include "cli/progress_line.h"

namespace terminal {

// The progress line on standard error, when that is a terminal; null otherwise.
std::unique_ptr<cli::ProgressLine> TerminalProgress(Console& console);

}  // namespace terminal
