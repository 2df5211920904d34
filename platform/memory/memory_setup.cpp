// The in-memory platform's device-setup service and registry (see memory_setup.h for what it
// keeps of the platform's behaviour).
#include <algorithm>
#include <cstring>
#include <utility>

#include "facts/facts.h"
#include "platform/memory/memory_platform.h"

namespace platform::memory {
namespace {

constexpr const wchar_t* kDeviceClassesKey = L"" TAVI_DEVICE_CLASSES_KEY "\\";
constexpr const wchar_t* kParametersTail = L"\\#\\Device Parameters";
constexpr const wchar_t* kPortNumberValue = L"Port Number";
constexpr const wchar_t* kDeviceNamespacePrefix = L"\\\\?\\";

ULONG_PTR ValueOf(const void* handle) { return reinterpret_cast<ULONG_PTR>(handle); }

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

std::wstring BackslashesToNumberSigns(std::wstring text) {
  std::replace(text.begin(), text.end(), L'\\', L'#');
  return text;
}

SetupWorld::OpenSet* FindSet(SetupWorld& setup, HDEVINFO set) {
  const auto found = setup.openSets.find(ValueOf(set));
  return found == setup.openSets.end() ? nullptr : &found->second;
}

// The index of the device that a device record names, or the error of a bad record.
DWORD DeviceIndexOf(const SetupWorld::OpenSet& set, const SP_DEVINFO_DATA* device,
                    std::size_t* index) {
  if (device == nullptr) return ERROR_INVALID_PARAMETER;
  if (device->cbSize != sizeof(SP_DEVINFO_DATA)) return ERROR_INVALID_USER_BUFFER;
  if (device->Reserved == 0 || device->Reserved > set.devices.size())
    return ERROR_INVALID_PARAMETER;
  *index = static_cast<std::size_t>(device->Reserved - 1);
  return ERROR_SUCCESS;
}

// The position in the set's interface list that an interface record names, or the error.
DWORD InterfacePositionOf(const SetupWorld::OpenSet& set,
                          const SP_DEVICE_INTERFACE_DATA* deviceInterface, std::size_t* position) {
  if (deviceInterface == nullptr) return ERROR_INVALID_PARAMETER;
  if (deviceInterface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return ERROR_INVALID_USER_BUFFER;
  if (deviceInterface->Reserved == 0 || deviceInterface->Reserved > set.interfaces.size()) {
    return ERROR_INVALID_PARAMETER;
  }
  *position = static_cast<std::size_t>(deviceInterface->Reserved - 1);
  return ERROR_SUCCESS;
}

void FillDevice(std::size_t index, SP_DEVINFO_DATA& device) {
  device.ClassGuid = GUID{};
  device.DevInst = static_cast<DWORD>(index + 1);
  device.Reserved = static_cast<ULONG_PTR>(index + 1);
}

bool KeyExists(const Registry& registry, const std::wstring& path) {
  if (path.empty() || registry.count(path) != 0) return true;
  for (const auto& entry : registry) {
    const std::wstring& key = entry.first;
    if (key.size() > path.size() && key[path.size()] == L'\\' &&
        EqualIgnoringCase(key.substr(0, path.size()), path)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Texts and values ----

bool CaseInsensitiveLess::operator()(const std::wstring& left, const std::wstring& right) const {
  return CompareIgnoringCase(left.c_str(), right.c_str()) < 0;
}

bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right) {
  return CompareIgnoringCase(left.c_str(), right.c_str()) == 0;
}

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

// ---- Helpers for writing the world ----

const wchar_t* const SetupWorld::kUsbPrintClassText = L"" TAVI_USBPRINT_CLASS;

std::wstring SetupWorld::DevicePathOf(const std::wstring& instanceId) {
  return kDeviceNamespacePrefix + LowerAscii(BackslashesToNumberSigns(instanceId)) + L"#" +
         LowerAscii(kUsbPrintClassText);
}

std::wstring SetupWorld::ParametersKeyOf(const std::wstring& devicePath) {
  return std::wstring(kDeviceClassesKey) + kUsbPrintClassText + L"\\" +
         BackslashesToNumberSigns(devicePath) + kParametersTail;
}

std::wstring SetupWorld::AddPrinter(const std::wstring& instanceId,
                                    std::optional<DWORD> portNumber) {
  const std::wstring path = DevicePathOf(instanceId);
  Device device;
  device.instanceId = instanceId;
  device.interfaces.push_back(DeviceInterface{path});
  devices.push_back(device);
  if (portNumber) SetPortNumber(path, *portNumber);
  return path;
}

void SetupWorld::SetPortNumber(const std::wstring& devicePath, DWORD portNumber) {
  SetValue(ParametersKeyOf(devicePath), kPortNumberValue, RegistryValue::Dword(portNumber));
}

void SetupWorld::SetValue(const std::wstring& keyPath, const std::wstring& valueName,
                          RegistryValue value) {
  registry[keyPath][valueName] = std::move(value);
}

// ---- Device setup ----

HDEVINFO MemoryPlatform::SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator,
                                              HWND parent, DWORD flags) {
  ClassDevsRequest request;
  if (classGuid != nullptr) request.classGuid = *classGuid;
  request.enumeratorGiven = enumerator != nullptr;
  request.parent = parent;
  request.flags = flags;
  setup.classDevsRequests.push_back(request);

  if (setup.classDevsError != 0) {
    lastError = setup.classDevsError;
    return INVALID_HANDLE_VALUE;
  }
  SetupWorld::OpenSet set;
  set.devices = setup.devices;
  for (std::size_t d = 0; d < set.devices.size(); ++d) {
    for (std::size_t i = 0; i < set.devices[d].interfaces.size(); ++i) {
      if (set.devices[d].interfaces[i].linked) set.interfaces.emplace_back(d, i);
    }
  }
  const ULONG_PTR handle = setup.nextSetHandle;
  setup.nextSetHandle += 0x10;
  setup.openSets.emplace(handle, std::move(set));
  Note(L"SetupDiGetClassDevsW");
  return reinterpret_cast<HDEVINFO>(handle);
}

BOOL MemoryPlatform::SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex,
                                           SP_DEVINFO_DATA* device) {
  setup.deviceInfoIndices.push_back(memberIndex);
  const SetupWorld::OpenSet* open = FindSet(setup, set);
  const auto fail = [this](DWORD error) {
    lastError = error;
    return FALSE;
  };
  if (open == nullptr) return fail(ERROR_INVALID_HANDLE);
  if (device == nullptr) return fail(ERROR_INVALID_PARAMETER);
  if (device->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
  if (memberIndex >= open->devices.size()) return fail(ERROR_NO_MORE_ITEMS);
  FillDevice(memberIndex, *device);
  return TRUE;
}

BOOL MemoryPlatform::SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                 wchar_t* instanceId, DWORD capacity,
                                                 DWORD* requiredSize) {
  const SetupWorld::OpenSet* open = FindSet(setup, set);
  if (open == nullptr) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  std::size_t index = 0;
  const DWORD bad = DeviceIndexOf(*open, device, &index);
  if (bad != ERROR_SUCCESS) {
    lastError = bad;
    return FALSE;
  }
  const Device& found = open->devices[index];
  if (found.instanceIdError != 0) {
    lastError = found.instanceIdError;
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(found.instanceId.size() + 1);
  if (requiredSize != nullptr) *requiredSize = needed;
  if (instanceId == nullptr || capacity < needed) {
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return FALSE;
  }
  std::copy(found.instanceId.begin(), found.instanceId.end(), instanceId);
  instanceId[found.instanceId.size()] = L'\0';
  return TRUE;
}

BOOL MemoryPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                 const GUID* interfaceClass, DWORD memberIndex,
                                                 SP_DEVICE_INTERFACE_DATA* deviceInterface) {
  InterfaceRequest request;
  request.deviceFilter = device != nullptr;
  if (interfaceClass != nullptr) request.interfaceClass = *interfaceClass;
  request.memberIndex = memberIndex;
  setup.interfaceRequests.push_back(request);

  const SetupWorld::OpenSet* open = FindSet(setup, set);
  if (open == nullptr) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (interfaceClass == nullptr || deviceInterface == nullptr) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  if (deviceInterface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    lastError = ERROR_INVALID_USER_BUFFER;
    return FALSE;
  }
  std::size_t deviceIndex = 0;
  if (device != nullptr) {
    const DWORD bad = DeviceIndexOf(*open, device, &deviceIndex);
    if (bad != ERROR_SUCCESS) {
      lastError = bad;
      return FALSE;
    }
  }
  const auto injected = setup.interfaceErrors.find(memberIndex);
  if (injected != setup.interfaceErrors.end()) {
    lastError = injected->second;
    return FALSE;
  }
  // The memberIndex-th linked interface of the device, or of the whole set.
  std::size_t seen = 0;
  for (std::size_t position = 0; position < open->interfaces.size(); ++position) {
    if (device != nullptr && open->interfaces[position].first != deviceIndex) continue;
    if (seen++ != memberIndex) continue;
    deviceInterface->InterfaceClassGuid = *interfaceClass;
    deviceInterface->Flags = SPINT_ACTIVE;
    deviceInterface->Reserved = static_cast<ULONG_PTR>(position + 1);
    return TRUE;
  }
  lastError = setup.interfaceErrorPastEnd != 0 ? setup.interfaceErrorPastEnd : ERROR_NO_MORE_ITEMS;
  return FALSE;
}

BOOL MemoryPlatform::SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                      SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                      DWORD detailSize, DWORD* requiredSize,
                                                      SP_DEVINFO_DATA* device) {
  const SetupWorld::OpenSet* open = FindSet(setup, set);
  if (open == nullptr) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  std::size_t position = 0;
  const DWORD bad = InterfacePositionOf(*open, deviceInterface, &position);
  if (bad != ERROR_SUCCESS) {
    lastError = bad;
    return FALSE;
  }
  const std::size_t deviceIndex = open->interfaces[position].first;
  const DeviceInterface& found =
      open->devices[deviceIndex].interfaces[open->interfaces[position].second];

  constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  const DWORD needed = static_cast<DWORD>(
      std::max<std::size_t>(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W),
                            kPathOffset + (found.devicePath.size() + 1) * sizeof(wchar_t)));

