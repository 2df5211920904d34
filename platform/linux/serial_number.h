// A printer's serial number, from what it says of itself: the IEEE 1284 device id that usblp reads
// from it (the interface's `ieee1284_id`), or else its USB device descriptor's serial string.
#pragma once

#include <string>

namespace platform::linux_os {

// The serial number among the device id's "KEY:value;" pairs: the value of the first key SN,
// SERN or SERIALNUMBER (in any case) that has one, without the blanks around it; empty when none.
std::string DeviceIdSerial(const std::string& deviceId);

// The device id's serial number, or else the USB serial without the blanks around it; empty when
// neither has one.
std::string SerialNumber(const std::string& deviceId, const std::string& usbSerial);

}  // namespace platform::linux_os
