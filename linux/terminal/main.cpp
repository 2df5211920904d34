// tavi_marlo FILE: the Upgrade command from a terminal, over the kernel's USB printer driver.
// Without a file, on a desktop, it hands over to the dialog program.
#include <string>

#include "linux/language/language.h"
#include "cli/options.h"
#include "linux/terminal/console.h"
#include "linux/terminal/desktop_handover.h"
#include "cli/exit_status.h"
#include "linux/terminal/printer_list.h"
#include "linux/terminal/send.h"
#include "linux/terminal/stop_signals.h"
#include "platform/linux/linux_platform.h"
#include "linux/terminal/system_facts.h"

namespace {

using terminal::Console;
using terminal::kProgram;

}  // namespace

int main(int argc, char** argv) {
  language::SpeakUsersLanguage(language::CatalogueFolder());
  Console console;
  const cli::Arguments arguments = cli::ParseArguments(argc, argv);
  const platform::linux_os::Roots roots;
  platform::linux_os::LinuxPlatform os(roots);
  const auto told = [](bool written) { return written ? cli::kSent : cli::kInternalError; };
  switch (arguments.action) {
    case cli::Arguments::Action::kUsageError:
      console.ErrLine(std::string(kProgram) + ": " +
                      cli::ProblemText(terminal::kSystem, arguments));
      console.Err(cli::UsageText(terminal::kSystem));
      return cli::kUsage;
    case cli::Arguments::Action::kHelp:
      return told(console.Out(cli::UsageText(terminal::kSystem)));
    case cli::Arguments::Action::kVersion:
      return told(console.OutLine(std::string(kProgram) + " " + TAVI_VERSION));
    case cli::Arguments::Action::kList: {
      const auto printers = terminal::FindPrinters(os, roots);
      return told(console.Out(arguments.json ? terminal::ListJson(printers)
                                             : terminal::ListText(printers)));
    }
    case cli::Arguments::Action::kUpgrade:
      break;
  }
  if (arguments.fileGiven) {
    terminal::CatchStopSignals();
    return terminal::Send(console, os, roots, arguments);
  }
  // Without a file the user meets the dialog, where there is a desktop to show it on.
  if (terminal::OnDesktop()) return terminal::OpenDialog(console, arguments.verbose);
  console.ErrLine(std::string(kProgram) + ": " +
                  cli::Tr("没有给出固件文件，也没有可显示对话框的桌面"));
  console.Err(cli::UsageText(terminal::kSystem));
  return cli::kUsage;
}
