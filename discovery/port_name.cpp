// The port name of an interface, from its port number value in the registry.
#include "discovery/port_name.h"

#include <cstdint>
#include <cwchar>

#include "discovery/bounded_text.h"
#include "discovery/setup_owners.h"
#include "discovery/usbprint.h"

namespace discovery {
namespace {

// The interface class text: 38 characters in a buffer of 64; the call is told 60.
constexpr std::size_t kClassTextChars = 64;
constexpr int kClassTextCapacity = 60;

// The interface key path: at most 365 characters (68 fixed, 38 class text, 259 mangled path).
constexpr std::size_t kKeyPathChars = 512;

constexpr const wchar_t* kExcludedInterfaceMark = L"#dot4#";  // compared with case
constexpr const wchar_t* kPortNamePrefix = L"USB";            // "USB%03d"
constexpr std::size_t kPortNumberMinDigits = 3;

}  // namespace

bool PortNameOfInterface(platform::Platform& os, const wchar_t* devicePath, Dot4Exclusion when,
                         wchar_t* portName, std::size_t capacity) {
  BoundedText name(portName, capacity);

  // The registry keys an interface by its device path cut at 259 characters, with number signs
  // for backslashes.
  wchar_t mangled[kDevicePathChars];
  BoundedText(mangled).Append(devicePath);
  for (wchar_t* c = mangled; *c != L'\0'; ++c) *c = platform::MangledChar(*c);
  const bool excluded = std::wcsstr(mangled, kExcludedInterfaceMark) != nullptr;

  if (when == Dot4Exclusion::BeforeOpeningKey && excluded) return false;

  // The interface key: below the class's key, the mangled path's "#" key.
  wchar_t classText[kClassTextChars] = {};
  os.StringFromGUID2(kUsbPrintInterfaceClass, classText, kClassTextCapacity);
  wchar_t keyPath[kKeyPathChars];
  BoundedText(keyPath)
      .Append(platform::kDeviceClassesKey)
      .Append(L'\\')
      .Append(classText)
      .Append(L'\\')
      .Append(mangled)
      .Append(platform::kInterfaceKeyTail);

  // Read-only: a lookup must never create a key below SYSTEM.
  HKEY opened = nullptr;
  if (os.RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &opened) !=
      static_cast<LSTATUS>(ERROR_SUCCESS)) {
    return false;
  }
  const RegistryKey key(os, opened);  // released on every path from here

  if (when == Dot4Exclusion::AfterOpeningKey && excluded) return false;

  // The port number into a 32-bit number that starts at 0; its type is not compared.
  DWORD number = 0;
  DWORD type = 0;
  DWORD size = sizeof(number);
  if (os.RegQueryValueExW(key.get(), platform::kPortNumberValue, nullptr, &type,
                          reinterpret_cast<BYTE*>(&number),
                          &size) != static_cast<LSTATUS>(ERROR_SUCCESS)) {
    return false;
  }

  // "USB%03d", the number taken as signed.
  name.Append(kPortNamePrefix)
      .AppendDecimal(static_cast<std::int32_t>(number), kPortNumberMinDigits);
  return true;
}

}  // namespace discovery
