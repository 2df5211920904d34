// The in-memory platform's device-setup service and registry: the shared emulation over the world
// the test wrote, with the calls recorded and the acquisitions and releases in the journal (see
// memory_setup.h).
#include <algorithm>
#include <utility>

#include "platform/memory/memory_platform.h"
#include "platform/usbprint.h"

namespace platform::memory {
namespace {

// An empty path names HKEY_LOCAL_MACHINE itself, which always exists. A key also exists when any
// listed key lies below it: "SYSTEM\Enum" exists given "system\enum\USB", but "SYSTEM\En" does
// not, since the character after the prefix must be a backslash.
bool KeyExists(const Registry& registry, const std::wstring& path) {
  if (path.empty() || registry.count(path) != 0) return true;
  // Scans every key, comparing the prefix without regard to case, as the map's own ordering does.
  for (const auto& entry : registry) {
    const std::wstring& key = entry.first;
    if (key.size() > path.size() && key[path.size()] == L'\\' &&
        EqualIgnoringCase(key.substr(0, path.size()), path)) {
      return true;
    }
  }
  return false;
}

// Devices and interfaces of any class; keys below open keys too, asked with options 0 and any
// rights (the lookups' tests check the rights they recorded).
SetupRules WorldRules() {
  SetupRules rules;
  // Only this rule is changed from the defaults, so RegOpenKeyExW with nonzero options is refused
  // by the shared emulation.
  rules.optionsMustBeZero = true;
  return rules;
}

}  // namespace

// ---- Texts ----

bool CaseInsensitiveLess::operator()(const std::wstring& left, const std::wstring& right) const {
  // Uses the same comparison as EqualIgnoringCase, so map lookups and KeyExists agree on which
  // names match.
  return CompareIgnoringCase(left.c_str(), right.c_str()) < 0;
}

bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right) {
  return CompareIgnoringCase(left.c_str(), right.c_str()) == 0;
}

MemoryPlatform::MemoryPlatform() : SetupEmulation(WorldRules()) {}

// ---- Helpers for writing the world ----

std::wstring SetupWorld::ParametersKeyOf(const std::wstring& devicePath) {
  return InterfaceKeyOf(devicePath);
}

std::wstring SetupWorld::AddPrinter(const std::wstring& instanceId,
                                    std::optional<DWORD> portNumber) {
  // The interface path comes from the instance id, and the port number is stored under the key
  // derived from that path, so lookups of the path find it.
  std::wstring path = platform::DevicePathOf(instanceId);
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
  // operator[] creates the key when absent; a value of the same name, in any case, is replaced.
  registry[keyPath][valueName] = std::move(value);
}

// ---- The world as the emulation's source ----

DWORD MemoryPlatform::WorldSource::ListDevices(std::vector<ListedDevice>& devices) {
  const SetupWorld& world = m_os.setup;
  // An injected error is returned before anything is listed, so `devices` stays as the caller
  // passed it.
  if (world.classDevsError != 0) return world.classDevsError;
  for (std::size_t d = 0; d < world.devices.size(); ++d) {
    // Devices are numbered from 1 in world order: the third device gets 3.
    devices.push_back(ListedDevice{world.devices[d], GUID{}, static_cast<DWORD>(d + 1)});
  }
  return ERROR_SUCCESS;
}

DWORD MemoryPlatform::WorldSource::InterfaceError(DWORD memberIndex) {
  const auto injected = m_os.setup.interfaceErrors.find(memberIndex);
  // Only indices the test mapped fail; every other index succeeds here.
  return injected == m_os.setup.interfaceErrors.end() ? ERROR_SUCCESS : injected->second;
}

DWORD MemoryPlatform::WorldSource::PastLastInterfaceError() {
  const DWORD injected = m_os.setup.interfaceErrorPastEnd;
  // Zero means nothing was injected, so the walk ends normally with ERROR_NO_MORE_ITEMS.
  return injected != 0 ? injected : ERROR_NO_MORE_ITEMS;
}

DWORD MemoryPlatform::WorldSource::DetailBufferError(
    const SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize) {
  // A size beyond the heap block that holds the record would make the platform write past it.
  SIZE_T blockBytes = 0;
  // Checked only for a block from this platform's heap; any other buffer passes. A 100-byte block
  // with a detailSize of 120 is refused.
  if (m_os.HeapBlockSize(detail, &blockBytes) && detailSize > blockBytes) {
    m_os.Note(L"SetupDiGetDeviceInterfaceDetailW: size beyond the heap block");
    return ERROR_INVALID_USER_BUFFER;
  }
  return ERROR_SUCCESS;
}

