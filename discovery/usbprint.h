// What the USB printing-support driver and this tool agree on.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace discovery {

// Device paths are kept in buffers of this many characters: at most 259 and the terminating null.
constexpr std::size_t kDevicePathChars = 260;

// GUID_DEVINTERFACE_USBPRINT, the one device-interface class this tool looks at.
constexpr GUID kUsbPrintInterfaceClass = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

}  // namespace discovery
