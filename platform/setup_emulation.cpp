// The device-setup service and the interface keys over a source of devices and keys (see
// setup_emulation.h). The checks follow Wine's setupapi: records first, then the buffers.
#include "platform/setup_emulation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/usbprint.h"

namespace platform {

// Worked case: 0x12345678 becomes the bytes 78 56 34 12, low byte first.
RegistryValue RegistryValue::Dword(DWORD number) {
  return Bytes(REG_DWORD, {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                           static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)});
}

RegistryValue RegistryValue::Bytes(DWORD type, std::vector<BYTE> data) {
  RegistryValue value;
  value.type = type;
  value.data = std::move(data);
  return value;
}

bool RegistryValue::operator==(const RegistryValue& other) const {
  return type == other.type && data == other.data;
}

// Returns FALSE after setting the last error; the bool helpers return it as false, so each failing
// path leaves its error in place.
BOOL SetupEmulation::Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Handles are the map keys themselves, so a handle that was never issued or is already closed
// finds nothing.
const std::wstring* SetupEmulation::KeyPathOf(HKEY key) const {
  const auto found = m_keys.find(reinterpret_cast<ULONG_PTR>(key));
  return found == m_keys.end() ? nullptr : &found->second.path;
}

const SetupEmulation::OpenSet* SetupEmulation::FindSet(HDEVINFO set) {
  const auto found = m_sets.find(reinterpret_cast<ULONG_PTR>(set));
  if (found == m_sets.end()) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &found->second;
}

// Records carry their member's position plus one, so that a zeroed record names nothing.
template <typename Record>
bool SetupEmulation::PositionOf(const Record* record, std::size_t count, std::size_t& position) {
  // Checked in order: a missing record is a wrong parameter, a wrong cbSize is a wrong buffer,
  // then Reserved must lie in 1..count; Reserved 3 among 3 members gives position 2.
  if (record == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (record->cbSize != sizeof(Record)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (record->Reserved == 0 || record->Reserved > count) return Fail(ERROR_INVALID_PARAMETER);
  position = static_cast<std::size_t>(record->Reserved - 1);
  return true;
}

template <typename Record>
bool SetupEmulation::Fillable(const Record* record) {
  // Which error a missing record gets depends on the side's rules; a record that is present must
  // still match its own size exactly.
  if (record == nullptr) {
    return Fail(m_rules.missingRecordIsWrongSize ? ERROR_INVALID_USER_BUFFER
                                                 : ERROR_INVALID_PARAMETER);
  }
  if (record->cbSize != sizeof(Record)) return Fail(ERROR_INVALID_USER_BUFFER);
  return true;
}

bool SetupEmulation::IsTheInterfaceClass(const GUID* classGuid) const {
  return m_rules.onlyInterfaceClass == nullptr ||
         (classGuid != nullptr && SameGuid(*classGuid, *m_rules.onlyInterfaceClass));
}

void SetupEmulation::FillDevice(const OpenSet& set, std::size_t index, SP_DEVINFO_DATA& device) {
  device.ClassGuid = set.devices[index].classGuid;
  device.DevInst = set.devices[index].devInst;
  // Stores the member index plus one, which PositionOf later turns back into the index.
  device.Reserved = static_cast<ULONG_PTR>(index + 1);
}

// ---- Device setup ----

HDEVINFO SetupEmulation::SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* /*enumerator*/,
                                              HWND /*parent*/, DWORD flags) {
  // With no class named in the rules, every request lists the devices. Otherwise only an interface
  // request for that class does, and any other request gets a valid handle to an empty set without
  // the source being asked.
  OpenSet set;
  // Where there is one interface class only, a set of anything else holds nothing.
  const bool listed = m_rules.onlyInterfaceClass == nullptr ||
                      (IsTheInterfaceClass(classGuid) && (flags & DIGCF_DEVICEINTERFACE) != 0);
  const DWORD error = listed ? Source().ListDevices(set.devices) : ERROR_SUCCESS;
  // A source failure gives no set and leaves the source's error as the last error.
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // Only linked interfaces are indexed, in device order and then interface order; interface
  // records' Reserved values point into this flat list.
  for (std::size_t d = 0; d < set.devices.size(); ++d) {
    const std::vector<SetupInterface>& interfaces = set.devices[d].device.interfaces;
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
      if (interfaces[i].linked) set.interfaces.emplace_back(d, i);
    }
  }
  const ULONG_PTR handle = m_nextSetHandle;
  // Handle values only grow, by 0x10 from 0x5E70000, so a destroyed set's handle is never handed
  // out again.
  m_nextSetHandle += 0x10;
  m_sets.emplace(handle, std::move(set));
  if (m_rules.newSetClearsLastError) SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HDEVINFO>(handle);
}

