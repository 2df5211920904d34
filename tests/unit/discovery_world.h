// What the discovery tests share: the texts they expect, spelled out independently of the code
// under test, and a platform decorator that records the calls the in-memory platform does not.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/memory/memory_platform.h"
#include "tests/unit/test_support.h"

namespace discovery_test {

using platform::memory::Device;
using platform::memory::DeviceInterface;
using platform::memory::MemoryPlatform;
using platform::memory::RegistryValue;

// GUID_DEVINTERFACE_USBPRINT, spelled independently of the program's facts.
constexpr GUID kUsbPrint = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

inline std::wstring GuidText(const GUID& g, const wchar_t* format) {
  wchar_t text[39];
  std::swprintf(text, 39, format, static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0],
                g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// The class as the registry's key names spell it, and the end of every device path of the class.
inline const std::wstring kClassText =
    GuidText(kUsbPrint, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}");
inline const std::wstring kClassTail =
    L"#" + GuidText(kUsbPrint, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}");

// The key of the interface classes, below HKEY_LOCAL_MACHINE.
inline const std::wstring kDeviceClassesKey = L"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";

// The value of an interface key that holds the port number.
inline const std::wstring kPortNumberValue = L"Port Number";

// A setup record (SP_DEVINFO_DATA, SP_DEVICE_INTERFACE_DATA) as a caller hands it over: zeroed,
// its size field set.
template <typename Record>
Record SizedRecord() {
  Record record = {};
  record.cbSize = sizeof(record);
  return record;
}

inline std::wstring Mangle(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'#');
  return path;
}

inline std::wstring Cut(const std::wstring& text, std::size_t chars = 259) {
  return text.substr(0, std::min(text.size(), chars));
}

// The interface key path for an already mangled path.
inline std::wstring KeyPath(const std::wstring& mangled) {
  return kDeviceClassesKey + L"\\" + kClassText + L"\\" + mangled + L"\\#\\Device Parameters";
}

// The key opened for a device path: cut at 259 characters, then mangled.
inline std::wstring KeyOf(const std::wstring& devicePath) {
  return KeyPath(Mangle(Cut(devicePath)));
}

inline void SetPort(MemoryPlatform& os, const std::wstring& keyPath, DWORD number) {
  os.setup.SetValue(keyPath, kPortNumberValue, RegistryValue::Dword(number));
}

// A device path of exactly `chars` characters that begins like a real one.
inline std::wstring LongPath(std::size_t chars, wchar_t fill = L'a') {
  std::wstring path = L"\\\\?\\usb#vid_0525&pid_a4a8#";
  path.resize(chars, fill);
  return path;
}

// Adds a device with one linked interface at `path` (no registry value).
inline void AddInterfaceDevice(MemoryPlatform& os, const std::wstring& instanceId,
                               const std::wstring& path) {
  Device device;
  device.instanceId = instanceId;
  device.interfaces.push_back(DeviceInterface{path});
  os.setup.devices.push_back(device);
}

// Every key was opened read-only below HKEY_LOCAL_MACHINE, nothing is left open and no heap block
// was written past its end.
inline void ExpectReadOnlyAndReleased(const MemoryPlatform& os) {
  for (const auto& request : os.setup.keyRequests) {
    EXPECT_EQ(request.root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(request.options, 0u);
    EXPECT_EQ(request.access, KEY_QUERY_VALUE) << "key " << testing::PrintToString(request.path);
  }
  EXPECT_EQ(os.OpenDeviceSets(), 0u);
  EXPECT_EQ(os.OpenKeys(), 0u);
  EXPECT_EQ(os.liveHeapBlocks, 0);
  EXPECT_EQ(os.heapOverruns, 0) << "a heap block was written past its end";
  EXPECT_TRUE(os.AllReleased());
}

inline std::vector<std::wstring> KeysRequested(const MemoryPlatform& os) {
  std::vector<std::wstring> paths;
  for (const auto& request : os.setup.keyRequests) paths.push_back(request.path);
  return paths;
}

inline std::vector<DWORD> InterfaceIndices(const MemoryPlatform& os) {
  std::vector<DWORD> indices;
  for (const auto& request : os.setup.interfaceRequests) indices.push_back(request.memberIndex);
  return indices;
}

using test_support::ByName;

// Records what the in-memory platform keeps no record of: the capacities passed to StringFromGUID2
// and the lstrcmpiW calls.
class Recording final : public platform::ForwardingPlatform {
 public:
  explicit Recording(MemoryPlatform& os) : ForwardingPlatform(os) {}

  std::vector<int> guidCapacities;
  std::vector<std::pair<std::wstring, std::wstring>> comparisons;

  int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) override {
    guidCapacities.push_back(capacity);
    return ForwardingPlatform::StringFromGUID2(guid, text, capacity);
  }
  int lstrcmpiW(const wchar_t* first, const wchar_t* second) override {
    comparisons.emplace_back(first, second);
    return ForwardingPlatform::lstrcmpiW(first, second);
  }
};

}  // namespace discovery_test
