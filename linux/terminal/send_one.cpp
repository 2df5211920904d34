#include "linux/terminal/send_one.h"

#include "linux/terminal/exit_status.h"
#include "linux/terminal/progress_watcher.h"
#include "linux/terminal/report_wording.h"
#include "linux/terminal/result_json.h"

namespace terminal {

int SendOne(Console& console, platform::linux_os::LinuxPlatform& os, const Arguments& arguments,
            const Printer* printer) {
  ProgressWatcher watcher(console);
  runner::Report report =
      runner::RunUpgrade(os, arguments.file, watcher, printer == nullptr ? L"" : printer->port,
                         arguments.dryRun ? runner::Mode::kDryRun : runner::Mode::kSend);
  watcher.Finish();
  const Ending ending = Concluded(arguments, printer, report);
  TellReport(console, report, "");
  if (arguments.json) WriteResult(console, printer, ending, report);
  return StatusOf(ending);
}

}  // namespace terminal
