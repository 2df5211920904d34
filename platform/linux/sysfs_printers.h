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
};

// By N; nodes whose USB device cannot be read (vanishing as they are listed) are left out.
std::vector<SysfsPrinter> ListPrinters(const Roots& roots);

}  // namespace platform::linux_os
