#include "linux/terminal/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "linux/language/language.h"
#include "cli/options.h"
#include "linux/terminal/console.h"
#include "linux/terminal/system_facts.h"

namespace terminal {
namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> progressShown{false};
std::atomic<int> stopFd{-1};

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// The first signal asks the send to stop and says so at once; the second ends the program by
// its default action, whatever the printer is doing.
void AwaitStopSignals(sigset_t signals, const std::string& notice) {
  int signal = 0;
  if (sigwait(&signals, &signal) != 0) return;
  stopRequested = true;
  eventfd_write(stopFd, 1);
  if (progressShown) WriteAll(STDERR_FILENO, "\n", 1);
  WriteAll(STDERR_FILENO, notice.data(), notice.size());
  if (sigwait(&signals, &signal) != 0) return;
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signal);
}

}  // namespace

void CatchStopSignals() {
  // Blocked in every thread but the one that waits for them: a signal that interrupted a write
  // to the printer's driver would leave the transfer in flight uncounted (usblp completes it
  // after the write gave a short count), and a write that went on from that count would send
  // those bytes twice. Threads made later inherit the mask.
  // Their default action first: a program started in the background inherits them ignored,
  // and an ignored signal need not reach sigwait.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGINT, &fallback, nullptr);
  sigaction(SIGTERM, &fallback, nullptr);
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Worded now: the notice is written the moment the signal comes.
  const std::string notice =
      std::string(kProgram) + ": " +
      cli::Tr("收到停止请求：发完当前的一块后停止发送；再按一次 Ctrl-C 立即退出。") + "\n";
  std::thread(AwaitStopSignals, signals, notice).detach();
}

bool StopRequested() { return stopRequested; }

int StopFd() { return stopFd; }

void SetProgressShown(bool shown) { progressShown = shown; }

}  // namespace terminal
