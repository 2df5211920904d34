/*
 * Runs a message-only window whose procedure passes USB printer interface notices to the watch,
 * and a wait that pumps that window's queue between waits on the stop and wake events. The window
 * keeps a pointer to its ArrivalWatch in its user data. WindowProc reads it back and calls Heard,
 * which sets a flag and queues removal paths. Wait returns kDevices once it sees the flag.
 * TakeRemovals hands the queued paths over and empties the list.
 */
#include "windows/arrival_watch.h"

namespace wincli {
namespace {

constexpr wchar_t kWindowClass[] = L"tavi_marlo arrivals";

HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// The window class, registered once for the process and kept to its end.
bool RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = kWindowClass;
  // A second watch in the same process finds the class already registered, which still counts as
  // success.
  return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

ArrivalWatch::Window::Window(ArrivalWatch& watch) {
  if (!RegisterWindowClass(WindowProc)) return;
  // HWND_MESSAGE gives a window that only receives messages and is never shown.
  m_window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ThisModule(), nullptr);
  if (m_window != nullptr) {
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&watch));
  }
}

ArrivalWatch::Window::~Window() {
  if (m_window != nullptr) ::DestroyWindow(m_window);
}

ArrivalWatch::ArrivalWatch(platform::Platform& os, HANDLE stop, HANDLE wake)
    : m_stop(stop), m_wake(wake), m_window(*this) {
  // Without the window the wait goes by its rescan alone.
  if (m_window.get() != nullptr) m_notification.emplace(os, m_window.get());
}

LRESULT CALLBACK ArrivalWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE) {
    // Until the constructor stores the watch, this reads null and the notice is dropped.
    auto* watch = reinterpret_cast<ArrivalWatch*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (watch != nullptr) watch->Heard(ReadDeviceChange(wParam, lParam));
    return TRUE;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void ArrivalWatch::Heard(const DeviceChange& change) {
  if (change.kind == DeviceChange::Kind::kNone) return;
  if (change.kind == DeviceChange::Kind::kRemoval) m_removals.push_back(change.devicePath);
  m_heard = true;
}

Wake ArrivalWatch::Wait(DWORD withinMs) {
  // Example: withinMs 2000 at tick 10000 gives a deadline of 12000, and each pass waits only the
  // time left to it.
  const ULONGLONG deadline = ::GetTickCount64() + withinMs;
  const HANDLE handles[] = {m_stop, m_wake};
  // With no wake event only the stop handle is waited on, so index 1 never comes back.
  const DWORD count = m_wake != nullptr ? 2 : 1;
  for (;;) {
    // The notices are sent to the window: a look at the queue delivers them.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    if (m_heard) {
      m_heard = false;
      return Wake::kDevices;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return Wake::kTimeout;
    // QS_ALLINPUT also returns when a message arrives, so the loop pumps it and checks the flag
    // again.
    const DWORD woke = ::MsgWaitForMultipleObjects(count, handles, FALSE,
                                                   static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return Wake::kStop;
    if (count == 2 && woke == WAIT_OBJECT_0 + 1) return Wake::kWoken;
    if (woke == WAIT_TIMEOUT) return Wake::kTimeout;
    // A failed wait would spin: the caller lists again as after a timeout.
    if (woke == WAIT_FAILED) return Wake::kTimeout;
  }
}

std::vector<std::wstring> ArrivalWatch::TakeRemovals() {
  std::vector<std::wstring> removals;
  removals.swap(m_removals);
  return removals;
}

}  // namespace wincli
