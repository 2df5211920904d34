// The line for a printer of this tool's identifiers that the printer driver does not hold, said
// once, and only once the device has stood so for a moment: the kernel tells of a USB device
// before its interfaces, and the driver takes its printer interface a moment after, so a device
// seen without them in its first moments is no news.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "linux/terminal/console.h"
#include "linux/terminal/printer_list.h"

namespace terminal {

// How long a device of ours may stand without a printer interface that the driver holds before
// it is told of.
inline constexpr std::chrono::milliseconds kEnumerationTime{1500};

class UnheldNotices {
 public:
  // Over one listing: tells each device of ours that the driver does not hold, once it has been
  // listed so for kEnumerationTime; forgets the devices listed no more, so that a device plugged
  // in again (a new number on its bus) is told of anew.
  void Tell(Console& console, const std::vector<Printer>& printers);

 private:
  struct Seen {
    std::chrono::steady_clock::time_point first;
    bool told = false;
  };
  std::map<std::string, Seen> m_seen;  // by sysfs name and device number
};

}  // namespace terminal
