// tavi_marlo-cli FILE: the Upgrade command from a Windows console, with the terminal program's
// interface. The composition root: builds the console, the language, the platform and the
// arguments, and hands them on.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/report_wording.h"
#include "cli/text.h"
#include "platform/win32/win32_platform.h"
#include "windows/console.h"
#include "windows/language.h"
#include "windows/long_paths.h"
#include "windows/printer_list.h"
#include "windows/printer_text.h"
#include "windows/printer_wait.h"
#include "windows/send.h"
#include "windows/station.h"
#include "windows/stop_events.h"
#include "windows/system_words.h"
#include "windows/wide_text.h"

namespace {

using wincli::kSystem;

// The arguments as the parser takes them: UTF-8, and "/?", as Windows users ask for help, as
// --help.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::wstring argument = argv[i];
    arguments.push_back(i > 0 && argument == L"/?" ? "--help" : wincli::Utf8Of(argument));
  }
  return arguments;
}

int Told(bool written) { return written ? cli::kSent : cli::kInternalError; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wincli::SpeakUsersLanguage();
  wincli::Console console;
  const std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : utf8) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  const cli::Arguments arguments =
      cli::ParseArguments(static_cast<int>(utf8.size()), pointers.data());
  wincli::SharedReads sharedReads(platform::Win32Platform());
  wincli::LongPaths os(sharedReads);

  switch (arguments.action) {
    case cli::Arguments::Action::kUsageError:
      cli::TellUsageError(kSystem, console, arguments);
      return cli::kUsage;
    case cli::Arguments::Action::kHelp:
      return Told(console.Out(cli::UsageText(kSystem)));
    case cli::Arguments::Action::kVersion:
      return Told(console.OutLine(std::string(kSystem.program) + " " + TAVI_VERSION));
    case cli::Arguments::Action::kList: {
      const std::vector<wincli::Printer> printers = wincli::InPortOrder(wincli::FindPrinters(os));
      return Told(
          console.Out(arguments.json ? wincli::ListJson(printers) : wincli::ListText(printers)));
    }
    case cli::Arguments::Action::kUpgrade:
      break;
  }
  if (!arguments.fileGiven) {
    console.ErrLine(cli::Tr("没有给出固件文件"));
    console.ErrLine(cli::HelpPointer(kSystem));
    return cli::kUsage;
  }
  wincli::CatchStopEvents(
      console,
      console.Said(cli::Tr("收到停止请求：发完当前的一块后停止发送；再按一次 Ctrl-C 立即退出。")) +
          "\n");
  // The ways that wait for printers come with the arrival watch.
  wincli::Waiting waiting;
  waiting.waitForPrinter = [&] { return wincli::WaitForPrinter(console, os, arguments); };
  waiting.station = [&] { return wincli::Station(console, os, arguments); };
  const int status = wincli::Send(console, os, arguments, waiting);
  wincli::ProgramDone();
  return status;
}
