/*
 * Registers a window for notices about the USB printer interface class, and decodes one
 * WM_DEVICECHANGE into an arrival or removal with the interface's path. The event, device type,
 * size and class are checked before the name is read.
 */
#include "windows/device_notice.h"

#include <cstddef>
#include <cwchar>

#include "platform/usbprint.h"

namespace wincli {

InterfaceNotification::InterfaceNotification(platform::Platform& os, HWND window) : m_os(os) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = platform::kUsbPrintInterfaceClass;
  m_notification = m_os.RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (m_notification == nullptr) m_error = m_os.GetLastError();
}

InterfaceNotification::~InterfaceNotification() {
  if (m_notification != nullptr) m_os.UnregisterDeviceNotification(m_notification);
}

DeviceChange ReadDeviceChange(WPARAM event, LPARAM data) {
  DeviceChange change;
  if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || data == 0) return change;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  // The size must reach the name's offset before the class GUID or the name is read from the
  // record.
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE || header->dbch_size < kNameOffset) {
    return change;
  }
  const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data);
  if (!platform::SameGuid(record->dbcc_classguid, platform::kUsbPrintInterfaceClass)) return change;
  // The name fills the record to its size, its null included where there is room for it.
  const std::size_t room = (header->dbch_size - kNameOffset) / sizeof(wchar_t);
  change.devicePath.assign(record->dbcc_name, wcsnlen(record->dbcc_name, room));
  change.kind =
      event == DBT_DEVICEARRIVAL ? DeviceChange::Kind::kArrival : DeviceChange::Kind::kRemoval;
  return change;
}

}  // namespace wincli
