// The device-setup service and the interface keys, answered from the usblp nodes in sysfs through
// the shared emulation. Each node is one device with one printer interface; the interface's key
// holds the port number, the N of its lpN, and nothing else. Nothing is ever written.
#include <cstddef>
#include <string>

#include "platform/fold_az.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "platform/usbprint.h"

namespace platform::linux_os {
namespace {

// Rights a lookup may ask of a key; anything that could change it is refused.
constexpr REGSAM kReadRights = KEY_QUERY_VALUE | 0x0008 /* KEY_ENUMERATE_SUB_KEYS */ |
                               0x0010 /* KEY_NOTIFY */ | 0x00020000 /* READ_CONTROL */;

// `text` from `at` is `part`, without regard to the case of A-Z.
bool HasAt(const std::wstring& text, std::size_t at, const std::wstring& part) {
  if (at + part.size() > text.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (FoldAZ(text[at + i]) != FoldAZ(part[i])) return false;
  }
  return true;
}

}  // namespace

// A missing record is refused as a wrong parameter, before the set is looked at, where it names
// a member, and as one of the wrong size where it is to be filled. The detail read checks the
// room first and leaves a device record of the wrong size alone. Keys open below
// HKEY_LOCAL_MACHINE only, never for writing. Only the USB printer interface class exists here.
SetupRules LinuxPlatform::SysfsRules() {
  SetupRules rules;
  rules.missingRecordIsWrongSize = true;
  rules.missingMemberRecordFirst = true;
  rules.detailRoomFirst = true;
  rules.strictDetailDevice = false;
  rules.newSetClearsLastError = true;
  rules.onlyInterfaceClass = &kUsbPrintInterfaceClass;
  rules.noInterfaceClassError = ERROR_NO_MORE_ITEMS;
  rules.keysBelowOpenKeys = false;
  rules.subKeyRequired = true;
  rules.grantedRights = kReadRights;
  return rules;
}

DWORD LinuxPlatform::SysfsSource::ListDevices(std::vector<ListedDevice>& devices) {
  for (const SysfsPrinter& printer : m_printers.Printers()) {
    SetupDevice device;
    device.instanceId = WideFromUtf8(printer.instanceId);
    device.interfaces.push_back(SetupInterface{WideFromUtf8(printer.devicePath)});
    devices.push_back(ListedDevice{device, kUsbPrintInterfaceClass, printer.number});
  }
  return ERROR_SUCCESS;
}

// The key's fixed parts are compared without regard to case, its device path as it is.
LSTATUS LinuxPlatform::SysfsSource::OpenKey(const std::wstring& path, DWORD& token) {
  const std::wstring head = InterfaceKeyHead();
  const std::wstring tail = kInterfaceKeyTail;
  if (path.size() <= head.size() + tail.size() || !HasAt(path, 0, head) ||
      !HasAt(path, path.size() - tail.size(), tail)) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  const std::wstring mangled = path.substr(head.size(), path.size() - head.size() - tail.size());
  // Only a printer present now, or in the snapshot held, has a key: a node that vanished since
  // the set's listing has none.
  for (const SysfsPrinter& printer : m_printers.Printers()) {
    if (MangledPath(WideFromUtf8(printer.devicePath)) == mangled) {
      token = printer.number;
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
  }
  return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
}

LSTATUS LinuxPlatform::SysfsSource::FindValue(const std::wstring& /*path*/, DWORD token,
                                              const wchar_t* name, RegistryValue& value) {
  const std::wstring wanted = kPortNumberValue;
  const std::wstring asked = name != nullptr ? name : L"";
  if (asked.size() != wanted.size() || !HasAt(asked, 0, wanted)) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  value = RegistryValue::Dword(token);
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

}  // namespace platform::linux_os
