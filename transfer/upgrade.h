// The Upgrade command's logic: validate the path, resolve the printer, open it and the firmware
// file, stream the file in 64 KiB chunks and report the outcome.
#pragma once

#include "platform/platform.h"
#include "platform/read_only_file.h"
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
  // released. Never kFileError: its words are the file error's own, which the front end makes
  // from the result once everything is released.
  virtual void Tell(Outcome outcome) = 0;
  // How much of the image the printer has taken: before the first chunk and after each one.
  virtual void Progress(ULONGLONG /*sent*/, ULONGLONG /*total*/) {}
  // Asked before each chunk; true ends the send there, as kStopped.
  virtual bool StopRequested() { return false; }
};

// How one run ended, and why.
struct Result {
  Outcome outcome = Outcome::kNoFile;
  // For kDeviceNotOpened and kFileNotOpened, the open that failed, `name` the name it was given;
  // for kFileError, the length or read that failed, `name` the file's full path. Codes of 0 when
  // the system was not asked (another instance holds the printer, the file is no file of a file
  // system, the name was refused as it was).
  platform::FileFailure failure;
  // kFileError with a cause of the program's own: the reads did not give the file's length, or
  // more than it.
  bool notAsMeasured = false;
  // How much of the image the printer took, of how much.
  ULONGLONG sent = 0;
  ULONGLONG total = 0;
};

// Runs one upgrade with the path box's whole text. Every resource is released before it returns.
Result Upgrade(platform::Platform& os, const wchar_t* firmwarePath, MessageSink& messages);

// The same from the path lookup on, for a printer whose port name the caller chose among those
// with the wanted identifiers (`firmwarePath` not empty). Several may run at once, each on its
// own thread with a platform object of its own.
Result UpgradePort(platform::Platform& os, const wchar_t* firmwarePath, const wchar_t* portName,
                   MessageSink& messages);

}  // namespace transfer
