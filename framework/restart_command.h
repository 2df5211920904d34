// The command line that the restart facility uses to start the program again after it was ended
// by an installer or an update: the program's own arguments and a marker with a per-run GUID.
#pragma once

#include <string>

#include "platform/win32_types.h"

namespace framework {

constexpr wchar_t kRestartMarker[] = L"/RestartByRestartManager";

// The arguments of a command line, without the program name and the blanks after it.
const wchar_t* ArgumentsOf(const wchar_t* commandLine);

// `arguments` followed by " /RestartByRestartManager:<guid>", unless the marker is already there.
std::wstring RestartCommandLine(const std::wstring& arguments, const GUID& runId);

}  // namespace framework
