// Ctrl-C, Ctrl-Break and closing the console window: the first asks what runs to stop after the
// chunk in flight and says so at once; a second ends the program at once, whatever the printer
// is doing.
#pragma once

#include <windows.h>

#include <string>

#include "windows/console.h"

namespace wincli {

// Installs the handler; `notice` (a line with its end) is told on standard error at the first
// event. Called once, before any send starts.
void CatchStopEvents(Console& console, std::string notice);

// True once the first event came.
bool StopRequested();

// A manual-reset event, signalled from the first event on, for a wait to wait on beside its own
// handles (never to reset); the program's for its lifetime. Null before CatchStopEvents.
HANDLE StopEvent();

// Whether a progress line is on the console, so that the notice starts on a line of its own.
void SetProgressShown(bool shown);

// Called by main once its last line is written: a closing console window, whose handler the
// system ends the process after, waits for that (a few seconds at most) so that the send's
// result is told.
void ProgramDone();

}  // namespace wincli
