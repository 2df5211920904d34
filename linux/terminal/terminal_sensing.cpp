/*
 * Builds the progress line for standard error only when that is a terminal, giving it a writer
 * through the console, a width query that answers 0 when the size ioctl fails, and whether TERM
 * permits clearing (not when unset, empty or "dumb").
 */
#include "linux/terminal/terminal_sensing.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace terminal {
namespace {

std::size_t TerminalWidth() {
  winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool TerminalClears() {
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

std::unique_ptr<cli::ProgressLine> TerminalProgress(Console& console) {
  if (isatty(STDERR_FILENO) != 1) return nullptr;
  return std::make_unique<cli::ProgressLine>(
      [&console](const std::string& text) { console.Err(text); }, TerminalWidth, TerminalClears());
}

}  // namespace terminal
