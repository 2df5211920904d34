// Port lookup: the port name ("USB001", ...) of the first present USB printer whose instance
// identifier carries the wanted product and vendor identifiers.
#pragma once

#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"
#include "platform/platform.h"

namespace discovery {

// Gives the port name, or an empty text when none was found. The text lives in a buffer of the
// lookup's own that the next call overwrites: copy it before looking up again.
const wchar_t* FindPortName(platform::Platform& os, const wchar_t* productId,
                            const wchar_t* vendorId);

// The device path of `device`'s first USB printer interface, as the port lookup reads it, into
// `devicePath`, its record read into `detail`, which the caller holds while it goes on with the
// path; false when the interface or its detail cannot be read.
bool FirstInterfacePath(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device,
                        InterfaceDetail& detail, wchar_t (&devicePath)[kDevicePathChars]);

}  // namespace discovery
