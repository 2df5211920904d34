// Ctrl-C and SIGTERM during a send: the first asks the send to stop after the chunk in flight
// and says so at once; a second ends the program at once, whatever the printer is doing.
#pragma once

namespace terminal {

// Blocks SIGINT and SIGTERM in this thread and the threads it makes from now on, and waits for
// them on a thread of its own. Called before the send's threads are made.
void CatchStopSignals();

// True once the first signal came.
bool StopRequested();

// A descriptor that is readable from the first signal on, for a wait to poll (never to read); the
// program's for its lifetime. -1 before CatchStopSignals.
int StopFd();

// Whether a progress line is on the terminal, so that the notice starts on a line of its own.
void SetProgressShown(bool shown);

}  // namespace terminal
