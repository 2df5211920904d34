// What the USB printing-support driver, the tool and every side of the seam agree on: the
// interface class, its key in the registry and the value that names the port. Taken from the
// shared facts, so the program, the scripts and the tests spell each once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "facts/facts.h"
#include "platform/fold_az.h"
#include "platform/win32_types.h"

namespace platform {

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

// GUID_DEVINTERFACE_USBPRINT, the one device-interface class this tool looks at, and its text as
// the registry's key names spell it.
constexpr GUID kUsbPrintInterfaceClass = guid_text::Parse(TAVI_USBPRINT_CLASS);
constexpr const wchar_t* kUsbPrintClassText = L"" TAVI_USBPRINT_CLASS;

constexpr bool SameGuid(const GUID& left, const GUID& right) {
  for (std::size_t i = 0; i < sizeof(left.Data4); ++i) {
    if (left.Data4[i] != right.Data4[i]) return false;
  }
  return left.Data1 == right.Data1 && left.Data2 == right.Data2 && left.Data3 == right.Data3;
}

// The interface key, below HKEY_LOCAL_MACHINE:
//   <kDeviceClassesKey>\<class text>\<device path, each \ as #><kInterfaceKeyTail>
constexpr const wchar_t* kDeviceClassesKey = L"" TAVI_DEVICE_CLASSES_KEY;
constexpr const wchar_t* kInterfaceKeyTail = L"" TAVI_INTERFACE_KEY_TAIL;
// Its value that holds the port's number, a REG_DWORD.
constexpr const wchar_t* kPortNumberValue = L"" TAVI_PORT_NUMBER_VALUE;

// A device path's character as the interface key's name carries it.
constexpr wchar_t MangledChar(wchar_t c) { return c == L'\\' ? L'#' : c; }

inline std::wstring MangledPath(std::wstring devicePath) {
  for (wchar_t& c : devicePath) c = MangledChar(c);
  return devicePath;
}

// The device path Windows and Wine give the printer interface of the device with this instance
// id: \\?\, the instance id with each \ as #, #, the class text; A-Z in lower case throughout.
inline std::wstring DevicePathOf(const std::wstring& instanceId) {
  std::wstring path = L"\\\\?\\" + MangledPath(instanceId) + L"#" + kUsbPrintClassText;
  for (wchar_t& c : path) c = FoldAZ(c);
  return path;
}

// The part of every interface key of the class that comes before the mangled device path.
inline std::wstring InterfaceKeyHead() {
  return std::wstring(kDeviceClassesKey) + L"\\" + kUsbPrintClassText + L"\\";
}

// The interface key of the interface with this device path (the whole path, however long).
inline std::wstring InterfaceKeyOf(const std::wstring& devicePath) {
  return InterfaceKeyHead() + MangledPath(devicePath) + kInterfaceKeyTail;
}

}  // namespace platform
