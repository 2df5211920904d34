// What the shared interface says of Windows: the program's name, the texts about its printers and
// their ports, and the words for the system's error codes.
#pragma once

#include <windows.h>

#include <string>

#include "cli/system.h"

namespace wincli {

extern const cli::System kSystem;

// The system's own description of an error code, in the user's language, on one line; empty
// when it has none.
std::wstring SystemDescription(DWORD error);

// Why a printer's device did not open, when another program holds it, and what to do: one line;
// empty for any other code.
std::string HeldAdvice(DWORD error);

}  // namespace wincli
