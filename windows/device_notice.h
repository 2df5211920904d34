// What the system tells of printers that come and go: a window's registration for the USB
// printer interface class, and what one WM_DEVICECHANGE says of it.
#pragma once

#include <string>

#include "platform/platform.h"

namespace wincli {

// The registration of `window` for the interfaces of the USB printer class, released with the
// object. A system may refuse it, or hold it and still tell nothing (Wine): the waiter lists the
// printers on a timer whatever it hears.
class InterfaceNotification {
 public:
  InterfaceNotification(platform::Platform& os, HWND window);
  ~InterfaceNotification();
  InterfaceNotification(const InterfaceNotification&) = delete;
  InterfaceNotification& operator=(const InterfaceNotification&) = delete;

  bool Held() const { return m_notification != nullptr; }
  // The system's code for a refusal; ERROR_SUCCESS while held.
  DWORD Error() const { return m_error; }

 private:
  platform::Platform& m_os;
  HDEVNOTIFY m_notification = nullptr;
  DWORD m_error = ERROR_SUCCESS;
};

struct DeviceChange {
  enum class Kind { kNone, kArrival, kRemoval };
  Kind kind = Kind::kNone;
  std::wstring devicePath;  // the interface's, as the system gives it
};

// A WM_DEVICECHANGE's `event` and `data` read: an arrival or a removal of a USB printer
// interface, or nothing for any other event, device kind or class, or a record shorter than its
// kind's.
DeviceChange ReadDeviceChange(WPARAM event, LPARAM data);

}  // namespace wincli
