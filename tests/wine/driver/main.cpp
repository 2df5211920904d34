// The test driver: finds the tool's windows from another process and works them as a person
// would (reads controls, types a path, presses buttons, answers message boxes). One command per
// run; results are printed as "key=value" lines in UTF-8, and the exit code is 0 on success.
// The command table below is the usage; a run without a known command prints it.
//
// A command's waits all fall within one limit: its MS where the command waits for what it
// names, else kDefaultWaitMs. One that gives up prints "error=" with what it waited for, for how
// long, and what it saw instead.
//
// "tavi_driver serve" runs one command per line of standard input instead (UTF-8, the name and
// its arguments separated by tabs), ending each command's output with "exit=CODE": a Wine
// process start costs seconds under software emulation, so a script pays for one.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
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
    {L"dump", L"CAPTION [MS]", 1, 2, nullptr, Dump, L"the dialog and its controls"},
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
  Line(L"usage=tavi_driver serve    the commands above, one a line of input, tab-separated");
  return Fail(L"usage");
}

int Run(const std::wstring& name, const Args& args) {
  for (const Command& command : kCommands) {
    if (Fits(command, name, args)) return command.run(args);
  }
  return Usage();
}

std::wstring Wide(const std::string& utf8) {
  const int chars =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), chars);
  return text;
}

// One line of standard input without its line end; false at the end of input.
bool ReadLine(std::string& line) {
  line.clear();
  char part[4096];
  while (std::fgets(part, sizeof part, stdin) != nullptr) {
    line += part;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
  return !line.empty();
}

int Serve() {
  std::string line;
  while (ReadLine(line)) {
    Args words;
    const std::wstring text = Wide(line);
    std::size_t begin = 0;
    for (std::size_t tab; (tab = text.find(L'\t', begin)) != std::wstring::npos; begin = tab + 1) {
      words.push_back(text.substr(begin, tab - begin));
    }
    words.push_back(text.substr(begin));
    const int rc = Run(words[0], Args(words.begin() + 1, words.end()));
    Line(L"exit=" + Number(rc));
    Flush();
  }
  return 0;
}

}  // namespace
}  // namespace driver

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  int rc = 0;
  if (argc < 2) {
    rc = driver::Usage();
  } else if (argc == 2 && std::wcscmp(argv[1], L"serve") == 0) {
    rc = driver::Serve();
  } else {
    rc = driver::Run(argv[1], driver::Args(argv + 2, argv + argc));
  }
  driver::Flush();
  return rc;
}
