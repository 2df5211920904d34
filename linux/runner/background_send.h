// One upgrade on a thread of its own, for both Linux programs: the front end reads how far it is
// while it runs and takes its report once it has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "linux/runner/runner.h"

namespace runner {

class BackgroundSend {
 public:
  // Starts RunUpgrade over `os`, which the worker has to itself until it has ended, with `path`,
  // `port` and `mode` as it takes them. `stopRequested` is asked before each chunk (none: never
  // stops); `ended` is called on the worker as its last act (may be empty).
  BackgroundSend(platform::linux_os::LinuxPlatform& os, std::string path, std::wstring port,
                 std::function<bool()> stopRequested, std::function<void()> ended = {},
                 Mode mode = Mode::kSend);
  ~BackgroundSend();  // waits for the worker
  BackgroundSend(const BackgroundSend&) = delete;
  BackgroundSend& operator=(const BackgroundSend&) = delete;

  std::uint64_t Sent() const { return m_sent.load(); }
  std::uint64_t Total() const { return m_total.load(); }
  bool Done() const { return m_done.load(); }
  // How the command ended; waits for the worker first.
  const cli::Report& Result();

 private:
  class Follower;

  std::atomic<std::uint64_t> m_sent{0};
  std::atomic<std::uint64_t> m_total{0};
  std::atomic<bool> m_done{false};
  cli::Report m_report;  // the worker's until it has ended
  std::thread m_worker;
};

}  // namespace runner
