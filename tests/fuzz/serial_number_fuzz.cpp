// A printer's IEEE 1284 device id and USB serial of any bytes, read as the printer listing reads
// them: the serial number is the value of a serial key of the id, or else the USB serial, without
// the blanks around it, and the keys are read without regard to case. The same bytes as the
// printing-support driver's answer: its text lies within the answer and its length field, and
// holds no null.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_number.h"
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
  const std::string fromId = platform::DeviceIdSerial(deviceId);
  const std::string serial = platform::SerialNumber(deviceId, usbSerial);
  if (!serial.empty() && (Blank(serial.front()) || Blank(serial.back()))) fuzz::Broken();
  if (!fromId.empty()) {
    // A value of one pair of the id, after its key's colon.
    if (serial != fromId || fromId.find(';') != std::string::npos ||
        deviceId.find(fromId) == std::string::npos || deviceId.find(':') == std::string::npos) {
      fuzz::Broken();
    }
    // Found again alone, under each of its keys.
    for (const char* key : {"SN:", "sern:", "SerialNumber:"}) {
      if (platform::DeviceIdSerial(key + fromId + ";") != fromId) fuzz::Broken();
    }
  } else if (usbSerial.find(serial) == std::string::npos) {
    fuzz::Broken();
  }
  if (platform::DeviceIdSerial(Upper(deviceId)) != Upper(fromId)) fuzz::Broken();

  const std::string answered = platform::DeviceIdOfAnswer(data, static_cast<DWORD>(size));
  const std::size_t length = size < 2 ? 0 : (std::size_t{data[0]} << 8 | data[1]);
  if (answered.find('\0') != std::string::npos ||
      answered.size() + 2 > std::max<std::size_t>(length, 2) ||
      answered.size() + 2 > std::max<std::size_t>(size, 2) ||
      (!answered.empty() &&
       std::string(reinterpret_cast<const char*>(data) + 2, answered.size()) != answered)) {
    fuzz::Broken();
  }
  return 0;
}