  if (detail == nullptr) {  // the size query
    if (detailSize != 0) {
      lastError = ERROR_INVALID_USER_BUFFER;
      return FALSE;
    }
    if (found.sizeQueryError != 0) {
      lastError = found.sizeQueryError;
      return FALSE;
    }
    if (requiredSize != nullptr) *requiredSize = needed;
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return FALSE;
  }
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) ||
      detailSize < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    lastError = ERROR_INVALID_USER_BUFFER;
    return FALSE;
  }
  // A size beyond the heap block that holds the record would make the platform write past it.
  SIZE_T blockBytes = 0;
  if (HeapBlockSize(detail, &blockBytes) && detailSize > blockBytes) {
    Note(L"SetupDiGetDeviceInterfaceDetailW: size beyond the heap block");
    lastError = ERROR_INVALID_USER_BUFFER;
    return FALSE;
  }
  if (found.detailReadError != 0) {
    lastError = found.detailReadError;
    return FALSE;
  }
  if (requiredSize != nullptr) *requiredSize = needed;
  if (detailSize < needed) {
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return FALSE;
  }
  if (device != nullptr) {
    if (device->cbSize != sizeof(SP_DEVINFO_DATA)) {
      lastError = ERROR_INVALID_USER_BUFFER;
      return FALSE;
    }
    FillDevice(deviceIndex, *device);
  }
  wchar_t* path = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(detail) + kPathOffset);
  std::copy(found.devicePath.begin(), found.devicePath.end(), path);
  path[found.devicePath.size()] = L'\0';
  return TRUE;
}

