// Owners of what the lookups acquire from the platform: the device set, the interface key and the
// interface detail record. Each releases its object when it goes out of scope, so "released on
// every path" is a property of these types, not of each return statement.
#pragma once

#include <algorithm>
#include <cstddef>

#include "discovery/bounded_text.h"
#include "discovery/usbprint.h"
#include "platform/platform.h"

namespace discovery {

// The device-setup service checks each record's size field against the layout it was built with:
// a record of any other size is refused with ERROR_INVALID_USER_BUFFER, and the lookups would find
// no printer. Pin the 32-bit layouts of the shipped build, whose headers pack these records.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SP_DEVINFO_DATA) == 28, "device record of the 32-bit service");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 28, "interface record of the 32-bit service");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 6,
              "fixed part of the 32-bit interface detail record");
#endif

// The device-information set of the present devices with a USB printer interface.
class DeviceSet {
 public:
  // SetupDiGetClassDevsW(GUID_DEVINTERFACE_USBPRINT, no enumerator, no window,
  // DIGCF_PRESENT | DIGCF_DEVICEINTERFACE).
  explicit DeviceSet(platform::Platform& os)
      : m_os(os),
        m_set(os.SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, nullptr, nullptr,
                                      DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
  DeviceSet(const DeviceSet&) = delete;
  DeviceSet& operator=(const DeviceSet&) = delete;
  ~DeviceSet() {
    if (valid()) m_os.SetupDiDestroyDeviceInfoList(m_set);
  }

  bool valid() const { return m_set != nullptr && m_set != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return m_set; }

 private:
  platform::Platform& m_os;
  HDEVINFO m_set;
};

// An open registry key.
class RegistryKey {
 public:
  RegistryKey(platform::Platform& os, HKEY key) : m_os(os), m_key(key) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { m_os.RegCloseKey(m_key); }

  HKEY get() const { return m_key; }

 private:
  platform::Platform& m_os;
  HKEY m_key;
};

// The interface detail record: a heap block with SP_DEVICE_INTERFACE_DETAIL_DATA_W in it.
class InterfaceDetail {
 public:
  explicit InterfaceDetail(platform::Platform& os) : m_os(os) {}
  InterfaceDetail(const InterfaceDetail&) = delete;
  InterfaceDetail& operator=(const InterfaceDetail&) = delete;
  ~InterfaceDetail() { Release(); }

  // Allocates the record at the size the size query reported, sets its size field and reads the
  // detail. The block is never smaller than the record's fixed part, so that setting the size
  // field stays inside it when the size query reported nothing; the read then fails. False when
  // the allocation or the read fails.
  bool Read(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& deviceInterface, DWORD reportedSize) {
    Release();
    const DWORD bytes = std::max<DWORD>(reportedSize, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W));
    m_record = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(m_os.HeapAlloc(bytes));
    if (m_record == nullptr) return false;
    m_bytes = bytes;
    m_record->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    return m_os.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, m_record, bytes, nullptr,
                                                 nullptr) != FALSE;
  }

  // Copies the record's DevicePath into a device-path buffer, stopping at its terminating null or
  // after 259 characters, and never reading past the block.
  void CopyDevicePath(wchar_t (&devicePath)[kDevicePathChars]) const {
    BoundedText copy(devicePath);
    constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    if (m_record == nullptr || m_bytes <= kPathOffset) return;
    const wchar_t* path =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(m_record) + kPathOffset);
    copy.Append(path, (m_bytes - kPathOffset) / sizeof(wchar_t));
  }

 private:
  void Release() {
    if (m_record != nullptr) m_os.HeapFree(m_record);
    m_record = nullptr;
    m_bytes = 0;
  }

  platform::Platform& m_os;
  SP_DEVICE_INTERFACE_DETAIL_DATA_W* m_record = nullptr;
  DWORD m_bytes = 0;
};

}  // namespace discovery
