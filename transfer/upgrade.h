// The Upgrade command's logic: validate the path, resolve the printer, open it and the firmware
// file, stream the file in 64 KiB chunks and report the outcome.
#pragma once

#include "platform/platform.h"
#include "transfer/outcome.h"

namespace transfer {

// Where the command's one outcome of each run goes (a message box in the Windows program).
class MessageSink {
 public:
  MessageSink() = default;
  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;
  virtual ~MessageSink() = default;
  // Told once per run: on failure while everything is still held, on success once it is all
  // released. Never kFileError: that one propagates as the exception.
  virtual void Tell(Outcome outcome) = 0;
  // How much of the image the printer has taken: before the first chunk and after each one.
  virtual void Progress(ULONGLONG /*sent*/, ULONGLONG /*total*/) {}
  // Asked before each chunk; true ends the send there, as kStopped.
  virtual bool StopRequested() { return false; }
};

// Runs one upgrade with the path box's whole text. A failure to take the file's length or to read
// it, and a file whose reads do not give its length, propagate as a CFileException, after every
// resource was released.
void Upgrade(platform::Platform& os, const wchar_t* firmwarePath, MessageSink& messages);

// The same from the path lookup on, for a printer whose port name the caller chose among those
// with the wanted identifiers (`firmwarePath` not empty). Several may run at once, each on its
// own thread with a platform object of its own.
void UpgradePort(platform::Platform& os, const wchar_t* firmwarePath, const wchar_t* portName,
                 MessageSink& messages);

}  // namespace transfer
