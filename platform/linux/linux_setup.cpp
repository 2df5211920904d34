// The device-setup service and the interface keys, answered from the usblp nodes in sysfs. Each
// node is one device with one printer interface; the interface's key holds "Port Number", the N
// of its lpN, and nothing else. Nothing is ever written.
#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string>

#include "discovery/usbprint.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"

namespace platform::linux_os {
namespace {

constexpr wchar_t kKeyPathHead[] = L"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr wchar_t kKeyPathTail[] = L"\\#\\Device Parameters";
constexpr wchar_t kPortNumberValue[] = L"Port Number";
constexpr int kGuidTextChars = 39;
// Rights a lookup may ask of a key; anything that could change it is refused.
constexpr REGSAM kReadRights = KEY_QUERY_VALUE | 0x0008 /* KEY_ENUMERATE_SUB_KEYS */ |
                               0x0010 /* KEY_NOTIFY */ | 0x00020000 /* READ_CONTROL */;

bool SameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

wchar_t Fold(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix, std::size_t& after) {
  std::size_t i = 0;
  for (; prefix[i] != L'\0'; ++i) {
    if (i >= text.size() || Fold(text[i]) != Fold(prefix[i])) return false;
  }
  after = i;
  return true;
}

// The interface key's path part that names the interface: its device path, backslashes as
// number signs, as the lookups build it.
std::wstring MangledPath(const std::string& devicePath) {
  std::wstring mangled = WideFromUtf8(devicePath);
  std::replace(mangled.begin(), mangled.end(), L'\\', L'#');
  return mangled;
}

}  // namespace

LinuxPlatform::DeviceSet* LinuxPlatform::FindSet(HDEVINFO set) {
  auto* record = static_cast<DeviceSet*>(set);
  if (m_sets.count(record) == 0) {
    m_lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return record;
}

const SysfsPrinter* LinuxPlatform::Member(HDEVINFO set, const ULONG_PTR reserved, DWORD cbSize,
                                          DWORD wanted) {
  const DeviceSet* record = FindSet(set);
  if (record == nullptr) return nullptr;
  if (cbSize != wanted) {
    m_lastError = ERROR_INVALID_USER_BUFFER;
    return nullptr;
  }
  // Records carry their member's position, plus one so that a zeroed record names nothing.
  if (reserved == 0 || reserved > record->printers.size()) {
    m_lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return &record->printers[reserved - 1];
}

HDEVINFO LinuxPlatform::SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* /*enumerator*/,
                                             HWND /*parent*/, DWORD flags) {
  auto* set = new DeviceSet;
  // Only the USB printer interface class exists here; any other class is an empty set.
  if (classGuid != nullptr && SameGuid(*classGuid, discovery::kUsbPrintInterfaceClass) &&
      (flags & DIGCF_DEVICEINTERFACE) != 0) {
    set->printers = ListPrinters(m_roots);
  }
  m_sets.insert(set);
  m_lastError = ERROR_SUCCESS;
  return set;
}

BOOL LinuxPlatform::SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex,
                                          SP_DEVINFO_DATA* device) {
  const DeviceSet* record = FindSet(set);
  if (record == nullptr) return FALSE;
  if (device == nullptr || device->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return Fail(ERROR_INVALID_USER_BUFFER);
  }
  if (memberIndex >= record->printers.size()) return Fail(ERROR_NO_MORE_ITEMS);
  device->ClassGuid = discovery::kUsbPrintInterfaceClass;
  device->DevInst = record->printers[memberIndex].number;
  device->Reserved = memberIndex + 1;
  return TRUE;
}

BOOL LinuxPlatform::SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                wchar_t* instanceId, DWORD capacity,
                                                DWORD* requiredSize) {
  if (device == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const SysfsPrinter* printer = Member(set, device->Reserved, device->cbSize, sizeof(*device));
  if (printer == nullptr) return FALSE;
  const std::wstring id = WideFromUtf8(printer->instanceId);
  const auto needed = static_cast<DWORD>(id.size() + 1);
  if (requiredSize != nullptr) *requiredSize = needed;
  if (instanceId == nullptr || capacity < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::wmemcpy(instanceId, id.c_str(), needed);
  return TRUE;
}

BOOL LinuxPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                const GUID* interfaceClass, DWORD memberIndex,
                                                SP_DEVICE_INTERFACE_DATA* deviceInterface) {
  const DeviceSet* record = FindSet(set);
  if (record == nullptr) return FALSE;
  if (deviceInterface == nullptr || deviceInterface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    return Fail(ERROR_INVALID_USER_BUFFER);
  }
  if (interfaceClass == nullptr || !SameGuid(*interfaceClass, discovery::kUsbPrintInterfaceClass)) {
    return Fail(ERROR_NO_MORE_ITEMS);
  }
  ULONG_PTR position = 0;  // the member's position plus one
  if (device != nullptr) {
    // One interface per device: its own.
    if (Member(set, device->Reserved, device->cbSize, sizeof(*device)) == nullptr) return FALSE;
    if (memberIndex != 0) return Fail(ERROR_NO_MORE_ITEMS);
    position = device->Reserved;
  } else {
    if (memberIndex >= record->printers.size()) return Fail(ERROR_NO_MORE_ITEMS);
    position = memberIndex + 1;
  }
  deviceInterface->InterfaceClassGuid = discovery::kUsbPrintInterfaceClass;
  deviceInterface->Flags = SPINT_ACTIVE;
  deviceInterface->Reserved = position;
  return TRUE;
}

BOOL LinuxPlatform::SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                     SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                     SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                     DWORD detailSize, DWORD* requiredSize,
                                                     SP_DEVINFO_DATA* device) {
  if (deviceInterface == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const SysfsPrinter* printer =
      Member(set, deviceInterface->Reserved, deviceInterface->cbSize, sizeof(*deviceInterface));
  if (printer == nullptr) return FALSE;
  const std::wstring path = WideFromUtf8(printer->devicePath);
  constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  const auto needed = static_cast<DWORD>(kPathOffset + (path.size() + 1) * sizeof(wchar_t));
  if (requiredSize != nullptr) *requiredSize = needed;
  if (detail == nullptr || detailSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    return Fail(ERROR_INVALID_USER_BUFFER);
  }
  std::wmemcpy(detail->DevicePath, path.c_str(), path.size() + 1);
  if (device != nullptr && device->cbSize == sizeof(SP_DEVINFO_DATA)) {
    device->ClassGuid = discovery::kUsbPrintInterfaceClass;
    device->DevInst = printer->number;
    device->Reserved = deviceInterface->Reserved;
  }
  return TRUE;
}

BOOL LinuxPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  DeviceSet* record = FindSet(set);
  if (record == nullptr) return FALSE;
  m_sets.erase(record);
  delete record;
  m_lastError = ERROR_SUCCESS;
  return TRUE;
}

