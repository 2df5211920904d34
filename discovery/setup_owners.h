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
      : os_(os),
        set_(os.SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, nullptr, nullptr,
                                     DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
  DeviceSet(const DeviceSet&) = delete;
  DeviceSet& operator=(const DeviceSet&) = delete;
  ~DeviceSet() {
    if (valid()) os_.SetupDiDestroyDeviceInfoList(set_);
  }

  bool valid() const { return set_ != nullptr && set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

 private:
  platform::Platform& os_;
  HDEVINFO set_;
};

// An open registry key.
class RegistryKey {
 public:
  RegistryKey(platform::Platform& os, HKEY key) : os_(os), key_(key) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { os_.RegCloseKey(key_); }

  HKEY get() const { return key_; }

 private:
  platform::Platform& os_;
  HKEY key_;
};

// The interface detail record: a heap block with SP_DEVICE_INTERFACE_DETAIL_DATA_W in it.
class InterfaceDetail {
 public:
  explicit InterfaceDetail(platform::Platform& os) : os_(os) {}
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
    record_ = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(os_.HeapAlloc(bytes));
    if (record_ == nullptr) return false;
    bytes_ = bytes;
    record_->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    return os_.SetupDiGetDeviceInterfaceDetailW(set, &deviceInterface, record_, bytes, nullptr,
                                                nullptr) != FALSE;
  }

  // Copies the record's DevicePath into a device-path buffer, stopping at its terminating null or
  // after 259 characters, and never reading past the block.
  void CopyDevicePath(wchar_t (&devicePath)[kDevicePathChars]) const {
    BoundedText copy(devicePath);
    constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    if (record_ == nullptr || bytes_ <= kPathOffset) return;
    const wchar_t* path =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record_) + kPathOffset);
    copy.Append(path, (bytes_ - kPathOffset) / sizeof(wchar_t));
  }

 private:
  void Release() {
    if (record_ != nullptr) os_.HeapFree(record_);
    record_ = nullptr;
    bytes_ = 0;
  }

  platform::Platform& os_;
  SP_DEVICE_INTERFACE_DETAIL_DATA_W* record_ = nullptr;
  DWORD bytes_ = 0;
};

}  // namespace discovery
