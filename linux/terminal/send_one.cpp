#include "linux/terminal/send_one.h"

#include "linux/terminal/exit_status.h"
#include "linux/terminal/progress_watcher.h"
#include "linux/terminal/report_wording.h"
#include "transfer/outcome.h"

namespace terminal {

int SendOne(Console& console, const Arguments& arguments, const std::wstring& port,
            const std::vector<Printer>& printers) {
  ProgressWatcher watcher(console);
  const runner::Report report =
      runner::RunUpgrade(arguments.file, arguments.verbose, watcher, port);
  watcher.Finish();
  TellReport(console, report, "");
  if (report.outcome == transfer::Outcome::kNoDevice) TellUnheld(console, printers);
  return StatusOf(report.outcome);
}

}  // namespace terminal
