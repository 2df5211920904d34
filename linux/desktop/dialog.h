// The desktop form: the Windows program's dialog on a GTK 3 desktop.
#pragma once

#include "platform/linux/linux_platform.h"

namespace desktop {

// True when there is a display to show the dialog on.
bool OpenDisplay(int* argc, char*** argv);

// Shows the dialog until the user ends it, each upgrade over `os`; the process's exit status.
int RunDialog(platform::linux_os::LinuxPlatform& os);

}  // namespace desktop
