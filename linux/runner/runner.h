// One upgrade over the Linux platform, for both Linux programs: runs the Upgrade command over the
// platform its program built, and turns what it raises into outcomes, so that every run ends in a
// report.
#pragma once

#include <cstdint>
#include <string>

#include "cli/report.h"
#include "platform/linux/linux_platform.h"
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

// What a run does with the printer. A dry run resolves all that a send does, in its order (the
// printer's lock and node, the file opened and read chunk by chunk to its end, its length, the
// buffer), but takes each write as written without it reaching the printer, so that it ends as
// the send would up to its first write, and with the file's errors beyond.
enum class Mode { kSend, kDryRun };

// Runs the Upgrade command over `os` with `path` (UTF-8, as given): to the printer that the command
// finds itself, or, with `port`, to the printer of that port name, which the caller chose among
// those of the wanted identifiers. The send goes over one listing of the printers: the snapshot
// the caller holds on `os`, or one of its own. Several may run at once, each on a thread and over
// a platform object of its own.
cli::Report RunUpgrade(platform::linux_os::LinuxPlatform& os, const std::string& path,
                       Watcher& watcher, const std::wstring& port = std::wstring(),
                       Mode mode = Mode::kSend);

}  // namespace runner
