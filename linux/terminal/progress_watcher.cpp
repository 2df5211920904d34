/*
 * Bridges the runner's Watcher calls to the terminal. Progress updates a line only when
 * TerminalProgress gave one, and SetProgressShown records whether that line is drawn. Finish
 * clears the record even when there is no line.
 */
#include "linux/terminal/progress_watcher.h"

#include "linux/terminal/stop_signals.h"
#include "linux/terminal/terminal_sensing.h"

namespace terminal {

ProgressWatcher::ProgressWatcher(Console& console) : m_progress(TerminalProgress(console)) {}

void ProgressWatcher::Progress(std::uint64_t sent, std::uint64_t total) {
  if (!m_progress) return;
  m_progress->Update(sent, total);
  SetProgressShown(m_progress->Drawn());
}

bool ProgressWatcher::StopRequested() { return terminal::StopRequested(); }

void ProgressWatcher::Finish() {
  if (m_progress) m_progress->Finish();
  SetProgressShown(false);
}

}  // namespace terminal
