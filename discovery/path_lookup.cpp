// The path lookup: port name -> device path.
#include "discovery/path_lookup.h"

#include "discovery/bounded_text.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"

namespace discovery {
namespace {

// The port name of the interface under examination: nine characters and the terminating null.
constexpr std::size_t kCandidatePortChars = 10;

}  // namespace

bool FindDevicePath(platform::Platform& os, const wchar_t* portName,
                    wchar_t (&devicePath)[kDevicePathChars]) {
  BoundedText output(devicePath);
  const DeviceSet set(os);
  if (!set.valid()) return false;

  for (DWORD index = 0; index < kMaxInterfaceIndices; ++index) {
    SP_DEVICE_INTERFACE_DATA deviceInterface = {};
    deviceInterface.cbSize = sizeof(deviceInterface);
    if (!os.SetupDiEnumDeviceInterfaces(set.get(), nullptr, &kUsbPrintInterfaceClass, index,
                                        &deviceInterface)) {
      if (os.GetLastError() == ERROR_NO_MORE_ITEMS) return false;
      continue;
    }
    DWORD size = 0;  // the outcome of the size query is not tested
    os.SetupDiGetDeviceInterfaceDetailW(set.get(), &deviceInterface, nullptr, 0, &size, nullptr);
    InterfaceDetail detail(os);
    if (!detail.Read(set.get(), deviceInterface, size)) return false;

    wchar_t candidate[kDevicePathChars];
    detail.CopyDevicePath(candidate);
    wchar_t candidatePort[kCandidatePortChars];
    if (PortNameOfInterface(os, candidate, Dot4Exclusion::BeforeOpeningKey, candidatePort) &&
        os.lstrcmpiW(candidatePort, portName) == 0) {
      output.Append(candidate);
      return output.length() != 0;
    }
  }
  return false;  // the bound: see kMaxInterfaceIndices
}

}  // namespace discovery
