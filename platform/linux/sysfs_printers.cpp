/*
 * Builds one record per lpN entry of the usblp class directory: its dev node path, an instance id
 * made from the USB device's vendor, product, interface and serial, a serial number and a plug
 * key, sorted by N. It also finds the devices of a given vendor and product whose printer-class
 * interfaces no usblp node holds. Attributes are read with a bounded read and trimmed; a node
 * missing any piece it needs is left out rather than failing the listing.
 */
#include "platform/linux/sysfs_printers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/serial_number.h"

namespace platform::linux_os {
namespace {

// Appended to roots.sys; only entries named lpN in it are taken as printers.
constexpr char kClassDir[] = "/class/usbmisc";
constexpr char kUsbDevicesDir[] = "/bus/usb/devices";
constexpr char kPrinterClass[] = "07";
constexpr char kPrinterDriver[] = "usblp";
constexpr char kNodePrefix[] = "lp";
constexpr char kDevName[] = "DEVNAME=";
// sysfs attributes are one short line; a uevent a few of them.
constexpr std::size_t kMaxAttributeBytes = 4096;

// Lets unique_ptr close the directory stream on every return path.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Reads at most kMaxAttributeBytes and retries reads interrupted by a signal; a longer file is cut
// there. A failed open or read gives nullopt, end of file gives what was filled.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(kMaxAttributeBytes, '\0');
  std::size_t filled = 0;
  bool failed = false;
  while (filled < text.size()) {
    const ssize_t got = read(fd, &text[filled], text.size() - filled);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      failed = got < 0;
      break;
    }
  }
  close(fd);
  if (failed) return std::nullopt;
  text.resize(filled);
  return text;
}

// An empty or all-blank text gives an empty string, because first then does not precede last.
std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::optional<std::string> Attribute(const std::string& dir, const char* name) {
  auto text = ReadFile(dir + "/" + name);
  if (!text) return std::nullopt;
  return Trimmed(*text);
}

// Puts hex ids in one case for comparing and for the instance id, e.g. "04b8" becomes "04B8".
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// N of "lpN", digits only, no leading zero unless N is 0.
std::optional<unsigned> NodeNumber(const std::string& name) {
  // "lp0" gives 0 and "lp12" gives 12; "lp", "lp01", "lpx" and ten digits are refused, and nine
  // digits at most keep strtoul's result within a 32-bit unsigned.
  const std::string prefix = kNodePrefix;
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
    return std::nullopt;
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      (digits.size() > 1 && digits[0] == '0') || digits.size() > 9) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
}

// Scans the uevent line by line for DEVNAME=, trims it and drops leading slashes so it can go
// under roots.dev: "DEVNAME=usb/lp0" gives "usb/lp0". An empty value is passed over and a later
// line may still match.
std::optional<std::string> DevName(const std::string& node) {
  const auto uevent = ReadFile(node + "/uevent");
  if (!uevent) return std::nullopt;
  std::size_t at = 0;
  while (at < uevent->size()) {
    std::size_t end = uevent->find('\n', at);
    if (end == std::string::npos) end = uevent->size();
    const std::string line = uevent->substr(at, end - at);
    if (line.rfind(kDevName, 0) == 0) {
      std::string name = Trimmed(line.substr(sizeof(kDevName) - 1));
      name.erase(0, name.find_first_not_of('/'));
      if (!name.empty()) return name;
    }
    // When the last line has no newline, end equals the size and at passes it, ending the loop.
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<SysfsPrinter> ReadPrinter(const Roots& roots, const std::string& node,
                                        unsigned number) {
  const auto devName = DevName(node);
  if (!devName) return std::nullopt;

  char resolved[PATH_MAX];
  // The node's device link resolves to the USB interface directory, whose parent is the USB
  // device.
  if (realpath((node + "/device").c_str(), resolved) == nullptr) return std::nullopt;
  const std::string usbInterface = resolved;
  const std::size_t slash = usbInterface.find_last_of('/');
  // A slash at 0 would leave an empty device path.
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string usbDevice = usbInterface.substr(0, slash);

  const auto vendor = Attribute(usbDevice, "idVendor");
  const auto product = Attribute(usbDevice, "idProduct");
  if (!vendor || !product) return std::nullopt;

  // With idVendor 04b8 and idProduct 0005 this gives USB\VID_04B8&PID_0005.
  std::string id = "USB\\VID_" + Upper(*vendor) + "&PID_" + Upper(*product);
  // A composite device's interfaces are told apart by their number, as a composite device's
  // children are on Windows.
  const auto interfaces = Attribute(usbDevice, "bNumInterfaces");
  const auto interfaceNumber = Attribute(usbInterface, "bInterfaceNumber");
  // Only when the device reports more than one interface and the interface number reads: interface
  // 01 of a two-interface device appends &MI_01.
  if (interfaces && std::strtoul(interfaces->c_str(), nullptr, 10) > 1 && interfaceNumber) {
    id += "&MI_" + Upper(*interfaceNumber);
  }
  const auto serial = Attribute(usbDevice, "serial");
  id += "\\";
  // Without a serial the instance part is the device directory's name, e.g. 1-1.2, so serial-less
  // devices on different ports get different ids.
  id += serial && !serial->empty() ? *serial : usbDevice.substr(usbDevice.find_last_of('/') + 1);

  SysfsPrinter printer;
  printer.number = number;
  printer.devicePath = roots.dev + "/" + *devName;
  printer.instanceId = id;
  // The device id's serial comes first; missing attributes pass as empty strings.
  printer.serial = platform::SerialNumber(Attribute(usbInterface, "ieee1284_id").value_or(""),
                                          serial.value_or(""));
  // Joins the resolved interface path and devnum, e.g. ".../1-1:1.0#5"; an unreadable devnum
  // leaves nothing after the #.
  printer.plug = usbInterface + "#" + Attribute(usbDevice, "devnum").value_or("");
  return printer;
}

}  // namespace

// Entries whose record cannot be read are skipped; readdir gives no set order, hence the sort by
// port number.
std::vector<SysfsPrinter> ListPrinters(const Roots& roots) {
  std::vector<SysfsPrinter> printers;
  const std::string classDir = roots.sys + kClassDir;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(classDir.c_str()));
  if (!dir) return printers;  // no usblp loaded: no printers
  while (const dirent* entry = readdir(dir.get())) {
    const auto number = NodeNumber(entry->d_name);
    if (!number) continue;
    if (auto printer = ReadPrinter(roots, classDir + "/" + entry->d_name, *number)) {
      printers.push_back(std::move(*printer));
    }
  }
  std::sort(printers.begin(), printers.end(),
            [](const SysfsPrinter& a, const SysfsPrinter& b) { return a.number < b.number; });
  return printers;
}

