// --list: the present USB printers as the lookups see them, and which one an upgrade would use.
#pragma once

#include <string>

#include "platform/platform.h"

namespace terminal {

// One line per printer: port name, vendor and product identifiers, device path, instance
// identifier and whether it is the printer this tool upgrades; a line saying so when there is
// none.
std::wstring ListPrinters(platform::Platform& os);

}  // namespace terminal
