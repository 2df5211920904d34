// The port name of a USB printer interface, read from the port-number value that the
// USB printing-support driver keeps under the interface's key in the device-class tree.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace discovery {

// Where the "#dot4#" exclusion is tested: the path lookup tests before it opens the interface key,
// the port lookup after it opened the key. The outcome is the same.
enum class Dot4Exclusion { BeforeOpeningKey, AfterOpeningKey };

// The port name ("USB%03d" of the port number) of the interface with this device path, formatted
// into portName (capacity characters; the format stops there and always leaves a terminating
// null). Gives false, with portName empty, when the interface has no port name: its mangled path
// contains "#dot4#", its key cannot be opened or its port number cannot be read. Opens the key
// read-only; never creates it.
bool PortNameOfInterface(platform::Platform& os, const wchar_t* devicePath, Dot4Exclusion when,
                         wchar_t* portName, std::size_t capacity);

template <std::size_t N>
bool PortNameOfInterface(platform::Platform& os, const wchar_t* devicePath, Dot4Exclusion when,
                         wchar_t (&portName)[N]) {
  return PortNameOfInterface(os, devicePath, when, portName, N);
}

}  // namespace discovery
