#include "linux/desktop_upgrade.h"

#include <cstdio>
#include <new>
#include <utility>

#include "framework/file.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "transfer/messages.h"
#include "transfer/upgrade.h"

namespace desktop {
namespace {

using platform::linux_os::Utf8FromWide;

class Sink final : public transfer::MessageSink {
 public:
  Sink(std::vector<std::string>& messages, std::atomic<unsigned long long>& sent,
       std::atomic<unsigned long long>& total)
      : messages_(messages), sent_(sent), total_(total) {}

  void Show(const wchar_t* text) override { messages_.push_back(Utf8FromWide(text)); }
  void Progress(ULONGLONG sent, ULONGLONG total) override {
    total_.store(total);
    sent_.store(sent);
  }

 private:
  std::vector<std::string>& messages_;
  std::atomic<unsigned long long>& sent_;
  std::atomic<unsigned long long>& total_;
};

}  // namespace

UpgradeRun::UpgradeRun(std::wstring path, bool verbose, std::function<void()> ended)
    : worker_([this, path = std::move(path), verbose, ended = std::move(ended)] {
        Work(path, verbose, ended);
      }) {}

UpgradeRun::~UpgradeRun() {
  if (worker_.joinable()) worker_.join();
}

const std::vector<std::string>& UpgradeRun::Messages() {
  if (worker_.joinable()) worker_.join();
  return messages_;
}

void UpgradeRun::Work(const std::wstring& path, bool verbose, const std::function<void()>& ended) {
  Sink sink(messages_, sent_, total_);
  {
    platform::linux_os::LinuxPlatform os(
        platform::linux_os::Roots(), [verbose](const wchar_t* text) {
          if (verbose) {
            std::fprintf(stderr, "%s\n", Utf8FromWide(text).c_str());
          }
        });
    try {
      transfer::Upgrade(os, path.c_str(), sink);
    } catch (const framework::CFileException& error) {
      sink.Show(error.ErrorText(nullptr).c_str());
    } catch (const std::bad_alloc&) {
      sink.Show(transfer::kMsgNoMemory);
    }
  }
  ended();
}

}  // namespace desktop
