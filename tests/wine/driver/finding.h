// Finding the tool's windows from another process, and reading what any window can tell.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

constexpr DWORD kDefaultWaitMs = 10000;
constexpr DWORD kPollMs = 20;
// A timed click polls every millisecond, so that its figure is not rounded up to the usual poll.
constexpr DWORD kClickPollMs = 1;

// WM_GETTEXT crosses processes; GetWindowText does not read another process's controls.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
int ControlId(HWND window);

// A top-level window's caption, read without a message: a window whose thread is busy (a tool in
// the middle of a send) cannot hold the reader up.
std::wstring CaptionOf(HWND window);

// A visible dialog-class top-level window owned by `owner`, or the first one captioned
// `caption` that answers messages when there is no owner (of two tools, the one that is not busy
// sending); nullptr when none shows within `waitMs`.
HWND WaitTop(const wchar_t* caption, HWND owner, DWORD waitMs, DWORD pollMs = kPollMs);
// A visible dialog-class top-level window of the process that `window` belongs to, other than
// `window` itself, whoever owns it; nullptr when none shows within `waitMs`.
HWND WaitOtherTopOfProcess(HWND window, DWORD waitMs);
HWND WaitDialog(const wchar_t* caption);
// Waits until `window` is gone; false when it stays beyond the default wait.
bool WaitGone(HWND window);

// Presses a dialog button by the command its parent would get from a click.
void PostCommand(HWND dialog, int id);

}  // namespace driver
