// Devices, interfaces and registry values of the in-memory platform.
//
// A test writes the world as data (devices with their instance identifiers and interfaces, registry
// keys with their values, injected failures), runs the logic, then reads what the platform saw:
// which sets and keys are still open, which calls were made with which arguments.
//
// The answers themselves come from the emulation the Linux side shares
// (platform/setup_emulation.h): the records' size fields, member indices, the detail size query,
// handles and last errors. This side adds what tests need of it:
// - SetupDiGetClassDevsW gives a new, distinct device-set handle holding a snapshot of `devices`
//   (later changes to the world do not reach an open set), whatever the class, or
//   INVALID_HANDLE_VALUE with `classDevsError`. Its arguments are recorded in `classDevsRequests`.
// - SetupDiEnumDeviceInterfaces: the linked interfaces of one device, or over the whole set (no
//   device filter) in the order they are listed across devices, of any class; injected errors by
//   member index and past the end.
// - The detail read refuses a size beyond the heap block that holds the record.
// - RegOpenKeyExW opens keys below HKEY_LOCAL_MACHINE or below an open key, with options 0; a key
//   exists when it or a key below it is in `registry`; a missing key gives ERROR_FILE_NOT_FOUND.
//   It never creates a key. Key paths and value names are compared without regard to case, as
//   the registry does.
// - Acquisitions and releases go to the platform's journal: "SetupDiGetClassDevsW",
//   "SetupDiDestroyDeviceInfoList", "RegOpenKeyExW <key path>", "RegCloseKey <key path>".
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ignoring_case.h"
#include "platform/setup_emulation.h"
#include "platform/usbprint.h"
#include "platform/win32_types.h"

namespace platform::memory {

// The registry's key and value names and the names of files compare as lstrcmpiW does
// (platform::CompareIgnoringCase).
struct CaseInsensitiveLess {
  bool operator()(const std::wstring& left, const std::wstring& right) const;
};
bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right);
using platform::SameGuid;

// The devices with their injected failures, and the values, as the emulation takes them.
using DeviceInterface = platform::SetupInterface;
using Device = platform::SetupDevice;
using RegistryValue = platform::RegistryValue;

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
  // The interface key as the USB printing-support driver writes it (platform::InterfaceKeyOf:
  // the whole path, however long).
  static std::wstring ParametersKeyOf(const std::wstring& devicePath);
  // Adds a device with one linked interface at platform::DevicePathOf(instanceId) and, when
  // given, its port number as a REG_DWORD. Gives the device path.
  std::wstring AddPrinter(const std::wstring& instanceId,
                          std::optional<DWORD> portNumber = std::nullopt);
  // Sets the port number (REG_DWORD) under ParametersKeyOf(devicePath).
  void SetPortNumber(const std::wstring& devicePath, DWORD portNumber);
  void SetValue(const std::wstring& keyPath, const std::wstring& valueName, RegistryValue value);

  // ---- What happened, read by the test. ----
  std::vector<ClassDevsRequest> classDevsRequests;
  std::vector<DWORD> deviceInfoIndices;  // member indices asked of SetupDiEnumDeviceInfo
  std::vector<InterfaceRequest> interfaceRequests;
  std::vector<KeyRequest> keyRequests;
  int valueQueries = 0;  // RegQueryValueExW calls
};

}  // namespace platform::memory
