/*
 * Lists the devices of the set that discovery::DeviceSet opens, all through the platform seam. For
 * each device, FindPrinters reads the instance id and its vendor and product, the printer
 * interface's device path and port name, then opens the device for its IEEE 1284 id. It takes a
 * serial number from that id, else from the instance id. The other functions reorder, filter or
 * pick from such a list, and the pointers they return point into the vector passed in.
 */
#include "windows/printer_list.h"

#include <algorithm>

#include "discovery/instance_id.h"
#include "discovery/port_lookup.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"
#include "platform/serial_number.h"
#include "transfer/owners.h"
#include "transfer/printer_ids.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

// "USB" and any 32-bit decimal, with its sign.
constexpr std::size_t kPortChars = 16;
// A device id is at most 65535 bytes with its length; printers give a few hundred.
constexpr DWORD kDeviceIdBytes = 1024;

// The device path of a device's printer interface, or empty.
std::wstring InterfacePath(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device) {
  discovery::InterfaceDetail detail(os);
  wchar_t path[discovery::kDevicePathChars];
  // An empty path, for a device without a printer interface, makes FindPrinters skip both the port
  // lookup and the device-id open.
  return discovery::FirstInterfacePath(os, set, device, detail, path) ? path : L"";
}

// Opens the device as the send does (sharing reading and writing) and asks its device id.
void AskDeviceId(platform::Platform& os, Printer& printer) {
  // The HandleOwner closes the handle when the function returns. A refused open leaves ieee1284Id
  // empty and keeps the error in openError, which the list's text and JSON report.
  const transfer::HandleOwner device(
      os, os.CreateFileW(printer.node.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.IsValid()) {
    printer.openError = os.GetLastError();
    return;
  }
  BYTE answer[kDeviceIdBytes];
  DWORD returned = 0;
  // A failed request leaves ieee1284Id empty, so the serial number falls back to the instance
  // identifier.
  if (os.DeviceIoControl(device.Get(), IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, answer,
                         sizeof answer, &returned, nullptr)) {
    printer.ieee1284Id = platform::DeviceIdOfAnswer(answer, returned);
  }
}

}  // namespace

// Takes the part after the last backslash if it holds no '&': A\B\SN42 gives SN42, A\B\7&2&0 gives
// empty, and an id without a backslash gives empty.
std::wstring InstanceSerial(const std::wstring& instanceId) {
  const std::size_t slash = instanceId.rfind(L'\\');
  if (slash == std::wstring::npos) return L"";
  const std::wstring last = instanceId.substr(slash + 1);
  return last.find(L'&') == std::wstring::npos ? last : L"";
}

std::vector<Printer> FindPrinters(platform::Platform& os) {
  std::vector<Printer> printers;
  const discovery::DeviceSet set(os);
  // The loop ends on the first index that the enumeration refuses, past the set's last device; an
  // invalid set yields an empty list.
  for (DWORD index = 0; set.valid(); ++index) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    if (!os.SetupDiEnumDeviceInfo(set.get(), index, &device)) break;
    wchar_t instanceId[discovery::kInstanceIdChars];
    discovery::ReadInstanceId(os, set.get(), device, instanceId);
    const discovery::DeviceIds ids = discovery::ReadDeviceIds(instanceId);

    Printer printer;
    printer.instanceId = instanceId;
    if (ids.hasVendor) printer.vendor = ids.vendor;
    if (ids.hasProduct) printer.product = ids.product;
    printer.ours = discovery::CarriesIds(ids, transfer::kProductId, transfer::kVendorId);
    printer.node = InterfacePath(os, set.get(), device);
    wchar_t port[kPortChars] = {};
    if (!printer.node.empty() &&
        discovery::PortNameOfInterface(os, printer.node.c_str(),
                                       discovery::Dot4Exclusion::AfterOpeningKey, port)) {
      printer.port = port;
    }
    // A port is looked up only when there is a device path, so a port name means the printer has
    // both.
    printer.reachable = !printer.port.empty();
    if (!printer.node.empty()) AskDeviceId(os, printer);
    printer.serial = platform::DeviceIdSerial(printer.ieee1284Id);
    if (printer.serial.empty()) printer.serial = Utf8Of(InstanceSerial(printer.instanceId));
    printers.push_back(std::move(printer));
  }
  return printers;
}

std::vector<Printer> InPortOrder(std::vector<Printer> printers) {
  // "USB" and the number in three digits or more: the shorter name is the smaller number.
  const auto before = [](const Printer& left, const Printer& right) {
    // Port names go before empty ones. Two empty ones compare equal, and stable_sort keeps them in
    // the list's order.
    if (left.port.empty() || right.port.empty()) return !left.port.empty() && right.port.empty();
    // USB999 (6 characters) goes before USB1000 (7); names of the same length compare by
    // characters, so USB002 goes before USB010.
    if (left.port.size() != right.port.size()) return left.port.size() < right.port.size();
    return left.port < right.port;
  };
  std::stable_sort(printers.begin(), printers.end(), before);
  return printers;
}

std::vector<Printer> OursReachable(const std::vector<Printer>& printers) {
  std::vector<Printer> ours;
  for (const Printer& printer : printers) {
    if (printer.ours && printer.reachable) ours.push_back(printer);
  }
  return ours;
}

// Reachability is not looked at here: a first printer of ours without a port still ends the
// search.
const Printer* FirstOfOurs(const std::vector<Printer>& printers) {
  for (const Printer& printer : printers) {
    if (printer.ours) return &printer;
  }
  return nullptr;
}

const Printer* PrinterNamed(const std::vector<Printer>& printers, const std::string& name) {
  const std::wstring wanted = WideOf(name);
  for (const Printer& printer : printers) {
    // Unreachable printers never match, even by their device path.
    if (!printer.reachable) continue;
    if (discovery::EqualIgnoringCaseAZ(printer.port.c_str(), wanted.c_str()) ||
        discovery::EqualIgnoringCaseAZ(printer.node.c_str(), wanted.c_str())) {
      return &printer;
    }
  }
  return nullptr;
}

}  // namespace wincli
