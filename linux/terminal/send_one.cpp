/*
 * Runs one send through runner::RunUpgrade while a ProgressWatcher draws its progress, closes that
 * progress line, then derives the ending from the arguments, printer and report, tells the report,
 * writes the JSON result with --json, and returns the exit status of that ending.
 */
#include "linux/terminal/send_one.h"

#include "cli/exit_status.h"
#include "linux/terminal/progress_watcher.h"
#include "linux/terminal/printer_wording.h"
#include "cli/result_json.h"

namespace terminal {

int SendOne(Console& console, platform::linux_os::LinuxPlatform& os,
            const cli::Arguments& arguments, const Printer* printer) {
  ProgressWatcher watcher(console);
  cli::Report report =
      runner::RunUpgrade(os, arguments.file, watcher, printer == nullptr ? L"" : printer->port,
                         arguments.dryRun ? runner::Mode::kDryRun : runner::Mode::kSend);
  watcher.Finish();
  const cli::Ending ending = Concluded(arguments, printer, report);
  TellReport(console, report, "");
  if (arguments.json) WriteResult(console, printer, ending, report);
  return cli::StatusOf(ending);
}

}  // namespace terminal
