// The Upgrade command off the GUI thread: the dialog polls how far it is and is told when it ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "linux/runner.h"

namespace desktop {

class UpgradeRun {
 public:
  // Starts the command with the path box's whole text (UTF-8); `ended` is called on the worker
  // thread as its last act.
  UpgradeRun(std::string path, bool verbose, std::function<void()> ended);
  ~UpgradeRun();  // waits for the worker
  UpgradeRun(const UpgradeRun&) = delete;
  UpgradeRun& operator=(const UpgradeRun&) = delete;

  unsigned long long Sent() const { return m_sent.load(); }
  unsigned long long Total() const { return m_total.load(); }
  // How the command ended; waits for the worker first.
  const runner::Report& Result();

 private:
  void Work(const std::string& path, bool verbose, const std::function<void()>& ended);

  std::atomic<unsigned long long> m_sent{0};
  std::atomic<unsigned long long> m_total{0};
  runner::Report m_report;  // the worker's until it has ended
  std::thread m_worker;
};

}  // namespace desktop
