// The USB printers as the terminal program shows them and chooses among them: the printer
// driver's, read through the same lookups as an upgrade, and the devices of this tool's
// identifiers that the driver does not hold.
#pragma once

#include <string>
#include <vector>

#include "cli/result_json.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/sysfs_printers.h"
#include "platform/platform.h"

namespace terminal {

struct Printer {
  std::wstring port;    // "USB001"; empty when there is no port name
  std::wstring vendor;  // the instance identifier's fields; empty when absent
  std::wstring product;
  std::wstring node;        // the device path; empty when none
  std::wstring instanceId;  // empty for a device the driver does not hold
  std::string serial;       // its serial number, as it gives it (UTF-8 or not); empty when none
  bool ours = false;        // carries the identifiers of the printer this tool upgrades
  bool reachable = false;   // the printer driver holds it: there is a port and a node to send to
  platform::linux_os::UnheldPrinter unheld;  // for a device the driver does not hold
};

// The printer driver's printers in port order, then the USB devices of this tool's identifiers
// that it does not hold, by sysfs name; over one listing of sysfs (the caller's snapshot on `os`,
// or one of its own).
std::vector<Printer> FindPrinters(platform::linux_os::LinuxPlatform& os,
                                  const platform::linux_os::Roots& roots);

// The printers of this tool's identifiers that can be sent to, in port order.
std::vector<Printer> OursReachable(const std::vector<Printer>& printers);

// The printer whose port name (without regard to case) or node is `name`, or null.
const Printer* PrinterNamed(const std::vector<Printer>& printers, const std::string& name);

// --list: one line per printer, or a line saying there is none.
std::string ListText(const std::vector<Printer>& printers);

// --list --json: one JSON document, {"printers": [...]}, each printer an object with "port",
// "vendor", "product", "node", "instance_id", "serial" (null where absent), "ours" and "reachable",
// and for a device the driver does not hold "sysfs_name", "bus", "device", "interface" and
// "driver".
std::string ListJson(const std::vector<Printer>& printers);

// Why a device of this tool's identifiers cannot be used, and what to do: one line.
std::string UnheldReason(const platform::linux_os::UnheldPrinter& printer);

// What a result says of `printer`.
cli::PrinterFields FieldsOf(const Printer& printer);

// How a printer is named to the user: its port name and node, "USB001 (/dev/usb/lp1)".
std::string Named(const Printer& printer);

}  // namespace terminal