BOOL SetupEmulation::SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex,
                                           SP_DEVINFO_DATA* device) {
  const OpenSet* open = FindSet(set);
  if (open == nullptr || !Fillable(device)) return FALSE;
  if (memberIndex >= open->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
  FillDevice(*open, memberIndex, *device);
  return TRUE;
}

BOOL SetupEmulation::SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                 wchar_t* instanceId, DWORD capacity,
                                                 DWORD* requiredSize) {
  // Under this rule a missing device record fails before the handle is looked at; otherwise
  // FindSet and PositionOf report it in their turn.
  if (device == nullptr && m_rules.missingMemberRecordFirst) return Fail(ERROR_INVALID_PARAMETER);
  const OpenSet* open = FindSet(set);
  std::size_t index = 0;
  if (open == nullptr || !PositionOf(device, open->devices.size(), index)) return FALSE;
  const SetupDevice& found = open->devices[index].device;
  if (found.instanceIdError != ERROR_SUCCESS) return Fail(found.instanceIdError);
  // Counts the terminating null: an id of 5 characters needs 6.
  const auto needed = static_cast<DWORD>(found.instanceId.size() + 1);
  if (requiredSize != nullptr) *requiredSize = needed;
  // The required size is reported even when the call fails here, and a null buffer fails the same
  // way as a small one.
  if (instanceId == nullptr || capacity < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(found.instanceId.begin(), found.instanceId.end(), instanceId);
  instanceId[found.instanceId.size()] = L'\0';
  return TRUE;
}

BOOL SetupEmulation::SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                 const GUID* interfaceClass, DWORD memberIndex,
                                                 SP_DEVICE_INTERFACE_DATA* deviceInterface) {
  const OpenSet* open = FindSet(set);
  if (open == nullptr || !Fillable(deviceInterface)) return FALSE;
  // Checks run set, output record, class, input device record, and then the injected error, so an
  // injected error is seen only by calls that pass every record check.
  if (interfaceClass == nullptr) return Fail(m_rules.noInterfaceClassError);
  if (!IsTheInterfaceClass(interfaceClass)) return Fail(ERROR_NO_MORE_ITEMS);
  std::size_t deviceIndex = 0;
  if (device != nullptr && !PositionOf(device, open->devices.size(), deviceIndex)) return FALSE;
  const DWORD injected = Source().InterfaceError(memberIndex);
  if (injected != ERROR_SUCCESS) return Fail(injected);
  // The memberIndex-th linked interface of the device, or of the whole set.
  std::size_t seen = 0;
  // seen counts only the given device's interfaces, or all of them, while Reserved holds the
  // set-wide position; with (0,0),(1,0),(1,1), device 1 and memberIndex 1, Reserved becomes 3.
  for (std::size_t position = 0; position < open->interfaces.size(); ++position) {
    if (device != nullptr && open->interfaces[position].first != deviceIndex) continue;
    if (seen++ != memberIndex) continue;
    deviceInterface->InterfaceClassGuid = *interfaceClass;
    deviceInterface->Flags = SPINT_ACTIVE;
    deviceInterface->Reserved = static_cast<ULONG_PTR>(position + 1);
    return TRUE;
  }
  return Fail(Source().PastLastInterfaceError());
}

BOOL SetupEmulation::SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                      SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                      DWORD detailSize, DWORD* requiredSize,
                                                      SP_DEVINFO_DATA* device) {
  if (deviceInterface == nullptr && m_rules.missingMemberRecordFirst) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const OpenSet* open = FindSet(set);
  std::size_t position = 0;
  if (open == nullptr || !PositionOf(deviceInterface, open->interfaces.size(), position)) {
    return FALSE;
  }
  // Reserved located the pair in the set-wide list, which names the device and the interface
  // within it.
  const std::size_t deviceIndex = open->interfaces[position].first;
  const SetupInterface& found =
      open->devices[deviceIndex].device.interfaces[open->interfaces[position].second];

  constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  // At least the record's own size; otherwise a path of n characters needs room for n + 1 wide
  // characters past DevicePath's offset.
  const auto needed = static_cast<DWORD>(
      std::max<std::size_t>(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W),
                            kPathOffset + (found.devicePath.size() + 1) * sizeof(wchar_t)));

  // Under this rule a null detail or a small buffer fails here with the size reported, so the
  // size-query branch below is never reached.
  if (m_rules.detailRoomFirst) {
    if (requiredSize != nullptr) *requiredSize = needed;
    if (detail == nullptr || detailSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  if (detail == nullptr) {  // the size query
    // A null buffer must come with a size of 0; the size query then always ends in
    // ERROR_INSUFFICIENT_BUFFER, with the size reported unless an injected error comes first.
    if (detailSize != 0) return Fail(ERROR_INVALID_USER_BUFFER);
    if (found.sizeQueryError != ERROR_SUCCESS) return Fail(found.sizeQueryError);
    if (requiredSize != nullptr) *requiredSize = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // cbSize must be exactly the fixed record's size, while detailSize may be larger to hold the
  // path.
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) ||
      detailSize < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    return Fail(ERROR_INVALID_USER_BUFFER);
  }
  const DWORD bufferError = Source().DetailBufferError(detail, detailSize);
  if (bufferError != ERROR_SUCCESS) return Fail(bufferError);
  if (found.detailReadError != ERROR_SUCCESS) return Fail(found.detailReadError);
  if (requiredSize != nullptr) *requiredSize = needed;
  if (detailSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // Only a device record of the right size is filled; a wrong-sized one fails the call only under
  // strictDetailDevice and is otherwise left untouched.
  const bool deviceWanted = device != nullptr && device->cbSize == sizeof(SP_DEVINFO_DATA);
  if (device != nullptr && !deviceWanted && m_rules.strictDetailDevice) {
    return Fail(ERROR_INVALID_USER_BUFFER);
  }
  if (deviceWanted) FillDevice(*open, deviceIndex, *device);
  // The path goes into the caller's buffer at DevicePath's offset; since detailSize covers needed,
  // there is room for the terminating null.
  wchar_t* path = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(detail) + kPathOffset);
  std::copy(found.devicePath.begin(), found.devicePath.end(), path);
  path[found.devicePath.size()] = L'\0';
  return TRUE;
}

