// A printer's IEEE 1284 device id and USB serial of any bytes, read as the printer listing reads
// them: the serial number is the value of a serial key of the id, or else the USB serial, without
// the blanks around it, and the keys are read without regard to case.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/serial_number.h"
#include "tests/fuzz/fields.h"

namespace {

bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto fields = fuzz::Fields(data, size, 2);
  const std::string& deviceId = fields[0];
  const std::string& usbSerial = fields[1];
  const std::string fromId = platform::linux_os::DeviceIdSerial(deviceId);
  const std::string serial = platform::linux_os::SerialNumber(deviceId, usbSerial);
  if (!serial.empty() && (Blank(serial.front()) || Blank(serial.back()))) fuzz::Broken();
  if (!fromId.empty()) {
    // A value of one pair of the id, after its key's colon.
    if (serial != fromId || fromId.find(';') != std::string::npos ||
        deviceId.find(fromId) == std::string::npos || deviceId.find(':') == std::string::npos) {
      fuzz::Broken();
    }
    // Found again alone, under each of its keys.
    for (const char* key : {"SN:", "sern:", "SerialNumber:"}) {
      if (platform::linux_os::DeviceIdSerial(key + fromId + ";") != fromId) fuzz::Broken();
    }
  } else if (usbSerial.find(serial) == std::string::npos) {
    fuzz::Broken();
  }
  if (platform::linux_os::DeviceIdSerial(Upper(deviceId)) != Upper(fromId)) fuzz::Broken();
  return 0;
}
