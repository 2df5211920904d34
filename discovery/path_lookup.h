// Path lookup: the device path of the first present USB printer interface whose port name equals
// the wanted one, ignoring case.
#pragma once

#include "discovery/usbprint.h"
#include "platform/platform.h"

namespace discovery {

// The bound of the path lookup's interface walk, so that a service that never says "no more"
// cannot hang the dialog: indices 0 to 4095 in all, consecutive or not, whatever the service
// answers. The walk normally ends with ERROR_NO_MORE_ITEMS at the number of present USB printer
// interfaces; a USB host controller addresses at most 127 devices, so even 32 fully populated
// controllers (4064 devices with one printer interface each) stay below it. Only a service that
// keeps failing with other errors reaches it, and the dialog cannot hang there. A total rather than
// a count of consecutive failures, so that the walk ends whatever mix of answers the service gives.
constexpr DWORD kMaxInterfaceIndices = 4096;

// Stores the device path (with its backslashes) and gives true; gives false with an empty
// devicePath when no interface matched.
bool FindDevicePath(platform::Platform& os, const wchar_t* portName,
                    wchar_t (&devicePath)[kDevicePathChars]);

}  // namespace discovery
