// Waiting for printers to come or go without keeping the processor busy: a message-only window
// that the system tells of the USB printer interfaces' arrivals and removals, waited on together
// with a stop event and a wake event, and a timeout for the rescan that catches what no notice
// told (Wine tells nothing of the printers written into its registry).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "windows/device_notice.h"

namespace wincli {

// How often the printers are listed afresh while waiting, whatever the notices say.
inline constexpr DWORD kRescanMs = 2000;

enum class Wake {
  kDevices,  // a printer interface arrived or went: list the printers now
  kTimeout,  // the time given passed: list the printers now
  kStop,     // the stop event is set
  kWoken,    // the wake event is set
};

class ArrivalWatch {
 public:
  // `stop` (a manual-reset event) is set once the wait is to end, `wake` (null: none) when the
  // caller has something else to do, such as a send that ended; neither is reset here. The window
  // belongs to the calling thread, which alone may wait.
  ArrivalWatch(platform::Platform& os, HANDLE stop, HANDLE wake = nullptr);
  ArrivalWatch(const ArrivalWatch&) = delete;
  ArrivalWatch& operator=(const ArrivalWatch&) = delete;

  // Blocks until one of the wakes, the notices of other events slept through.
  Wake Wait(DWORD withinMs = kRescanMs);
  // The device paths of the interfaces said gone since the last call.
  std::vector<std::wstring> TakeRemovals();
  // Whether the system took the registration (it may still tell nothing).
  bool HearsNotices() const { return m_notification && m_notification->Held(); }

 private:
  // The message-only window, destroyed with its owner.
  class Window {
   public:
    explicit Window(ArrivalWatch& watch);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    HWND get() const { return m_window; }

   private:
    HWND m_window = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Heard(const DeviceChange& change);

  HANDLE m_stop;
  HANDLE m_wake;
  bool m_heard = false;
  Window m_window;
  std::optional<InterfaceNotification> m_notification;  // after the window, released before it
  std::vector<std::wstring> m_removals;
};

}  // namespace wincli
