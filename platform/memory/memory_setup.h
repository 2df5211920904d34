// Devices, interfaces and registry values of the in-memory platform.
//
// A test writes the world as data (devices with their instance identifiers and interfaces, registry
// keys with their values, injected failures), runs the logic, then reads what the platform saw:
// which sets and keys are still open, which calls were made with which arguments.
//
// What the emulation keeps of the platform's behaviour:
// - SetupDiGetClassDevsW gives a new, distinct device-set handle holding a snapshot of `devices`
//   (later changes to the world do not reach an open set), or INVALID_HANDLE_VALUE with
//   `classDevsError`. Its arguments are recorded in `classDevsRequests`.
// - SetupDiEnumDeviceInfo: the devices in the order listed; ERROR_NO_MORE_ITEMS past the end.
// - SetupDiEnumDeviceInterfaces: the linked interfaces of one device, or over the whole set (no
//   device filter) in the order they are listed across devices; ERROR_NO_MORE_ITEMS past the end.
// - SetupDiGetDeviceInterfaceDetailW without a buffer fails with ERROR_INSUFFICIENT_BUFFER and
//   reports the required size; with a buffer too small for the path, the same; the detail record's
//   cbSize must equal sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W).
// - Every record's cbSize must equal sizeof(record) or the call fails with
//   ERROR_INVALID_USER_BUFFER; a record that does not come from the set: ERROR_INVALID_PARAMETER;
//   an unknown or already destroyed set: ERROR_INVALID_HANDLE.
// - SetupDiDestroyDeviceInfoList resets the last error to ERROR_SUCCESS, as Wine's does.
// - RegOpenKeyExW opens keys below HKEY_LOCAL_MACHINE only; a key exists when it or a key below it
//   is in `registry`; a missing key gives ERROR_FILE_NOT_FOUND. It never creates a key. Key paths
//   and value names are compared without regard to case, as the registry does.
// - RegQueryValueExW: ERROR_FILE_NOT_FOUND for a missing value, ERROR_MORE_DATA (with the needed
//   size) for a buffer too small, reserved must be null.
// - Acquisitions and releases go to the platform's journal: "SetupDiGetClassDevsW",
//   "SetupDiDestroyDeviceInfoList", "RegOpenKeyExW <key path>", "RegCloseKey <key path>".
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::memory {

// Compares texts without regard to case (A-Z and, through towlower, other letters): negative, 0 or
// positive. A null text orders before every other. The registry's key and value names and
// lstrcmpiW use it.
int CompareIgnoringCase(const wchar_t* left, const wchar_t* right);
struct CaseInsensitiveLess {
  bool operator()(const std::wstring& left, const std::wstring& right) const;
};
bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right);
bool SameGuid(const GUID& left, const GUID& right);

struct DeviceInterface {
  std::wstring devicePath;  // the DevicePath that the detail record carries
  bool linked = true;       // false: registered but inactive; never enumerated
  // Injected failures (0: none).
  DWORD sizeQueryError = 0;   // the detail call without a buffer fails with this, no size reported
  DWORD detailReadError = 0;  // the detail call with a buffer fails with this
};

struct Device {
  std::wstring instanceId;
  std::vector<DeviceInterface> interfaces;
  DWORD instanceIdError = 0;  // injected: SetupDiGetDeviceInstanceIdW fails with this (0: none)
};

struct RegistryValue {
  DWORD type = REG_DWORD;
  std::vector<BYTE> data;

  static RegistryValue Dword(DWORD number);  // REG_DWORD, four bytes, little-endian
  static RegistryValue Bytes(DWORD type, std::vector<BYTE> data);
  bool operator==(const RegistryValue& other) const;
  bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

// Value name -> value.
using RegistryKey = std::map<std::wstring, RegistryValue, CaseInsensitiveLess>;
// Key path relative to HKEY_LOCAL_MACHINE (no leading backslash) -> its values.
using Registry = std::map<std::wstring, RegistryKey, CaseInsensitiveLess>;

// One SetupDiGetClassDevsW call as it was made.
struct ClassDevsRequest {
  std::optional<GUID> classGuid;  // empty: null
  bool enumeratorGiven = false;
  HWND parent = nullptr;
  DWORD flags = 0;
};

// One SetupDiEnumDeviceInterfaces call as it was made.
struct InterfaceRequest {
  bool deviceFilter = false;  // a device record was given
  std::optional<GUID> interfaceClass;
  DWORD memberIndex = 0;
};

// One RegOpenKeyExW call as it was made (successful or not).
struct KeyRequest {
  HKEY root = nullptr;
  std::wstring path;
  DWORD options = 0;
  REGSAM access = 0;
};

struct SetupWorld {
  // ---- The world, written by the test. ----
  std::vector<Device> devices;
  Registry registry;

  // Injected failures (0: none).
  DWORD classDevsError = 0;  // SetupDiGetClassDevsW fails with this error
  // SetupDiEnumDeviceInterfaces fails with the mapped error when asked for this member index (with
  // or without a device filter); the interface at that index is then never seen.
  std::map<DWORD, DWORD> interfaceErrors;
  // Past the last interface, fail with this error instead of ERROR_NO_MORE_ITEMS: a service that
  // never ends the walk.
  DWORD interfaceErrorPastEnd = 0;

  // ---- Helpers for writing the world. ----
  // The text of GUID_DEVINTERFACE_USBPRINT as the registry's DeviceClasses key spells it.
  static const wchar_t* const kUsbPrintClassText;
  // The device path Wine and Windows give the USB printer interface of a device:
  // \\?\ + the instance id lower-cased with \ -> # + # + the class text lower-cased.
  static std::wstring DevicePathOf(const std::wstring& instanceId);
  // The "Device Parameters" key of an interface as the USB printing-support driver writes it:
  // <device classes key>\<class text>\<path, \ -> #>\#\Device Parameters
  // (the whole path, however long).
  static std::wstring ParametersKeyOf(const std::wstring& devicePath);
  // Adds a device with one linked interface at DevicePathOf(instanceId) and, when given, its
  // "Port Number" as a REG_DWORD. Gives the device path.
  std::wstring AddPrinter(const std::wstring& instanceId,
                          std::optional<DWORD> portNumber = std::nullopt);
  // Sets "Port Number" (REG_DWORD) under ParametersKeyOf(devicePath).
  void SetPortNumber(const std::wstring& devicePath, DWORD portNumber);
  void SetValue(const std::wstring& keyPath, const std::wstring& valueName, RegistryValue value);

  // ---- What happened, read by the test. ----
  std::vector<ClassDevsRequest> classDevsRequests;
  std::vector<DWORD> deviceInfoIndices;  // member indices asked of SetupDiEnumDeviceInfo
  std::vector<InterfaceRequest> interfaceRequests;
  std::vector<KeyRequest> keyRequests;
  int valueQueries = 0;  // RegQueryValueExW calls
  std::size_t OpenDeviceSets() const { return openSets.size(); }
  std::size_t OpenKeys() const { return openKeys.size(); }

  // ---- The platform's own state (used by MemoryPlatform; tests only read it). ----
  struct OpenSet {
    std::vector<Device> devices;  // the snapshot
    // The linked interfaces in enumeration order: (device index, interface index).
    std::vector<std::pair<std::size_t, std::size_t>> interfaces;
  };
  std::map<ULONG_PTR, OpenSet> openSets;       // by handle value
  std::map<ULONG_PTR, std::wstring> openKeys;  // by handle value: the key path
  ULONG_PTR nextSetHandle = 0x5E70000;
  ULONG_PTR nextKeyHandle = 0x4E70000;
};

}  // namespace platform::memory
