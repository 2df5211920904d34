// The Upgrade command off the GUI thread: the dialog polls how far it is and is told when it ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

class UpgradeRun {
 public:
  // Starts the command with the path box's whole text; `ended` is called on the worker thread
  // as its last act.
  UpgradeRun(std::wstring path, bool verbose, std::function<void()> ended);
  ~UpgradeRun();  // waits for the worker
  UpgradeRun(const UpgradeRun&) = delete;
  UpgradeRun& operator=(const UpgradeRun&) = delete;

  unsigned long long Sent() const { return sent_.load(); }
  unsigned long long Total() const { return total_.load(); }
  // The command's messages (UTF-8); waits for the worker first.
  const std::vector<std::string>& Messages();

 private:
  void Work(const std::wstring& path, bool verbose, const std::function<void()>& ended);

  std::atomic<unsigned long long> sent_{0};
  std::atomic<unsigned long long> total_{0};
  std::vector<std::string> messages_;  // the worker's until it has ended
  std::thread worker_;
};

}  // namespace desktop
