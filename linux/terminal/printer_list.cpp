/*
 * Builds the printer list by walking the device-setup set of the platform and taking each serial
 * number from the sysfs listing by node. It then appends this tool's printers that the driver does
 * not hold. The same Printer records feed the text and JSON listings, the name lookup used by
 * --port, and the wording of names and of reasons a printer cannot be reached.
 */
#include "linux/terminal/printer_list.h"

#include <cstdio>
#include <cwchar>

#include "discovery/instance_id.h"
#include "discovery/port_lookup.h"
#include "discovery/port_name.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"
#include "linux/language/language.h"
#include "cli/json_text.h"
#include "platform/linux/utf8.h"
#include "transfer/printer_ids.h"

namespace terminal {
namespace {

using cli::Format;
using cli::N_;
using cli::Tr;
using platform::linux_os::UnheldPrinter;
using platform::linux_os::Utf8FromWide;
using platform::linux_os::WideFromUtf8;

constexpr const char* kOurs = N_("本工具升级的打印机");
constexpr char kNoField[] = "-";
// "USB" and any 32-bit decimal, with its sign.
constexpr std::size_t kPortChars = 16;

// The device path of a device's printer interface, or empty.
std::wstring InterfacePath(platform::Platform& os, HDEVINFO set, SP_DEVINFO_DATA& device) {
  discovery::InterfaceDetail detail(os);
  wchar_t path[discovery::kDevicePathChars];
  // Empty when the device has no printer interface path.
  return discovery::FirstInterfacePath(os, set, device, detail, path) ? path : L"";
}

// An empty text gives the placeholder passed in.
std::string Or(const std::wstring& text, const char* absent) {
  return text.empty() ? absent : Utf8FromWide(text.c_str());
}

}  // namespace

std::vector<Printer> FindPrinters(platform::linux_os::LinuxPlatform& os,
                                  const platform::linux_os::Roots& roots) {
  // The snapshot is held until the function returns, across the enumeration and the listing read
  // just below.
  const platform::linux_os::PrinterSnapshot snapshot(os.Printers());
  // The device-setup calls do not carry a serial number: it is taken from the listing they go
  // over, by node.
  const std::vector<platform::linux_os::SysfsPrinter> listed = os.Printers().Printers();
  std::vector<Printer> printers;
  {
    const discovery::DeviceSet set(os);
    // Ends at once for an invalid set, and otherwise at the first index that enumeration rejects.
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
      // A printer is this tool's only when its ids match both this tool's vendor and product.
      printer.ours = discovery::CarriesIds(ids, transfer::kProductId, transfer::kVendorId);
      printer.node = InterfacePath(os, set.get(), device);
      wchar_t port[kPortChars] = {};
      // A port name is sought only for devices with an interface path, and a printer is reachable
      // exactly when a port name was found.
      if (!printer.node.empty() &&
          discovery::PortNameOfInterface(os, printer.node.c_str(),
                                         discovery::Dot4Exclusion::AfterOpeningKey, port)) {
        printer.port = port;
      }
      printer.reachable = !printer.port.empty();
      // The serial is matched by node; if several entries match, the last one wins.
      for (const platform::linux_os::SysfsPrinter& entry : listed) {
        if (WideFromUtf8(entry.devicePath) == printer.node) printer.serial = entry.serial;
      }
      printers.push_back(std::move(printer));
    }
  }
  // Unheld printers are marked as this tool's but get no instance id, node or port, so they are
  // never reachable.
  for (UnheldPrinter& unheld : platform::linux_os::ListUnheldPrinters(
           roots, Utf8FromWide(transfer::kVendorId), Utf8FromWide(transfer::kProductId))) {
    Printer printer;
    printer.vendor = WideFromUtf8(unheld.vendor);
    printer.product = WideFromUtf8(unheld.product);
    printer.ours = true;
    printer.serial = unheld.serial;
    // The serial is copied out before the record is moved.
    printer.unheld = std::move(unheld);
    printers.push_back(std::move(printer));
  }
  return printers;
}

std::vector<Printer> OursReachable(const std::vector<Printer>& printers) {
  std::vector<Printer> ours;
  for (const Printer& printer : printers) {
    if (printer.ours && printer.reachable) ours.push_back(printer);
  }
  return ours;
}

