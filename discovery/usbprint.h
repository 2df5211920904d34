// What the USB printing-support driver and this tool agree on; the interface class, its key and
// the port number's value have their home on the seam's side (platform/usbprint.h).
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "platform/usbprint.h"

namespace discovery {

// Device paths are kept in buffers of this many characters: at most 259 and the terminating null.
constexpr std::size_t kDevicePathChars = 260;

using platform::kUsbPrintInterfaceClass;

}  // namespace discovery
