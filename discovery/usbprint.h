// What the USB printing-support driver and this tool agree on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "facts/facts.h"
#include "platform/platform.h"

namespace discovery {

// Device paths are kept in buffers of this many characters: at most 259 and the terminating null.
constexpr std::size_t kDevicePathChars = 260;

namespace guid_text {

// The registry's form of a GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, 38 characters.
constexpr std::size_t kChars = 38;

constexpr bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr std::uint32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return static_cast<std::uint32_t>(c - 'A' + 10);
}

// `count` hex digits from `first`, skipping the hyphens.
constexpr std::uint32_t Hex(const char* text, std::size_t first, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = first; count > 0; ++i) {
    if (text[i] == '-') continue;
    value = value * 16 + HexValue(text[i]);
    --count;
  }
  return value;
}

constexpr bool IsValid(const char (&text)[kChars + 1]) {
  for (std::size_t i = 0; i < kChars; ++i) {
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    const bool brace = i == 0 || i == kChars - 1;
    if (brace ? text[i] != (i == 0 ? '{' : '}') : hyphen ? text[i] != '-' : !IsHex(text[i])) {
      return false;
    }
  }
  return true;
}

constexpr GUID Parse(const char (&text)[kChars + 1]) {
  GUID guid{};
  guid.Data1 = Hex(text, 1, 8);
  guid.Data2 = static_cast<std::uint16_t>(Hex(text, 10, 4));
  guid.Data3 = static_cast<std::uint16_t>(Hex(text, 15, 4));
  // The last two groups are the eight bytes in order: 20-23, then 25-36.
  for (std::size_t i = 0; i < 8; ++i) {
    guid.Data4[i] = static_cast<std::uint8_t>(Hex(text, i < 2 ? 20 + 2 * i : 21 + 2 * i, 2));
  }
  return guid;
}

}  // namespace guid_text

static_assert(guid_text::IsValid(TAVI_USBPRINT_CLASS), "the interface class is not a GUID text");

// GUID_DEVINTERFACE_USBPRINT, the one device-interface class this tool looks at.
constexpr GUID kUsbPrintInterfaceClass = guid_text::Parse(TAVI_USBPRINT_CLASS);

}  // namespace discovery
