/*
 * Runs the Upgrade command on a worker thread started by the constructor. A Watcher copies each
 * progress report into the run's two atomics, which the dialog polls through Sent and Total. The
 * worker stores the report and then calls `ended`. Result and the destructor both join the thread
 * before anyone else touches the report.
 */
#include "linux/desktop_upgrade.h"

#include <utility>

namespace desktop {
namespace {

class Watcher final : public runner::Watcher {
 public:
  Watcher(std::atomic<unsigned long long>& sent, std::atomic<unsigned long long>& total)
      : m_sent(sent), m_total(total) {}

  void Progress(std::uint64_t sent, std::uint64_t total) override {
    m_total.store(total);
    m_sent.store(sent);
  }

 private:
  std::atomic<unsigned long long>& m_sent;
  std::atomic<unsigned long long>& m_total;
};

}  // namespace

UpgradeRun::UpgradeRun(std::string path, bool verbose, std::function<void()> ended)
    : m_worker([this, path = std::move(path), verbose, ended = std::move(ended)] {
        Work(path, verbose, ended);
      }) {}

UpgradeRun::~UpgradeRun() {
  if (m_worker.joinable()) m_worker.join();
}

const runner::Report& UpgradeRun::Result() {
  if (m_worker.joinable()) m_worker.join();
  return m_report;
}

void UpgradeRun::Work(const std::string& path, bool verbose, const std::function<void()>& ended) {
  Watcher watcher(m_sent, m_total);
  m_report = runner::RunUpgrade(path, verbose, watcher);
  ended();
}

}  // namespace desktop
