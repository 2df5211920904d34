// The terminal program's standard output and error. Each text is written whole with write(2);
// SIGPIPE is ignored, so a closed pipe or a full disk is a failed write that the program goes
// on from, never its end.
#pragma once

#include <string>

#include "cli/output.h"

namespace terminal {

class Console final : public cli::Output {
 public:
  // Ignores SIGPIPE for this process (a program it starts gets the default back).
  Console();

  // False when standard output did not take all of it; the first such failure is said on
  // standard error, where that can still be written.
  bool Out(const std::string& text) override;
  bool Err(const std::string& text) override;

  // True once a write to standard output has failed.
  bool OutFailed() const { return m_outFailed; }

 private:
  bool m_outFailed = false;
};

// Writes all of `text` to `fd`, going on after interruptions and partial writes; false (errno
// set) when the descriptor refuses it.
bool WriteAll(int fd, const char* text, std::size_t length);

}  // namespace terminal
