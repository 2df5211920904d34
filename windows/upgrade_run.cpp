/*
 * Runs one upgrade for a front end and turns what it returns into a cli::Report. RunUpgrade wraps
 * the caller's Watcher in a Sink through which the transfer code reports progress and asks about
 * stopping. In dry-run mode it puts a DryRun platform in front of the real one. It picks Upgrade
 * or UpgradePort depending on whether a port was given. ReportOf then copies the outcome and
 * counts and builds the message, plus the failed open's code and name. A std::bad_alloc thrown
 * inside becomes a kNoMemory report.
 */
#include "windows/upgrade_run.h"

#include <new>

#include "cli/text.h"
#include "platform/forwarding_platform.h"
#include "platform/read_only_file.h"
#include "transfer/messages.h"
#include "transfer/upgrade.h"
#include "windows/system_words.h"
#include "windows/wide_text.h"

namespace wincli {
namespace {

// The file error's own pieces in the language spoken.
std::wstring Worded(const wchar_t* piece) { return WideOf(cli::Tr(Utf8Of(piece).c_str())); }

// The outcome's message in the language spoken.
std::string Spoken(transfer::Outcome outcome) {
  // cli::Tr takes a UTF-8 C string, so the wide message is converted before being translated.
  return cli::Tr(Utf8Of(transfer::MessageOf(outcome)).c_str());
}

class Sink final : public transfer::MessageSink {
 public:
  explicit Sink(Watcher& watcher) : m_watcher(watcher) {}

  // Outcomes are ignored here because the result reaches the front end once, through ReportOf.
  void Tell(transfer::Outcome /*outcome*/) override {}
  void Progress(ULONGLONG sent, ULONGLONG total) override { m_watcher.Progress(sent, total); }
  bool StopRequested() override { return m_watcher.StopRequested(); }

 private:
  Watcher& m_watcher;
};

// The platform of a dry run: the printer's writes are taken whole and go nowhere.
class DryRun final : public platform::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  // Every write counts as complete, so the sent total grows chunk by chunk as on a real send;
  // written may be null.
  BOOL WriteFile(HANDLE /*file*/, const void* /*buffer*/, DWORD toWrite, DWORD* written,
                 OVERLAPPED* /*overlapped*/) override {
    if (written != nullptr) *written = toWrite;
    return TRUE;
  }
  BOOL DrainDevice(HANDLE /*device*/) override { return TRUE; }
};

cli::Report ReportOf(const transfer::Result& result) {
  cli::Report report;
  report.outcome = result.outcome;
  report.sent = result.sent;
  report.total = result.total;
  // File errors get a composed text naming the file, the code, the transfer's own cause when the
  // length was not as measured, and the system's description (null when empty). It returns early,
  // so openError stays unset.
  if (result.outcome == transfer::Outcome::kFileError) {
    const wchar_t* ownCause = result.notAsMeasured ? transfer::kCauseNotAsMeasured : nullptr;
    const std::wstring description = SystemDescription(result.failure.error);
    report.message = Utf8Of(
        platform::FileErrorText(result.failure.name.c_str(), result.failure.error, ownCause,
                                description.empty() ? nullptr : description.c_str(), Worded));
    return report;
  }
  report.message = Spoken(result.outcome);
  // Only these two outcomes carry the open's system error and name; Advice reads them for the
  // device case.
  if (result.outcome == transfer::Outcome::kDeviceNotOpened ||
      result.outcome == transfer::Outcome::kFileNotOpened) {
    report.openError = result.failure.systemError;
    report.openedName = Utf8Of(result.failure.name);
  }
  return report;
}

}  // namespace

cli::Report RunUpgrade(platform::Platform& os, const std::string& path, Watcher& watcher,
                       const std::wstring& port, Mode mode) {
  Sink sink(watcher);
  try {
    const std::wstring firmwarePath = WideOf(path);
    // Built on every run but used only in dry-run mode; it lives in this scope, so it outlasts the
    // transfer call made through seam.
    DryRun dryRun(os);
    platform::Platform& seam =
        mode == Mode::kDryRun ? static_cast<platform::Platform&>(dryRun) : os;
    // An empty port, the default, or an empty path goes to Upgrade, which finds the printer
    // itself.
    return ReportOf(port.empty() || firmwarePath.empty()
                        ? transfer::Upgrade(seam, firmwarePath.c_str(), sink)
                        : transfer::UpgradePort(seam, firmwarePath.c_str(), port.c_str(), sink));
  } catch (const std::bad_alloc&) {
    cli::Report report;
    report.outcome = transfer::Outcome::kNoMemory;
    report.message = Spoken(report.outcome);
    return report;
  }
}

}  // namespace wincli
