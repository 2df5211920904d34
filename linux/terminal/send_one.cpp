#include "linux/terminal/send_one.h"

#include "linux/terminal/exit_status.h"
#include "linux/terminal/progress_watcher.h"
#include "linux/terminal/report_wording.h"

namespace terminal {

int SendOne(Console& console, platform::linux_os::LinuxPlatform& os, const Arguments& arguments,
            const std::wstring& port) {
  ProgressWatcher watcher(console);
  const runner::Report report = runner::RunUpgrade(os, arguments.file, watcher, port);
  watcher.Finish();
  TellReport(console, report, "");
  return StatusOf(report.outcome);
}

}  // namespace terminal
