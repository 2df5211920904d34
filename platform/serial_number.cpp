/*
 * Finds a printer's serial number in its IEEE 1284 device id, falling back to the USB serial, and
 * takes the id text out of a length-prefixed answer.
 */
#include "platform/serial_number.h"

#include <cctype>
#include <cstring>

namespace platform {
namespace {

// The keys printers give their serial number under.
const char* const kSerialKeys[] = {"SN", "SERN", "SERIALNUMBER"};

std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Compares without regard to case by upper-casing the key, since the names in kSerialKeys are
// upper case; a length mismatch skips a name at once.
bool IsSerialKey(const std::string& key) {
  for (const char* name : kSerialKeys) {
    if (key.size() != std::strlen(name)) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(key[i])) == name[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

std::string DeviceIdSerial(const std::string& deviceId) {
  std::size_t at = 0;
  // Worked case: "MFG:X;SN: ;SERN:AB12 ;" skips MFG, skips SN because its trimmed value is empty,
  // and returns "AB12"; a pair without a colon is skipped.
  while (at < deviceId.size()) {
    std::size_t end = deviceId.find(';', at);
    if (end == std::string::npos) end = deviceId.size();
    const std::string pair = deviceId.substr(at, end - at);
    const std::size_t colon = pair.find(':');
    if (colon != std::string::npos && IsSerialKey(Trimmed(pair.substr(0, colon)))) {
      std::string value = Trimmed(pair.substr(colon + 1));
      if (!value.empty()) return value;
    }
    at = end + 1;
  }
  return "";
}

std::string SerialNumber(const std::string& deviceId, const std::string& usbSerial) {
  std::string serial = DeviceIdSerial(deviceId);
  return serial.empty() ? Trimmed(usbSerial) : serial;
}

std::string DeviceIdOfAnswer(const BYTE* answer, DWORD count) {
  if (answer == nullptr || count < 2) return "";
  // The length counts its own two bytes: 00 05 'A' 'B' 'C' gives end 5 and the text "ABC", and end
  // is capped at count.
  const std::size_t length = (static_cast<std::size_t>(answer[0]) << 8) | answer[1];
  const std::size_t end = length < count ? length : count;
  std::string id;
  for (std::size_t i = 2; i < end && answer[i] != 0; ++i) id += static_cast<char>(answer[i]);
  return id;
}

}  // namespace platform
