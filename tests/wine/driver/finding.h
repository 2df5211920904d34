// Finding the tool's windows from another process, and reading what any window can tell.
#pragma once

#include <windows.h>

#include <string>

#include "wait_limit.h"

namespace driver {

constexpr DWORD kPollMs = 20;
// A timed click polls every millisecond, so that its figure is not rounded up to the usual poll.
constexpr DWORD kClickPollMs = 1;

// The time a command has left: all of its waits draw on the one limit it was given, so that
// together they never outlast it, however slowly the machine goes.
class Deadline {
 public:
  explicit Deadline(DWORD limitMs) : m_start(::GetTickCount64()), m_limitMs(limitMs) {}
  DWORD Elapsed() const { return static_cast<DWORD>(::GetTickCount64() - m_start); }
  DWORD Left() const {
    const DWORD elapsed = Elapsed();
    return elapsed < m_limitMs ? m_limitMs - elapsed : 0;
  }
  bool Passed() const { return Left() == 0; }
  // Sleeps for `ms`, or for what is left if that is less.
  void Sleep(DWORD ms) const;

 private:
  ULONGLONG m_start;
  DWORD m_limitMs;
};

// WM_GETTEXT crosses processes; GetWindowText does not read another process's controls.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
int ControlId(HWND window);

// A top-level window's caption, read without a message: a window whose thread is busy (a tool in
// the middle of a send) cannot hold the reader up.
std::wstring CaptionOf(HWND window);
// A window as a failure names it: handle, class, caption, owner, process.
std::wstring Described(HWND window);
// The visible top-level windows, for a failure to say what there was instead.
std::wstring VisibleTops();

// A visible dialog-class top-level window owned by `owner`, or the first one captioned
// `caption` that answers messages when there is no owner (of two tools, the one that is not busy
// sending); nullptr when none shows before the deadline.
HWND WaitTop(const wchar_t* caption, HWND owner, const Deadline& deadline, DWORD pollMs = kPollMs);
// A visible dialog-class top-level window of the process that `window` belongs to, other than
// `window` itself, whoever owns it; nullptr when none shows before the deadline.
HWND WaitOtherTopOfProcess(HWND window, const Deadline& deadline);
HWND WaitDialog(const wchar_t* caption, const Deadline& deadline);
// Waits until `window` is gone; false when it stays beyond the deadline.
bool WaitGone(HWND window, const Deadline& deadline);

// The failure of a wait: prints "error=WHY" with how long the command waited, for what, and
// what it saw at the end (by default the visible top-level windows); gives the failing exit code.
int GaveUp(const Deadline& deadline, const std::wstring& why, const std::wstring& waitedFor,
           const std::wstring& seen = VisibleTops());
// The usual first wait of a command: its dialog, or the failure that says why there is none.
int NoDialog(const Deadline& deadline, const wchar_t* caption);

// Presses a dialog button by the command its parent would get from a click.
void PostCommand(HWND dialog, int id);

}  // namespace driver
