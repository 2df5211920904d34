// What the terminal program's system, Linux with its usblp driver, makes of the shared interface.
#pragma once

#include "cli/system.h"

namespace terminal {

constexpr char kProgram[] = TAVI_TERMINAL_PROGRAM;

extern const cli::System kSystem;

}  // namespace terminal
