/*
 * Produces the --list text by walking the device set through the Platform's SetupDi calls. For
 * each device it reads the instance identifier, the printer interface path and that path's port
 * name, and it takes vendor and product from the identifier. A device is marked as the target only
 * when its port equals the port FindPortName picks and both identifiers match. Missing values
 * print as "-" or "?".
 */
#include "linux/printer_list.h"

#include <cwchar>

#include "discovery/port_lookup.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"
#include "transfer/printer_ids.h"

namespace terminal {
namespace {

constexpr std::size_t kInstanceIdChars = 512;
constexpr std::size_t kPortNameChars = 16;
constexpr std::size_t kIdentifierChars = 4;
constexpr wchar_t kNone[] = L"未找到 USB 打印机（内核的 usblp 驱动没有打印机节点）\n";
constexpr wchar_t kTarget[] = L"本工具升级的打印机";
constexpr wchar_t kOther[] = L"其他打印机";
constexpr wchar_t kNoPort[] = L"-";

// The four characters after `marker` in the instance identifier, or "?".
std::wstring Field(const wchar_t* instanceId, const wchar_t* marker) {
  const wchar_t* found = std::wcsstr(instanceId, marker);
  if (found == nullptr) return L"?";
  // Fewer than four characters after the marker yield what remains. For example,
  // "VID_ABCD&PID_1234" with marker "VID_" gives "ABCD".
  return std::wstring(found + std::wcslen(marker)).substr(0, kIdentifierChars);
}

// The device path of a device's printer interface, or empty.
std::wstring InterfacePath(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device) {
  SP_DEVICE_INTERFACE_DATA deviceInterface = {};
  deviceInterface.cbSize = sizeof(deviceInterface);
  if (!os.SetupDiEnumDeviceInterfaces(set, &device, &discovery::kUsbPrintInterfaceClass, 0,
                                      &deviceInterface)) {
    return L"";
  }
  DWORD size = 0;
  // This call passes no buffer and only learns the size the detail needs. Its return value is
  // ignored because Read checks the outcome.
  os.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, nullptr, 0, &size, nullptr);
  discovery::InterfaceDetail detail(os);
  if (!detail.Read(set, deviceInterface, size)) return L"";
  wchar_t path[discovery::kDevicePathChars];
  detail.CopyDevicePath(path);
  return path;
}

}  // namespace

std::wstring ListPrinters(platform::Platform& os) {
  // The upgrade's own lookup decides which printer is the one, so the list cannot disagree.
  const std::wstring target =
      discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId);

  std::wstring lines;
  const discovery::DeviceSet set(os);
  // If no device set could be built, the result is the same "none" line as an empty set.
  if (!set.valid()) return kNone;
  // Enumeration ends at the first index for which SetupDiEnumDeviceInfo fails.
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    if (!os.SetupDiEnumDeviceInfo(set.get(), index, &device)) break;
    wchar_t instanceId[kInstanceIdChars] = {};
    os.SetupDiGetDeviceInstanceIdW(set.get(), &device, instanceId, kInstanceIdChars, nullptr);
    // The identifier call's result is not checked, so the last character is forced to a
    // terminator. An overlong identifier is then cut at 511 characters, not left unterminated.
    instanceId[kInstanceIdChars - 1] = L'\0';

    const std::wstring path = InterfacePath(os, set.get(), device);
    wchar_t port[kPortNameChars] = {};
    const bool hasPort =
        !path.empty() && discovery::PortNameOfInterface(os, path.c_str(),
                                                        discovery::Dot4Test::AfterOpeningKey, port);
    const std::wstring vendor = Field(instanceId, L"VID_");
    const std::wstring product = Field(instanceId, L"PID_");
    // The comparisons ignore case. An empty target, meaning FindPortName found no printer, marks
    // no row.
    const bool isTarget = hasPort && !target.empty() && os.lstrcmpiW(port, target.c_str()) == 0 &&
                          os.lstrcmpiW(vendor.c_str(), transfer::kVendorId) == 0 &&
                          os.lstrcmpiW(product.c_str(), transfer::kProductId) == 0;

    lines += hasPort ? port : kNoPort;
    lines += L"  ";
    lines += vendor;
    lines += L":";
    lines += product;
    lines += L"  ";
    lines += path.empty() ? kNoPort : path.c_str();
    lines += L"  ";
    lines += instanceId;
    lines += L"  ";
    lines += isTarget ? kTarget : kOther;
    lines += L"\n";
  }
  // With no devices enumerated, the "none" line is returned in place of empty text.
  return lines.empty() ? kNone : lines;
}

}  // namespace terminal
