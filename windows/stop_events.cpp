#include "windows/stop_events.h"

#include <atomic>
#include <utility>

namespace wincli {
namespace {

// The system ends a process 5 s after its console was closed; the result is told within that.
constexpr DWORD kCloseGraceMs = 4500;

std::atomic<bool> stopRequested{false};
std::atomic<bool> progressShown{false};
std::atomic<LONG> events{0};
HANDLE stopEvent = nullptr;
HANDLE doneEvent = nullptr;
Console* noticeConsole = nullptr;
std::string* noticeText = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT &&
      type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  // A second event: the system's own handler ends the process at once.
  if (++events > 1) return FALSE;
  stopRequested = true;
  ::SetEvent(stopEvent);
  if (progressShown) noticeConsole->Err("\n");
  noticeConsole->Err(*noticeText);
  // After a close the process ends as this returns: the send's end is waited for first.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
    ::WaitForSingleObject(doneEvent, kCloseGraceMs);
  }
  return TRUE;
}

}  // namespace

void CatchStopEvents(Console& console, std::string notice) {
  // The program's for its lifetime: the handler may run on its thread until the process ends.
  static std::string worded;
  worded = std::move(notice);
  noticeText = &worded;
  noticeConsole = &console;
  stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  doneEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A program started with Ctrl-C ignored (start /b, some services) takes it again.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

bool StopRequested() { return stopRequested; }

HANDLE StopEvent() { return stopEvent; }

void SetProgressShown(bool shown) { progressShown = shown; }

void ProgramDone() {
  if (doneEvent != nullptr) ::SetEvent(doneEvent);
}

}  // namespace wincli