const Printer* PrinterNamed(const std::vector<Printer>& printers, const std::string& name) {
  for (const Printer& printer : printers) {
    if (!printer.reachable) continue;
    // The port name is compared ignoring A–Z case and the node exactly, so "usb001" matches a port
    // "USB001".
    if (discovery::EqualIgnoringCaseAZ(printer.port.c_str(), WideFromUtf8(name).c_str()) ||
        Utf8FromWide(printer.node.c_str()) == name) {
      return &printer;
    }
  }
  return nullptr;
}

std::string ListText(const std::vector<Printer>& printers) {
  if (printers.empty())
    return std::string(Tr("未找到 USB 打印机（内核的 usblp 驱动没有打印机节点）")) + "\n";
  std::string lines;
  for (const Printer& printer : printers) {
    const std::string ids = Or(printer.vendor, "?") + ":" + Or(printer.product, "?");
    // Rows that are held or reachable show the port, ids, node, instance id and a label. Only
    // printers that are both this tool's and reachable get this tool's label.
    if (printer.reachable || !printer.instanceId.empty()) {
      lines += Or(printer.port, kNoField) + "  " + ids + "  " + Or(printer.node, kNoField) + "  " +
               Utf8FromWide(printer.instanceId.c_str()) + "  " +
               (printer.ours && printer.reachable ? Tr(kOurs) : Tr("其他打印机")) + "\n";
    } else {
      // A row with neither an instance id nor a port names the USB device and the reason it cannot
      // be reached.
      lines += std::string(kNoField) + "  " + ids + "  " + kNoField + "  " + Named(printer) + "  " +
               Format(Tr("%s，无法访问：%s"), Tr(kOurs), UnheldReason(printer.unheld).c_str()) +
               "\n";
    }
  }
  return lines;
}

std::string ListJson(const std::vector<Printer>& printers) {
  std::vector<cli::ListedPrinter> listed;
  for (const Printer& printer : printers) {
    cli::ListedPrinter entry{FieldsOf(printer), {}};
    // Only unheld entries, which have a sysfs name, get the extra fields.
    if (!printer.unheld.name.empty()) {
      const UnheldPrinter& unheld = printer.unheld;
      entry.more = {{"sysfs_name", cli::JsonText(unheld.name)},
                    {"bus", std::to_string(unheld.bus)},
                    {"device", std::to_string(unheld.device)},
                    {"interface", cli::JsonTextOrNull(unheld.printerInterface)},
                    {"driver", cli::JsonTextOrNull(unheld.driver)}};
    }
    listed.push_back(std::move(entry));
  }
  return cli::ListJson(listed);
}

cli::PrinterFields FieldsOf(const Printer& printer) {
  return {Utf8FromWide(printer.port.c_str()),
          Utf8FromWide(printer.vendor.c_str()),
          Utf8FromWide(printer.product.c_str()),
          Utf8FromWide(printer.node.c_str()),
          Utf8FromWide(printer.instanceId.c_str()),
          printer.serial,
          printer.ours,
          printer.reachable};
}

std::string UnheldReason(const UnheldPrinter& printer) {
  // The reasons are checked in order: no printer interface, then no driver bound to it, then
  // another driver holding it.
  if (printer.printerInterface.empty()) return Tr("它没有打印机接口");
  if (printer.driver.empty()) {
    return Format(Tr("它的打印机接口 %s 没有驱动：请加载内核的打印机驱动（sudo modprobe "
                     "usblp；若它被列入黑名单，请先解除），再把打印机拔下重插"),
                  printer.printerInterface.c_str());
  }
  return Format(Tr("它的打印机接口 %s 被驱动 %s 占用（打印服务，例如正在打印的 CUPS 或 "
                   "ipp-usb）：请停止占用它的服务，再把打印机拔下重插"),
                printer.printerInterface.c_str(), printer.driver.c_str());
}

std::string Named(const Printer& printer) {
  // An unheld printer is named by its sysfs name, with bus and device zero-padded to three digits
  // (bus 1, device 5 gives 001 and 005). Any other printer is named by port and node, with a dash
  // for each one missing.
  if (!printer.unheld.name.empty()) {
    return Format(Tr("USB 设备 %s（总线 %03u，设备 %03u）"), printer.unheld.name.c_str(),
                  printer.unheld.bus, printer.unheld.device);
  }
  return Format(Tr("%s（%s）"), Or(printer.port, kNoField).c_str(),
                Or(printer.node, kNoField).c_str());
}

}  // namespace terminal
