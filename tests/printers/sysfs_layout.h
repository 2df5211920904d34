// Where a fake printer sits in sysfs, laid out as the kernel lays out a usblp printer: the USB
// device, its printer interface and, when usblp holds it, the node's entry below the interface.
// The sysfs fixture trees write it as files, umockdev's bed as its description text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/printers/fake_printer.h"

namespace fake {

struct SysfsEntry {
  std::string path;       // below /sys, without a leading slash
  std::string subsystem;  // usb, usbmisc
  std::string devType;    // usb_device, usb_interface; empty for the node's entry
  std::string node;       // below /dev, e.g. usb/lp0; empty: none
  unsigned major = 0;
  unsigned minor = 0;
  // File name and contents (without the line's end), in the order the kernel lists them.
  std::vector<std::pair<std::string, std::string>> attributes;
  // Link name and target, relative to the entry.
  std::vector<std::pair<std::string, std::string>> links;
};

// The node's entry (when the printer driver holds it), the interface's, the device's.
std::vector<SysfsEntry> SysfsOf(const Printer& printer);

}  // namespace fake
