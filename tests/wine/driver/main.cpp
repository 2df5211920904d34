// The test driver: finds the tool's windows from another process and works them as a person
// would (reads controls, types a path, presses buttons, answers message boxes). One command per
// run; results are printed as "key=value" lines in UTF-8, and the exit code is 0 on success.
// The command table below is the usage; a run without a known command prints it.
#include <fcntl.h>
#include <io.h>

#include <cwchar>

#include "commands.h"
#include "output.h"

namespace driver {

DWORD Ms(const std::wstring& text) {
  return static_cast<DWORD>(std::wcstoul(text.c_str(), nullptr, 10));
}
int Int(const std::wstring& text) {
  return static_cast<int>(std::wcstol(text.c_str(), nullptr, 0));
}

namespace {

struct Command {
  const wchar_t* name;
  // The arguments after the name, and the word that must come second when there is one.
  const wchar_t* form;
  std::size_t minArgs;
  std::size_t maxArgs;
  const wchar_t* second;
  int (*run)(const Args&);
  const wchar_t* what;
};

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

const Command kCommands[] = {
    {L"dump", L"CAPTION", 1, 1, nullptr, Dump, L"the dialog and its controls"},
    {L"set-text", L"CAPTION ID TEXT", 3, 3, nullptr, SetText, L"replace a control's text"},
    {L"click", L"CAPTION ID", 2, 2, nullptr, Click, L"press a button (posted: it may open a box)"},
    {L"timed-click", L"CAPTION ID MS", 3, 3, nullptr, TimedClick,
     L"press a button; seconds until a box appears"},
    {L"key", L"CAPTION VK", 2, 2, nullptr, Key, L"type a key into the focused control"},
    {L"close", L"CAPTION", 1, 1, nullptr, Close, L"press the window's close box"},
    {L"msgbox", L"CAPTION [MS]", 1, 2, nullptr, MessageBoxCommand,
     L"wait for a box owned by the dialog, read it, press its OK button"},
    {L"no-msgbox", L"CAPTION MS", 2, 2, nullptr, NoMessageBox, L"fail if a box appears within MS"},
    {L"filedlg", L"CAPTION cancel [MS]", 2, kAny, L"cancel", FileDialog,
     L"read the file dialog, then cancel it"},
    {L"filedlg", L"CAPTION open NAME [MS]", 3, kAny, L"open", FileDialog,
     L"read the file dialog, then type a name and open it"},
    {L"caption-icon", L"CAPTION EXE", 2, 2, nullptr, CaptionIcon,
     L"is EXE's icon 128 in the dialog's caption?"},
    {L"window-with-text", L"TEXT MS", 2, 2, nullptr, WindowWithText,
     L"wait for any program's window showing TEXT, then answer it with No or Cancel"},
    {L"hold", L"PATH MS", 2, 2, nullptr, Hold, L"keep a file open without sharing for MS"},
    {L"writeloop", L"DEVICE FILE [CAPTION]", 2, 3, nullptr, WriteLoop,
     L"copy FILE to DEVICE in 64 KiB writes; seconds (while polling CAPTION as timed-click does)"},
};

bool Fits(const Command& command, const std::wstring& name, const Args& args) {
  if (name != command.name || args.size() < command.minArgs || args.size() > command.maxArgs) {
    return false;
  }
  return command.second == nullptr || args[1] == command.second;
}

int Usage() {
  for (const Command& command : kCommands) {
    Line(std::wstring(L"usage=tavi_driver ") + command.name + L" " + command.form + L"    " +
         command.what);
  }
  return Fail(L"usage");
}

}  // namespace
}  // namespace driver

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  int rc = 0;
  if (argc < 2) {
    rc = driver::Usage();
  } else {
    const std::wstring name = argv[1];
    const driver::Args args(argv + 2, argv + argc);
    const driver::Command* found = nullptr;
    for (const auto& command : driver::kCommands) {
      if (driver::Fits(command, name, args)) {
        found = &command;
        break;
      }
    }
    rc = found != nullptr ? found->run(args) : driver::Usage();
  }
  driver::Flush();
  return rc;
}
