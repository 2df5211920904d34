// A printer's sysfs entries of any content, read as the Linux side reads them: the usblp node's
// uevent, the USB device's and interface's attributes (the device id among them). At most the one
// printer of the tree is listed, with a node below /dev and an instance identifier of the USB
// form; the lookups over the device-setup service built on it find it or nothing, and leave
// nothing open.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "discovery/port_lookup.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/sysfs_printers.h"
#include "tests/fuzz/fields.h"
#include "transfer/printer_ids.h"

namespace {

using platform::linux_os::Roots;

// The attributes an input writes, in the order of its fields.
const char* const kAttributes[] = {
    "devices/usb1/1-1/1-1:1.0/usbmisc/lp0/uevent",
    "devices/usb1/1-1/idVendor",
    "devices/usb1/1-1/idProduct",
    "devices/usb1/1-1/serial",
    "devices/usb1/1-1/bNumInterfaces",
    "devices/usb1/1-1/1-1:1.0/bInterfaceNumber",
    "devices/usb1/1-1/1-1:1.0/bInterfaceClass",
    "devices/usb1/1-1/busnum",
    "devices/usb1/1-1/devnum",
    "devices/usb1/1-1/1-1:1.0/ieee1284_id",
};
constexpr std::size_t kFields = sizeof kAttributes / sizeof kAttributes[0];

// One tree for the whole run, laid out as the kernel lays out a usblp printer; each input
// rewrites its attributes.
const Roots& Tree() {
  static const Roots roots = [] {
    char pattern[] = "/dev/shm/tavi-fuzz-sysfs-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    const std::string root = pattern;
    const std::string sys = root + "/sys";
    const std::string node = sys + "/devices/usb1/1-1/1-1:1.0/usbmisc/lp0";
    for (const std::string& folder :
         {sys, sys + "/devices", sys + "/devices/usb1", sys + "/devices/usb1/1-1",
          sys + "/devices/usb1/1-1/1-1:1.0", sys + "/devices/usb1/1-1/1-1:1.0/usbmisc", node,
          sys + "/class", sys + "/class/usbmisc", sys + "/bus", sys + "/bus/usb",
          sys + "/bus/usb/devices", root + "/dev", root + "/dev/usb"}) {
      if (mkdir(folder.c_str(), 0700) != 0) std::abort();
    }
    if (symlink("../../../1-1:1.0", (node + "/device").c_str()) != 0 ||
        symlink("../../devices/usb1/1-1/1-1:1.0/usbmisc/lp0",
                (sys + "/class/usbmisc/lp0").c_str()) != 0 ||
        symlink("../../../devices/usb1/1-1", (sys + "/bus/usb/devices/1-1").c_str()) != 0 ||
        symlink("../../../devices/usb1/1-1/1-1:1.0", (sys + "/bus/usb/devices/1-1:1.0").c_str()) !=
            0) {
      std::abort();
    }
    std::ofstream(root + "/dev/usb/lp0");
    Roots made;
    made.sys = sys;
    made.dev = root + "/dev";
    return made;
  }();
  return roots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Roots& roots = Tree();
  const std::vector<std::string> fields = fuzz::Fields(data, size, kFields);
  for (std::size_t i = 0; i < kFields; ++i) {
    std::ofstream(roots.sys + "/" + kAttributes[i], std::ios::binary | std::ios::trunc)
        << fields[i];
  }
  const auto printers = platform::linux_os::ListPrinters(roots);
  if (printers.size() > 1) fuzz::Broken();
  for (const auto& printer : printers) {
    if (printer.number != 0 ||
        printer.devicePath.compare(0, roots.dev.size() + 1, roots.dev + "/") != 0 ||
        printer.instanceId.compare(0, 8, "USB\\VID_") != 0) {
      fuzz::Broken();
    }
  }
  const auto unheld = platform::linux_os::ListUnheldPrinters(roots, fields[1], fields[2]);
  if (unheld.size() > 1) fuzz::Broken();

  platform::linux_os::LinuxPlatform os(roots);
  discovery::FindPortName(os, transfer::kProductId, transfer::kVendorId);
  if (os.OpenObjects() != 0) fuzz::Broken();
  return 0;
}
