/*
 * Turns a fake printer into sysfs entries. SysfsOf derives the interface and device paths from the
 * bus path under one fixed host controller, and lists the usblp node's entry, only when the
 * printer driver holds the interface, before the interface's and the device's.
 */
#include "tests/printers/sysfs_layout.h"

#include <cstdio>

namespace fake {
namespace {

// usblp's character devices.
constexpr unsigned kPrinterMajor = 180;
// The printer interface class.
constexpr char kPrinterClass[] = "07";
// Every printer on the first bus, below the same host controller.
constexpr char kController[] = "devices/pci0000:00/0000:00:14.0/usb1/";
// Written as busnum, and it has to agree with usb1 in kController.
constexpr unsigned kBus = 1;

std::string TwoHexDigits(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02x", value);
  return text;
}

}  // namespace

std::vector<SysfsEntry> SysfsOf(const Printer& printer) {
  const std::string bus = BusPathOf(printer);
  // Number 0 and interface 0 give the interface 1-1:1.0 under
  // devices/pci0000:00/0000:00:14.0/usb1/1-1.
  const std::string interfaceName = bus + ":1." + std::to_string(printer.interfaceNumber);
  const std::string device = kController + bus;
  const std::string usbInterface = device + "/" + interfaceName;
  std::vector<SysfsEntry> entries;

  if (Held(printer)) {
    const std::string name = "lp" + std::to_string(printer.number);
    SysfsEntry node;
    node.path = usbInterface + "/usbmisc/" + name;
    node.subsystem = "usbmisc";
    node.node = "usb/" + name;
    node.major = kPrinterMajor;
    node.minor = printer.number;
    // Three levels up from the node's directory is the USB device, so this link leads back to the
    // interface.
    node.links = {{"device", "../../../" + interfaceName}};
    entries.push_back(node);
  }

  SysfsEntry printerInterface;
  printerInterface.path = usbInterface;
  printerInterface.subsystem = "usb";
  printerInterface.devType = "usb_interface";
  printerInterface.attributes = {{"bInterfaceClass", kPrinterClass},
                                 {"bInterfaceNumber", TwoHexDigits(printer.interfaceNumber)}};
  // Only usblp shows the id, so an interface held by another driver or by none has no ieee1284_id
  // even when one is set.
  if (Held(printer) && !printer.ieee1284Id.empty()) {
    printerInterface.attributes.emplace_back("ieee1284_id", printer.ieee1284Id);
  }
  if (!printer.driver.empty()) {
    // Six levels up from the interface's directory is the sysfs root; an empty driver leaves no
    // link at all.
    printerInterface.links = {{"driver", "../../../../../../bus/usb/drivers/" + printer.driver}};
  }
  entries.push_back(printerInterface);

  SysfsEntry usbDevice;
  usbDevice.path = device;
  usbDevice.subsystem = "usb";
  usbDevice.devType = "usb_device";
  usbDevice.attributes = {{"idVendor", printer.vendor},
                          {"idProduct", printer.product},
                          {"bNumInterfaces", " " + std::to_string(printer.interfaces)}};
  if (!printer.serial.empty()) usbDevice.attributes.emplace_back("serial", printer.serial);
  usbDevice.attributes.emplace_back("busnum", std::to_string(kBus));
  usbDevice.attributes.emplace_back(
      "devnum",
      std::to_string(printer.deviceNumber != 0 ? printer.deviceNumber : printer.number + 2));
  entries.push_back(usbDevice);
  return entries;
}

}  // namespace fake
