#include "linux/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "linux/console.h"

namespace terminal {
namespace {

constexpr char kNotice[] =
    "tavi_marlo: 收到停止请求：发完当前的一块后停止发送；再按一次 Ctrl-C 立即退出。\n";

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t progressShown = 0;

// Async-signal-safe: a flag, sigaction(2) and write(2). Both signals get their default action
// back, so the second one, of either kind, ends the program even while a write to a printer that
// takes nothing blocks.
extern "C" void OnStopSignal(int /*signal*/) {
  const int saved = errno;
  stopRequested = 1;
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGINT, &fallback, nullptr);
  sigaction(SIGTERM, &fallback, nullptr);
  if (progressShown != 0) WriteAll(STDERR_FILENO, "\n", 1);
  WriteAll(STDERR_FILENO, kNotice, sizeof kNotice - 1);
  errno = saved;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  // Restarted, so that the chunk in flight goes on being written after the notice.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

void SetProgressShown(bool shown) { progressShown = shown ? 1 : 0; }

}  // namespace terminal
