/*
 * Console sends both streams through WriteAll. Its constructor ignores SIGPIPE, so writing to a
 * closed pipe returns an error instead of ending the process. Out reports only its first failure,
 * on standard error.
 */
#include "linux/terminal/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/language/language.h"
#include "cli/options.h"
#include "linux/terminal/system_facts.h"

namespace terminal {

bool WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, text, length);
    // An interrupted write is simply retried.
    if (wrote < 0 && errno == EINTR) continue;
    // A zero-byte write also counts as failure, so the loop cannot spin forever.
    if (wrote <= 0) return false;
    text += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
  return true;
}

Console::Console() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool Console::Out(const std::string& text) {
  if (WriteAll(STDOUT_FILENO, text.data(), text.size())) return true;
  // errno is saved before ErrLine can change it.
  const int error = errno;
  if (!m_outFailed) {
    ErrLine(std::string(kProgram) + ": " +
            cli::Format(cli::Tr("标准输出无法写入：%s"), std::strerror(error)));
  }
  // Later failures stay silent.
  m_outFailed = true;
  return false;
}

bool Console::Err(const std::string& text) {
  return WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace terminal
