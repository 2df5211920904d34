// One upgrade over the Linux platform, for both Linux programs: builds the platform, runs the
// Upgrade command and turns what it raises into outcomes, so that every run ends in a report.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/outcome.h"

namespace runner {

// What a front end follows of a send while it runs (on the thread that runs it).
class Watcher {
 public:
  Watcher() = default;
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  virtual ~Watcher() = default;
  // Before the first chunk and after each one.
  virtual void Progress(std::uint64_t /*sent*/, std::uint64_t /*total*/) {}
  // Asked before each chunk; true stops the send there.
  virtual bool StopRequested() { return false; }
};

struct Report {
  transfer::Outcome outcome = transfer::Outcome::kNoFile;
  std::string message;  // UTF-8: the outcome's message, or the file error's own text
  // For kDeviceNotOpened and kFileNotOpened: the errno of the open that failed and the name it
  // was given (0 and empty when the open was refused before the system was asked).
  int openError = 0;
  std::string openedName;
  // How far the send came.
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
};

// Runs the Upgrade command with `path` (UTF-8, as given): to the printer that the command finds
// itself, or, with `port`, to the printer of that port name, which the caller chose among those
// of the wanted identifiers. With `verbose` the printer's node is named on stderr. Several may
// run at once on threads of their own, once the printers were found.
Report RunUpgrade(const std::string& path, bool verbose, Watcher& watcher,
                  const std::wstring& port = std::wstring());

}  // namespace runner
