// The port lookup: vendor and product identifiers -> port name.
#include "discovery/port_lookup.h"

#include <cwchar>

#include "discovery/bounded_text.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"

namespace discovery {
namespace {

// Device member indices 0 to 126: 127 devices in all.
constexpr DWORD kMaxDevices = 127;
constexpr std::size_t kInstanceIdChars = 512;
// Identifier fields: four characters and the terminating null.
constexpr std::size_t kIdentifierChars = 4;
constexpr const wchar_t* kVendorMarker = L"VID_";   // searched with case (StrStrW)
constexpr const wchar_t* kProductMarker = L"PID_";  // searched with case, from the beginning
constexpr std::size_t kMarkerChars = 4;
constexpr std::size_t kResultChars = 1024;

// The lookup's own result buffer, shared by all calls.
wchar_t result[kResultChars];

wchar_t FoldAZ(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whole texts, without regard to case of the letters A to Z only; null counts as empty.
bool EqualIgnoringCaseAZ(const wchar_t* left, const wchar_t* right) {
  if (left == nullptr) left = L"";
  if (right == nullptr) right = L"";
  for (; FoldAZ(*left) == FoldAZ(*right); ++left, ++right) {
    if (*left == L'\0') return true;
  }
  return false;
}

// The identifier field after the first occurrence of marker: up to four characters, fewer where
// the identifier ends sooner. False when the marker is absent.
bool FillField(const wchar_t* instanceId, const wchar_t* marker,
               wchar_t (&field)[kIdentifierChars + 1]) {
  const wchar_t* found = std::wcsstr(instanceId, marker);
  if (found == nullptr) return false;
  BoundedText(field).Append(found + kMarkerChars, kIdentifierChars);
  return true;
}

// For the first matching device: the port name of its first interface into the result buffer, or
// nothing when the interface, its detail or its key cannot be read.
void PortNameOfDevice(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device) {
  SP_DEVICE_INTERFACE_DATA deviceInterface = {};
  deviceInterface.cbSize = sizeof(deviceInterface);
  if (!os.SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrintInterfaceClass, 0,
                                      &deviceInterface)) {
    return;
  }
  DWORD size = 0;
  if (!os.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &size, nullptr) &&
      os.GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return;
  }
  InterfaceDetail detail(os);
  if (!detail.Read(set, deviceInterface, size)) return;

  // The debugger output gets the path as the service gave it, before any character is replaced.
  wchar_t devicePath[kDevicePathChars];
  detail.CopyDevicePath(devicePath);
  os.OutputDebugStringW(devicePath);

  PortNameOfInterface(os, devicePath, Dot4Test::AfterOpeningKey, result);
}

}  // namespace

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

    wchar_t instanceId[kInstanceIdChars] = {};
    wchar_t vendor[kIdentifierChars + 1] = {};
    wchar_t product[kIdentifierChars + 1] = {};
    // A failed read leaves the identifier empty: no "VID_", next device.
    os.SetupDiGetDeviceInstanceIdW(set.get(), &device, instanceId, kInstanceIdChars, nullptr);
    instanceId[kInstanceIdChars - 1] = L'\0';

    if (!FillField(instanceId, kVendorMarker, vendor)) continue;
    if (!FillField(instanceId, kProductMarker, product)) continue;
    if (!EqualIgnoringCaseAZ(vendor, vendorId) || !EqualIgnoringCaseAZ(product, productId)) {
      continue;
    }
    // The first device that matches ends the walk, whatever happens next.
    PortNameOfDevice(os, set.get(), device);
    break;
  }
  return result;
}

}  // namespace discovery
