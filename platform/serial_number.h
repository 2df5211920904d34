// A printer's serial number, from what it says of itself: its IEEE 1284 device id (on Linux the
// interface's `ieee1284_id` that usblp reads, on Windows the printing-support driver's answer to
// IOCTL_USBPRINT_GET_1284_ID), or else its USB serial.
#pragma once

#include <string>

#include "platform/win32_types.h"

namespace platform {

// The serial number among the device id's "KEY:value;" pairs: the value of the first key SN,
// SERN or SERIALNUMBER (in any case) that has one, without the blanks around it; empty when none.
std::string DeviceIdSerial(const std::string& deviceId);

// The device id's serial number, or else the USB serial without the blanks around it; empty when
// neither has one.
std::string SerialNumber(const std::string& deviceId, const std::string& usbSerial);

// The device id in an answer of `count` bytes as the printer sends it: two bytes of length, most
// significant first, that count themselves, then the text. The text ends at the length, at the
// answer's end or at a null, whichever comes first; empty when the answer is shorter than its
// length field.
std::string DeviceIdOfAnswer(const BYTE* answer, DWORD count);

}  // namespace platform