namespace {

// The name of the driver an interface is bound to: the last part of its `driver` link.
std::string DriverOf(const std::string& usbInterface) {
  char target[PATH_MAX];
  // readlink writes no terminator, so one byte of the buffer is kept for it; no link or an error
  // gives an empty name.
  const ssize_t length = readlink((usbInterface + "/driver").c_str(), target, sizeof target - 1);
  if (length <= 0) return "";
  target[length] = '\0';
  const std::string link = target;
  // find_last_of's npos plus one wraps to 0, so a target without a slash is returned whole.
  return link.substr(link.find_last_of('/') + 1);
}

// nullopt when the path cannot be resolved, such as a device that has gone.
std::optional<std::string> Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// The USB interfaces that usblp nodes stand for, as resolved paths.
std::vector<std::string> HeldInterfaces(const Roots& roots) {
  // Resolved paths, so they compare equal with the resolved bus entries in ListUnheldPrinters.
  std::vector<std::string> held;
  const std::string classDir = roots.sys + kClassDir;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(classDir.c_str()));
  if (!dir) return held;
  while (const dirent* entry = readdir(dir.get())) {
    if (!NodeNumber(entry->d_name)) continue;
    if (auto usbInterface = Resolved(classDir + "/" + entry->d_name + "/device")) {
      held.push_back(std::move(*usbInterface));
    }
  }
  return held;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

// Unreadable gives 0; strtoul takes the leading digits.
unsigned Number(const std::optional<std::string>& text) {
  return text ? static_cast<unsigned>(std::strtoul(text->c_str(), nullptr, 10)) : 0;
}

}  // namespace

// Matches vendor and product without regard to case, so "04b8" matches "04B8". A device is kept
// unless one of its printer-class interfaces is bound to usblp or held by a usblp node; one with
// no printer-class interface is kept with printerInterface empty.
std::vector<UnheldPrinter> ListUnheldPrinters(const Roots& roots, const std::string& vendor,
                                              const std::string& product) {
  std::vector<UnheldPrinter> found;
  const std::string devices = roots.sys + kUsbDevicesDir;
  std::vector<std::string> names;
  {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(devices.c_str()));
    if (!dir) return found;
    while (const dirent* entry = readdir(dir.get())) names.emplace_back(entry->d_name);
  }
  // Sorting gives the result in name order; the names are kept to find each device's interfaces
  // among them.
  std::sort(names.begin(), names.end());
  const std::vector<std::string> heldInterfaces = HeldInterfaces(roots);
  for (const std::string& name : names) {
    // Interfaces are named DEVICE:CONFIG.INTERFACE; root hubs and dot entries carry no ids.
    if (name.empty() || name[0] == '.' || name.find(':') != std::string::npos) continue;
    const std::string device = JoinPath(devices, name);
    const auto idVendor = Attribute(device, "idVendor");
    const auto idProduct = Attribute(device, "idProduct");
    if (!idVendor || !idProduct || Upper(*idVendor) != Upper(vendor) ||
        Upper(*idProduct) != Upper(product)) {
      continue;
    }
    UnheldPrinter printer;
    printer.name = name;
    printer.bus = Number(Attribute(device, "busnum"));
    printer.device = Number(Attribute(device, "devnum"));
    printer.vendor = Upper(*idVendor);
    printer.product = Upper(*idProduct);
    printer.serial = Attribute(device, "serial").value_or("");
    bool held = false;
    for (const std::string& other : names) {
      // The colon keeps device 1-1 from claiming 1-10:1.0, whose first four characters are "1-10",
      // not "1-1:".
      if (other.compare(0, name.size() + 1, name + ":") != 0) continue;
      const std::string usbInterface = JoinPath(devices, other);
      // An unreadable class compares unequal and the interface is skipped.
      if (Attribute(usbInterface, "bInterfaceClass") != std::optional<std::string>(kPrinterClass)) {
        continue;
      }
      const std::string driver = DriverOf(usbInterface);
      const auto resolved = Resolved(usbInterface);
      // Held either by driver name or by a usblp node whose device link resolves to this
      // interface.
      if (driver == kPrinterDriver ||
          (resolved && std::find(heldInterfaces.begin(), heldInterfaces.end(), *resolved) !=
                           heldInterfaces.end())) {
        held = true;
      }
      // The first printer-class interface in name order is the one reported, with its driver,
      // which is empty when unbound.
      if (printer.printerInterface.empty()) {
        printer.printerInterface = other;
        printer.driver = driver;
      }
    }
    if (!held) found.push_back(std::move(printer));
  }
  return found;
}

}  // namespace platform::linux_os
