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

DWORD LinuxPlatform::SysfsSource::ListDevices(const GUID* classGuid, DWORD flags,
                                              std::vector<ListedDevice>& devices) {
  // Only the USB printer interface class exists here; any other class is an empty set.
  if (classGuid == nullptr || !SameGuid(*classGuid, kUsbPrintInterfaceClass) ||
      (flags & DIGCF_DEVICEINTERFACE) == 0) {
    return ERROR_SUCCESS;
  }
  for (const SysfsPrinter& printer : ListPrinters(m_roots)) {
    SetupDevice device;
    device.instanceId = WideFromUtf8(printer.instanceId);
    device.interfaces.push_back(SetupInterface{WideFromUtf8(printer.devicePath)});
    devices.push_back(ListedDevice{device, kUsbPrintInterfaceClass, printer.number});
  }
  return ERROR_SUCCESS;
}

DWORD LinuxPlatform::SysfsSource::InterfaceClassError(const GUID* interfaceClass) {
  return interfaceClass == nullptr || !SameGuid(*interfaceClass, kUsbPrintInterfaceClass)
             ? ERROR_NO_MORE_ITEMS
             : ERROR_SUCCESS;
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
  // Only a printer present now has a key: a node that vanished since the listing has none.
  for (const SysfsPrinter& printer : ListPrinters(m_roots)) {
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

HDEVINFO LinuxPlatform::SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* /*enumerator*/,
                                             HWND /*parent*/, DWORD flags) {
  const HDEVINFO set = m_setup.SetupDiGetClassDevsW(classGuid, flags);
  if (set != INVALID_HANDLE_VALUE) m_lastError = ERROR_SUCCESS;
  return set;
}

BOOL LinuxPlatform::SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex,
                                          SP_DEVINFO_DATA* device) {
  return m_setup.SetupDiEnumDeviceInfo(set, memberIndex, device);
}

BOOL LinuxPlatform::SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                wchar_t* instanceId, DWORD capacity,
                                                DWORD* requiredSize) {
  // A missing record is refused before the set is looked at.
  if (device == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return m_setup.SetupDiGetDeviceInstanceIdW(set, device, instanceId, capacity, requiredSize);
}

BOOL LinuxPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                const GUID* interfaceClass, DWORD memberIndex,
                                                SP_DEVICE_INTERFACE_DATA* deviceInterface) {
  return m_setup.SetupDiEnumDeviceInterfaces(set, device, interfaceClass, memberIndex,
                                             deviceInterface);
}

BOOL LinuxPlatform::SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                     SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                     SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                     DWORD detailSize, DWORD* requiredSize,
                                                     SP_DEVINFO_DATA* device) {
  if (deviceInterface == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return m_setup.SetupDiGetDeviceInterfaceDetailW(set, deviceInterface, detail, detailSize,
                                                  requiredSize, device);
}

BOOL LinuxPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  return m_setup.SetupDiDestroyDeviceInfoList(set);
}

LSTATUS LinuxPlatform::RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD /*options*/,
                                     REGSAM access, HKEY* key) {
  if (key == nullptr || subKey == nullptr) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *key = nullptr;
  // Keys open below HKEY_LOCAL_MACHINE only, never for writing.
  if (root != HKEY_LOCAL_MACHINE) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  if ((access & ~kReadRights) != 0) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  return m_setup.RegOpenKeyExW(root, subKey, key);
}

LSTATUS LinuxPlatform::RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved,
                                        DWORD* type, BYTE* data, DWORD* size) {
  return m_setup.RegQueryValueExW(key, valueName, reserved, type, data, size);
}

LSTATUS LinuxPlatform::RegCloseKey(HKEY key) { return m_setup.RegCloseKey(key); }

}  // namespace platform::linux_os