LSTATUS LinuxPlatform::RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD /*options*/,
                                     REGSAM access, HKEY* key) {
  if (key == nullptr || subKey == nullptr) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *key = nullptr;
  if (root != HKEY_LOCAL_MACHINE) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  if ((access & ~kReadRights) != 0) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);

  // <head><class text>\<mangled device path><tail>, the class being the printer interface's.
  const std::wstring path = subKey;
  std::size_t at = 0;
  if (!StartsWithIgnoringCase(path, kKeyPathHead, at)) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  wchar_t classText[kGuidTextChars];
  StringFromGUID2(discovery::kUsbPrintInterfaceClass, classText, kGuidTextChars);
  std::size_t afterClass = 0;
  const std::wstring rest = path.substr(at);
  if (!StartsWithIgnoringCase(rest, classText, afterClass) || afterClass >= rest.size() ||
      rest[afterClass] != L'\\') {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  const std::wstring interfacePart = rest.substr(afterClass + 1);
  const std::size_t tailChars = std::wcslen(kKeyPathTail);
  if (interfacePart.size() <= tailChars) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  std::size_t afterTail = 0;
  const std::wstring tail = interfacePart.substr(interfacePart.size() - tailChars);
  if (!StartsWithIgnoringCase(tail, kKeyPathTail, afterTail)) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  const std::wstring mangled = interfacePart.substr(0, interfacePart.size() - tailChars);

  // Only a printer present now has a key: a node that vanished since the listing has none.
  for (const SysfsPrinter& printer : ListPrinters(m_roots)) {
    if (MangledPath(printer.devicePath) == mangled) {
      auto* opened = new PortKey{printer.number};
      m_keys.insert(opened);
      *key = reinterpret_cast<HKEY>(opened);
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
  }
  return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
}

LSTATUS LinuxPlatform::RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved,
                                        DWORD* type, BYTE* data, DWORD* size) {
  auto* opened = reinterpret_cast<PortKey*>(key);
  if (m_keys.count(opened) == 0) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  if (reserved != nullptr || (data != nullptr && size == nullptr)) {
    return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  }
  std::size_t after = 0;
  const std::wstring name = valueName != nullptr ? valueName : L"";
  if (!StartsWithIgnoringCase(name, kPortNumberValue, after) || after != name.size()) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  if (type != nullptr) *type = REG_DWORD;
  const DWORD capacity = size != nullptr ? *size : 0;
  if (size != nullptr) *size = sizeof(DWORD);
  if (data == nullptr) return static_cast<LSTATUS>(ERROR_SUCCESS);
  if (capacity < sizeof(DWORD)) return static_cast<LSTATUS>(ERROR_MORE_DATA);
  const DWORD number = opened->portNumber;
  for (std::size_t i = 0; i < sizeof(DWORD); ++i) data[i] = static_cast<BYTE>(number >> (8 * i));
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS LinuxPlatform::RegCloseKey(HKEY key) {
  auto* opened = reinterpret_cast<PortKey*>(key);
  if (m_keys.erase(opened) == 0) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  delete opened;
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

}  // namespace platform::linux_os
