// The present USB printers as the kernel's printer driver shows them: one usblp node
// <sys>/class/usbmisc/lpN per printer interface, its `device` link the USB interface, whose parent
// directory is the USB device.
#pragma once

#include <string>
#include <vector>

namespace platform::linux_os {

// Where the kernel's trees are: the real ones in the program, fixture trees in tests.
struct Roots {
  std::string sys = "/sys";
  std::string dev = "/dev";
};

struct SysfsPrinter {
  unsigned number = 0;     // N of lpN
  std::string devicePath;  // <dev>/ + the node's DEVNAME
  // USB\VID_xxxx&PID_xxxx[&MI_nn]\<serial, or the device's bus path when it has none>
  std::string instanceId;
  std::string serial;  // the printer's serial number (SerialNumber); empty when it gives none
  // One plug of the printer: its USB interface's sysfs path and the device's number on the bus,
  // which the kernel gives anew at each plug, where the node's name is often given again.
  std::string plug;
};

// By N; nodes whose USB device cannot be read (vanishing as they are listed) are left out.
std::vector<SysfsPrinter> ListPrinters(const Roots& roots);

// A USB device of the wanted identifiers that the printer driver does not hold: a print service
// took it, or usblp is not loaded, so no usblp node stands for it.
struct UnheldPrinter {
  std::string name;  // the device's sysfs name, as <sys>/bus/usb/devices/NAME
  unsigned bus = 0;
  unsigned device = 0;
  std::string vendor;  // idVendor and idProduct in upper case, as instance identifiers spell them
  std::string product;
  std::string printerInterface;  // the sysfs name of its first printer interface; empty if none
  std::string driver;            // the driver bound to that interface; empty if none
  std::string serial;            // its USB serial (the device id is usblp's to read); empty if none
};

// The devices under <sys>/bus/usb/devices whose identifiers equal these (hexadecimal, compared
// without regard to case) and none of whose interfaces the printer driver holds, by name.
std::vector<UnheldPrinter> ListUnheldPrinters(const Roots& roots, const std::string& vendor,
                                              const std::string& product);

}  // namespace platform::linux_os
