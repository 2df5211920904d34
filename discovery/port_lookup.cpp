// The port lookup: vendor and product identifiers -> port name.
#include "discovery/port_lookup.h"

#include <cwchar>

#include "discovery/instance_id.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"

namespace discovery {
namespace {

// Device member indices 0 to 126: 127 devices in all.
constexpr DWORD kMaxDevices = 127;
constexpr std::size_t kResultChars = 1024;

// The lookup's own result buffer, shared by all calls.
wchar_t result[kResultChars];

// For the first matching device: the port name of its first interface into the result buffer, or
// nothing when the interface, its detail or its key cannot be read.
void PortNameOfDevice(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device) {
  InterfaceDetail detail(os);
  wchar_t devicePath[kDevicePathChars];
  if (!FirstInterfacePath(os, set, device, detail, devicePath)) return;
  // The debugger output gets the path as the service gave it, before any character is replaced.
  os.OutputDebugStringW(devicePath);
  PortNameOfInterface(os, devicePath, Dot4Exclusion::AfterOpeningKey, result);
}

}  // namespace

bool FirstInterfacePath(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device,
                        InterfaceDetail& detail, wchar_t (&devicePath)[kDevicePathChars]) {
  SP_DEVICE_INTERFACE_DATA deviceInterface = {};
  deviceInterface.cbSize = sizeof(deviceInterface);
  if (!os.SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrintInterfaceClass, 0,
                                      &deviceInterface)) {
    return false;
  }
  DWORD size = 0;
  if (!os.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &size, nullptr) &&
      os.GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  if (!detail.Read(set, deviceInterface, size)) return false;
  detail.CopyDevicePath(devicePath);
  return true;
}

const wchar_t* FindPortName(platform::Platform& os, const wchar_t* productId,
                            const wchar_t* vendorId) {
  result[0] = L'\0';  // cleared at the start of every call
  const DeviceSet set(os);
  // The first enumeration would fail on an invalid set; not calling it gives the same.
  if (!set.valid()) return result;

  for (DWORD index = 0; index < kMaxDevices; ++index) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    if (!os.SetupDiEnumDeviceInfo(set.get(), index, &device)) break;

    wchar_t instanceId[kInstanceIdChars];
    ReadInstanceId(os, set.get(), device, instanceId);
    if (!CarriesIds(ReadDeviceIds(instanceId), productId, vendorId)) continue;
    // The first device that matches ends the walk, whatever happens next.
    PortNameOfDevice(os, set.get(), device);
    break;
  }
  return result;
}

}  // namespace discovery
