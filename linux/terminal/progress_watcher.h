// How one send is followed on the terminal: its progress line, and Ctrl-C as a request to stop.
#pragma once

#include <cstdint>
#include <memory>

#include "linux/runner/runner.h"
#include "linux/terminal/console.h"
#include "cli/progress_line.h"

namespace terminal {

class ProgressWatcher final : public runner::Watcher {
 public:
  explicit ProgressWatcher(Console& console);

  void Progress(std::uint64_t sent, std::uint64_t total) override;
  bool StopRequested() override;

  // Ends the progress line, if one was drawn.
  void Finish();

 private:
  std::unique_ptr<cli::ProgressLine> m_progress;
};

}  // namespace terminal
