// The seam's Win32 side: every operation is the platform call of the same name.
#pragma once

#include "platform/platform.h"

namespace platform {

// The one instance the program runs on.
Platform& Win32Platform();

}  // namespace platform
