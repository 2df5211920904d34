// One upgrade over the Windows platform: runs the Upgrade command and turns its result into the
// report that the shared interface tells, so that every run ends in one.
#pragma once

#include <cstdint>
#include <string>

#include "cli/report.h"
#include "platform/platform.h"

namespace wincli {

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

// A dry run resolves all that a send does, in its order (the printer's lock and device, the file
// opened and read chunk by chunk to its end, its length, the buffer), but takes each write as
// written without it reaching the printer.
enum class Mode { kSend, kDryRun };

// Runs the Upgrade command over `os` with `path` (UTF-8, as given): to the printer that the command
// finds itself, or, with `port`, to the printer of that port name, which the caller chose among
// those of the wanted identifiers. Several may run at once, each on a thread of its own.
cli::Report RunUpgrade(platform::Platform& os, const std::string& path, Watcher& watcher,
                       const std::wstring& port = std::wstring(), Mode mode = Mode::kSend);

}  // namespace wincli
