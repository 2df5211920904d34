// Reading pixels off the screen, to tell which icon a window shows.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// Which of the system's message-box icons the icon control shows: "exclamation", "stop",
// "question", "information", "unknown", or "none" when the control is missing or hidden.
std::wstring IconName(HWND iconControl);

}  // namespace driver
