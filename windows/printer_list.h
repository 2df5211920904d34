// The USB printers as the console program shows them and chooses among them: every device of the
// USB printing-support class, read through the same lookups as an upgrade, with what each says of
// itself where its device opens. Over the seam only, so that it is tested natively too.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace wincli {

struct Printer {
  std::wstring port;    // "USB001"; empty when its interface has no port name
  std::wstring vendor;  // the instance identifier's fields; empty when absent
  std::wstring product;
  std::wstring node;        // its interface's device path; empty when none
  std::wstring instanceId;  // as the device-setup service gives it
  std::string ieee1284Id;   // its IEEE 1284 device id, where its device opened and answered
  std::string serial;       // from the device id, else the instance identifier; empty when none
  bool ours = false;        // carries the identifiers of the printer this tool upgrades
  bool reachable = false;   // there is a port and a device path to send to
  // Why its device did not open for the device id: ERROR_SUCCESS when it opened;
  // ERROR_SHARING_VIOLATION when another program (the spooler, printing) holds it.
  DWORD openError = ERROR_SUCCESS;
};

// The present devices of the USB printing-support class, in the device-setup service's order,
// which is the order in which the Upgrade command's port lookup meets them.
std::vector<Printer> FindPrinters(platform::Platform& os);

// The serial number that an instance identifier's last part carries: empty where the system made
// that part up for a device without one (it then holds an '&').
std::wstring InstanceSerial(const std::wstring& instanceId);

// The printers in the order of their port numbers, those without a port after them in the list's
// order: how --list shows them and --all reports them.
std::vector<Printer> InPortOrder(std::vector<Printer> printers);

// The printers of this tool's identifiers that can be sent to, in the list's order.
std::vector<Printer> OursReachable(const std::vector<Printer>& printers);

// The first printer of this tool's identifiers, which ends the Upgrade command's port lookup
// whether it can be sent to or not; null when there is none.
const Printer* FirstOfOurs(const std::vector<Printer>& printers);

// The reachable printer whose port name (without regard to case) or device path is `name`
// (UTF-8), or null.
const Printer* PrinterNamed(const std::vector<Printer>& printers, const std::string& name);

}  // namespace wincli