LSTATUS MemoryPlatform::WorldSource::OpenKey(const std::wstring& path, DWORD& /*token*/) {
  // Only the key's existence is decided here; the token is unused, and values are found by path on
  // each query.
  return static_cast<LSTATUS>(KeyExists(m_os.setup.registry, path) ? ERROR_SUCCESS
                                                                   : ERROR_FILE_NOT_FOUND);
}

// The values as they are now: an open key sees later changes to the world.
LSTATUS MemoryPlatform::WorldSource::FindValue(const std::wstring& path, DWORD /*token*/,
                                               const wchar_t* name, RegistryValue& value) {
  // Exact key only: a key that exists just because keys lie below it has no values, so every query
  // on it gives ERROR_FILE_NOT_FOUND.
  const auto values = m_os.setup.registry.find(path);
  if (values == m_os.setup.registry.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  // A null name looks up the value stored under the empty name.
  const auto found = values->second.find(name == nullptr ? std::wstring() : name);
  if (found == values->second.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  value = found->second;
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

// ---- Device setup ----

HDEVINFO MemoryPlatform::SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator,
                                              HWND parent, DWORD flags) {
  ClassDevsRequest request;
  // The request is recorded before the emulation runs, so failing calls are recorded too; a null
  // class leaves classGuid empty.
  if (classGuid != nullptr) request.classGuid = *classGuid;
  request.enumeratorGiven = enumerator != nullptr;
  request.parent = parent;
  request.flags = flags;
  setup.classDevsRequests.push_back(request);

  const HDEVINFO set = SetupEmulation::SetupDiGetClassDevsW(classGuid, enumerator, parent, flags);
  // Only successful acquisitions are journaled, so each entry can pair with a release.
  if (set != INVALID_HANDLE_VALUE) Note(L"SetupDiGetClassDevsW");
  return set;
}

BOOL MemoryPlatform::SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex,
                                           SP_DEVINFO_DATA* device) {
  // Recorded first, so calls past the last device appear as well.
  setup.deviceInfoIndices.push_back(memberIndex);
  return SetupEmulation::SetupDiEnumDeviceInfo(set, memberIndex, device);
}

BOOL MemoryPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                                 const GUID* interfaceClass, DWORD memberIndex,
                                                 SP_DEVICE_INTERFACE_DATA* deviceInterface) {
  InterfaceRequest request;
  request.deviceFilter = device != nullptr;
  if (interfaceClass != nullptr) request.interfaceClass = *interfaceClass;
  request.memberIndex = memberIndex;
  setup.interfaceRequests.push_back(request);
  return SetupEmulation::SetupDiEnumDeviceInterfaces(set, device, interfaceClass, memberIndex,
                                                     deviceInterface);
}

BOOL MemoryPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  const BOOL destroyed = SetupEmulation::SetupDiDestroyDeviceInfoList(set);
  // A failed destroy, such as a second one on the same set, adds no journal entry.
  if (destroyed) Note(L"SetupDiDestroyDeviceInfoList");
  return destroyed;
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

  const LSTATUS status = SetupEmulation::RegOpenKeyExW(root, subKey, options, access, key);
  if (status == static_cast<LSTATUS>(ERROR_SUCCESS)) {
    // Reached only on success, when the emulation has just issued `*key`; the journal gets the
    // key's path as the emulation tracks it.
    Note(L"RegOpenKeyExW " + *KeyPathOf(*key));
  }
  return status;
}

LSTATUS MemoryPlatform::RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved,
                                         DWORD* type, BYTE* data, DWORD* size) {
  // Counts every query, whether it succeeds or not.
  ++setup.valueQueries;
  return SetupEmulation::RegQueryValueExW(key, valueName, reserved, type, data, size);
}

LSTATUS MemoryPlatform::RegCloseKey(HKEY key) {
  // The path is read before the close is passed on; a key the emulation does not know is journaled
  // nowhere but still handed to the emulation, which gives its result.
  const std::wstring* path = KeyPathOf(key);
  if (path != nullptr) Note(L"RegCloseKey " + *path);
  return SetupEmulation::RegCloseKey(key);
}

}  // namespace platform::memory
