/*
 * Runs RunUpgrade on a worker thread that the constructor starts while initialising its members. A
 * Follower copies each progress report into atomics that the front end polls through Sent and
 * Total. The worker stores its report, then sets m_done, then calls ended. Result and the
 * destructor both join the thread before the report is read or the object goes away. m_worker is
 * declared last, so the atomics and m_report are constructed before the thread can touch them.
 */
#include "linux/runner/background_send.h"

#include <utility>

namespace runner {

class BackgroundSend::Follower final : public Watcher {
 public:
  Follower(BackgroundSend& send, std::function<bool()> stopRequested)
      : m_send(send), m_stopRequested(std::move(stopRequested)) {}

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    m_send.m_total.store(total);
    m_send.m_sent.store(sent);
  }
  // An empty function means the send is never stopped.
  bool StopRequested() override { return m_stopRequested && m_stopRequested(); }

 private:
  BackgroundSend& m_send;
  std::function<bool()> m_stopRequested;
};

BackgroundSend::BackgroundSend(platform::linux_os::LinuxPlatform& os, std::string path,
                               std::wstring port, std::function<bool()> stopRequested,
                               std::function<void()> ended, Mode mode)
    : m_worker([this, &os, path = std::move(path), port = std::move(port),
                stopRequested = std::move(stopRequested), ended = std::move(ended),
                mode]() mutable {
        Follower follower(*this, std::move(stopRequested));
        m_report = RunUpgrade(os, path, follower, port, mode);
        // Done turns true only once the report is stored, but readers still go through Result,
        // which joins first.
        m_done.store(true);
        if (ended) ended();
      }) {}

BackgroundSend::~BackgroundSend() {
  if (m_worker.joinable()) m_worker.join();
}

const cli::Report& BackgroundSend::Result() {
  if (m_worker.joinable()) m_worker.join();
  return m_report;
}

}  // namespace runner
