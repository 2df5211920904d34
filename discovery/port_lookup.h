// Port lookup: the port name ("USB001", ...) of the first present USB printer whose instance
// identifier carries the wanted product and vendor identifiers.
#pragma once

#include "platform/platform.h"

namespace discovery {

// Gives the port name, or an empty text when none was found. The text lives in a buffer of the
// lookup's own that the next call overwrites: copy it before looking up again.
const wchar_t* FindPortName(platform::Platform& os, const wchar_t* productId,
                            const wchar_t* vendorId);

}  // namespace discovery