BOOL MemoryPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  const auto found = setup.openSets.find(ValueOf(set));
  if (found == setup.openSets.end()) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  setup.openSets.erase(found);
  Note(L"SetupDiDestroyDeviceInfoList");
  lastError = ERROR_SUCCESS;  // Wine's resets the last error
  return TRUE;
}

// ---- Registry ----

LSTATUS MemoryPlatform::RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options,
                                      REGSAM access, HKEY* key) {
  KeyRequest request;
  request.root = root;
  request.path = subKey == nullptr ? std::wstring() : std::wstring(subKey);
  request.options = options;
  request.access = access;
  setup.keyRequests.push_back(request);

  if (key == nullptr || options != 0) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *key = nullptr;
  std::wstring path;
  if (root == HKEY_LOCAL_MACHINE) {
    path = request.path;
  } else {
    const auto parent = setup.openKeys.find(ValueOf(root));
    if (parent == setup.openKeys.end()) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    path = parent->second;
    if (!request.path.empty()) path += (path.empty() ? L"" : L"\\") + request.path;
  }
  if (!KeyExists(setup.registry, path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  const ULONG_PTR handle = setup.nextKeyHandle;
  setup.nextKeyHandle += 0x4;
  setup.openKeys.emplace(handle, path);
  Note(L"RegOpenKeyExW " + path);
  *key = reinterpret_cast<HKEY>(handle);
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS MemoryPlatform::RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved,
                                         DWORD* type, BYTE* data, DWORD* size) {
  ++setup.valueQueries;
  const auto open = setup.openKeys.find(ValueOf(key));
  if (open == setup.openKeys.end()) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  if (reserved != nullptr || (data != nullptr && size == nullptr)) {
    return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  }
  const auto values = setup.registry.find(open->second);
  if (values == setup.registry.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  const auto value = values->second.find(valueName == nullptr ? std::wstring() : valueName);
  if (value == values->second.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);

  const DWORD needed = static_cast<DWORD>(value->second.data.size());
  if (type != nullptr) *type = value->second.type;
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  }
  if (*size < needed) {
    *size = needed;
    return static_cast<LSTATUS>(ERROR_MORE_DATA);
  }
  if (needed != 0) std::memcpy(data, value->second.data.data(), needed);
  *size = needed;
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS MemoryPlatform::RegCloseKey(HKEY key) {
  const auto open = setup.openKeys.find(ValueOf(key));
  if (open == setup.openKeys.end()) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  Note(L"RegCloseKey " + open->second);
  setup.openKeys.erase(open);
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

}  // namespace platform::memory