BOOL SetupEmulation::SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  // Erasing by handle value makes any later use of this handle fail with ERROR_INVALID_HANDLE.
  if (m_sets.erase(reinterpret_cast<ULONG_PTR>(set)) == 0) return Fail(ERROR_INVALID_HANDLE);
  SetLastError(ERROR_SUCCESS);  // as Wine's does
  return TRUE;
}

// ---- Registry: read only; the calls give their error, the last error stays. ----

LSTATUS SetupEmulation::RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options,
                                      REGSAM access, HKEY* key) {
  // These parameter errors return before *key is touched; every later failure leaves *key null.
  if (key == nullptr || (subKey == nullptr && m_rules.subKeyRequired) ||
      (options != 0 && m_rules.optionsMustBeZero)) {
    return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  }
  *key = nullptr;
  if (root != HKEY_LOCAL_MACHINE && !m_rules.keysBelowOpenKeys) {
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  }
  // Any requested right outside grantedRights refuses the whole open; by default every right is
  // granted.
  if ((access & ~m_rules.grantedRights) != 0) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  const std::wstring below = subKey == nullptr ? std::wstring() : std::wstring(subKey);
  std::wstring path;
  // Paths are kept relative to HKEY_LOCAL_MACHINE: below an open "SYSTEM" the sub key "X" gives
  // "SYSTEM\X", an empty parent adds no backslash, and an empty sub key keeps the parent's path.
  if (root == HKEY_LOCAL_MACHINE) {
    path = below;
  } else {
    const std::wstring* parent = KeyPathOf(root);
    if (parent == nullptr) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    path = *parent;
    if (!below.empty()) path += (path.empty() ? L"" : L"\\") + below;
  }
  DWORD token = 0;
  // The source decides whether the key exists and its status is returned unchanged; the token it
  // gives is kept for FindValue.
  const LSTATUS status = Source().OpenKey(path, token);
  if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) return status;
  const ULONG_PTR handle = m_nextKeyHandle;
  m_nextKeyHandle += 0x4;
  m_keys.emplace(handle, OpenKey{path, token});
  *key = reinterpret_cast<HKEY>(handle);
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS SetupEmulation::RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved,
                                         DWORD* type, BYTE* data, DWORD* size) {
  const auto open = m_keys.find(reinterpret_cast<ULONG_PTR>(key));
  if (open == m_keys.end()) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  // The handle is checked first, then the arguments, and only then is the source asked.
  if (reserved != nullptr || (data != nullptr && size == nullptr)) {
    return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  }
  RegistryValue value;
  const LSTATUS status =
      Source().FindValue(open->second.path, open->second.token, valueName, value);
  if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) return status;

  const auto needed = static_cast<DWORD>(value.data.size());
  if (type != nullptr) *type = value.type;
  // Without a data buffer the call is a size query and succeeds, reporting the size when asked.
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  }
  // A four-byte REG_DWORD with *size 2 gives ERROR_MORE_DATA and *size 4, and nothing is written
  // to data.
  if (*size < needed) {
    *size = needed;
    return static_cast<LSTATUS>(ERROR_MORE_DATA);
  }
  if (needed != 0) std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS SetupEmulation::RegCloseKey(HKEY key) {
  if (m_keys.erase(reinterpret_cast<ULONG_PTR>(key)) == 0) {
    return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  }
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

}  // namespace platform
