/*
 * Wraps transfer::Upgrade and UpgradePort so that every run returns a Report. Sink writes the
 * outcome, its translated message and the latest progress into that report, and passes progress
 * and stop queries on to the Watcher. RunUpgrade picks the real platform or the DryRun forwarder,
 * and turns file exceptions and allocation failure into outcomes instead of letting them escape.
 */
#include "linux/runner/runner.h"

#include <new>

#include "framework/file.h"
#include "linux/language/language.h"
#include "platform/forwarding_platform.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"
#include "transfer/upgrade.h"

namespace runner {
namespace {

using platform::linux_os::Utf8FromWide;
using platform::linux_os::WideFromUtf8;

// The file error's own pieces in the language spoken.
std::wstring Worded(const wchar_t* piece) {
  // Converts the wide piece to UTF-8 for the catalogue lookup, then converts the translation back
  // to wide text.
  return WideFromUtf8(language::Tr(Utf8FromWide(piece).c_str()));
}

class Sink final : public transfer::MessageSink {
 public:
  Sink(Watcher& watcher, Report& report) : m_watcher(watcher), m_report(report) {}

  void Tell(transfer::Outcome outcome) override {
    m_report.outcome = outcome;
    // The outcome's wide message text is converted to UTF-8 and then translated.
    m_report.message = language::Tr(Utf8FromWide(transfer::MessageOf(outcome)).c_str());
  }
  void Progress(ULONGLONG sent, ULONGLONG total) override {
    m_report.sent = sent;
    m_report.total = total;
    m_watcher.Progress(sent, total);
  }
  bool StopRequested() override { return m_watcher.StopRequested(); }

 private:
  Watcher& m_watcher;
  Report& m_report;
};

// The platform of a dry run: the printer's writes are taken whole and go nowhere.
class DryRun final : public platform::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  // Claiming every byte as written lets the transfer go on reading the whole file.
  BOOL WriteFile(HANDLE /*file*/, const void* /*buffer*/, DWORD toWrite, DWORD* written,
                 OVERLAPPED* /*overlapped*/) override {
    if (written != nullptr) *written = toWrite;
    return TRUE;
  }
  BOOL DrainDevice(HANDLE /*device*/) override { return TRUE; }
};

}  // namespace

Report RunUpgrade(platform::linux_os::LinuxPlatform& os, const std::string& path, Watcher& watcher,
                  const std::wstring& port, Mode mode) {
  Report report;
  Sink sink(watcher, report);
  try {
    const platform::linux_os::PrinterSnapshot snapshot(os.Printers());
    const std::wstring firmwarePath = platform::linux_os::WideFromUtf8(path);
    DryRun dryRun(os);
    // DryRun is built on every run but used only in kDryRun mode; apart from writes and draining,
    // it forwards to os.
    platform::Platform& seam =
        mode == Mode::kDryRun ? static_cast<platform::Platform&>(dryRun) : os;
    // If either the port or the path is empty, the run falls back to Upgrade, which looks up the
    // printer itself.
    if (port.empty() || firmwarePath.empty()) {
      transfer::Upgrade(seam, firmwarePath.c_str(), sink);
    } else {
      transfer::UpgradePort(seam, firmwarePath.c_str(), port.c_str(), sink);
    }
    // Open failures also carry the failing name and error from the platform's last open attempt.
    if (report.outcome == transfer::Outcome::kDeviceNotOpened ||
        report.outcome == transfer::Outcome::kFileNotOpened) {
      report.openError = os.LastOpenFailure().error;
      report.openedName = os.LastOpenFailure().name;
    }
  } catch (const framework::CFileException& error) {
    // The exception's own text, worded in the user's language, replaces the generic message of the
    // outcome.
    report.outcome = transfer::Outcome::kFileError;
    report.message = Utf8FromWide(error.ErrorText(nullptr, Worded).c_str());
  } catch (const std::bad_alloc&) {
    // Goes through the sink so that the outcome's standard message is filled in.
    sink.Tell(transfer::Outcome::kNoMemory);
  }
  return report;
}

}  // namespace runner
