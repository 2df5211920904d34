// Message boxes: the outcome's box owned by the dialog, and any program's window showing a text.
#include "commands.h"
#include "finding.h"
#include "output.h"
#include "screen.h"

namespace driver {
namespace {

// The control ids of a message box's text and icon.
constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageIconId = 0x0440;

struct FindText {
  std::wstring text;
  HWND found;
  std::wstring seen;
};

BOOL CALLBACK FindTextInChild(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindText*>(param);
  const std::wstring text = TextOf(window);
  if (text.find(find->text) == std::wstring::npos) return TRUE;
  find->seen = text;
  return FALSE;
}

BOOL CALLBACK FindTextInTop(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindText*>(param);
  if (!::IsWindowVisible(window)) return TRUE;
  ::EnumChildWindows(window, FindTextInChild, param);
  if (find->seen.empty()) return TRUE;
  find->found = window;
  return FALSE;
}

// The box's push buttons by the commands they give, in id order: "OK" for an OK box alone.
std::wstring ButtonsOf(HWND box) {
  static const struct {
    int id;
    const wchar_t* name;
  } kButtons[] = {{IDOK, L"OK"},       {IDCANCEL, L"Cancel"},     {IDABORT, L"Abort"},
                  {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"},     {IDYES, L"Yes"},
                  {IDNO, L"No"},       {IDTRYAGAIN, L"TryAgain"}, {IDCONTINUE, L"Continue"}};
  std::wstring names;
  for (const auto& button : kButtons) {
    const HWND control = ::GetDlgItem(box, button.id);
    if (control == nullptr || !::IsWindowVisible(control)) continue;
    names += (names.empty() ? L"" : L" ") + std::wstring(button.name);
  }
  return names;
}

}  // namespace

int MessageBoxCommand(const Args& args) {
  // A tool that is sending answers only once its send is over: the wait for its dialog is part
  // of the wait for its box.
  const Deadline deadline(args.size() > 1 ? Ms(args[1]) : kDefaultWaitMs);
  HWND dialog = WaitTop(args[0].c_str(), nullptr, deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  // Any box of the tool, whoever owns it: the owner is what is checked.
  HWND box = WaitOtherTopOfProcess(dialog, deadline);
  if (box == nullptr) {
    return GaveUp(deadline, L"no message box",
                  L"another visible #32770 window of the process of " + Described(dialog));
  }
  // Its icon is compared once it is drawn: a box just shown may not have painted it yet.
  const HWND icon = ::GetDlgItem(box, kMessageIconId);
  std::wstring iconName = IconName(icon);
  while (iconName == L"unknown" && !deadline.Passed()) {
    deadline.Sleep(kPollMs);
    iconName = IconName(icon);
  }
  const HWND owner = ::GetWindow(box, GW_OWNER);
  Line(L"box.caption=" + TextOf(box));
  Line(L"box.text=" + Escaped(TextOf(::GetDlgItem(box, kMessageTextId))));
  Line(L"box.icon=" + iconName);
  Line(L"box.owner=" + std::wstring(owner == dialog    ? L"dialog"
                                    : owner == nullptr ? L"none"
                                                       : L"other"));
  Line(L"box.buttons=" + ButtonsOf(box));
  Line(L"box.dialog_enabled=" + Number(::IsWindowEnabled(dialog) ? 1 : 0));
  Flush();
  PostCommand(box, IDOK);
  if (!WaitGone(box, deadline)) {
    return GaveUp(deadline, L"box stays open", L"it to close after OK", Described(box));
  }
  return 0;
}

// MS is the time a box is watched for, not a limit: the wait for the dialog has its own.
int NoMessageBox(const Args& args) {
  const Deadline deadline(kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  HWND box = WaitOtherTopOfProcess(dialog, Deadline(Ms(args[1])));
  if (box != nullptr) return Fail(L"message box: " + TextOf(::GetDlgItem(box, kMessageTextId)));
  return 0;
}

// Waits for a window of any program that shows TEXT, prints it and answers it with No/Cancel.
int WindowWithText(const Args& args) {
  const Deadline deadline(Ms(args[1]));
  FindText find{args[0], nullptr, L""};
  for (;;) {
    ::EnumWindows(FindTextInTop, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) break;
    if (deadline.Passed()) {
      return GaveUp(deadline, L"no window shows it",
                    L"a visible window with a control showing \"" + Escaped(args[0]) + L"\"");
    }
    deadline.Sleep(kPollMs);
  }
  Line(L"window.caption=" + TextOf(find.found));
  Line(L"window.text=" + Escaped(find.seen));
  Flush();
  const int answer = ::GetDlgItem(find.found, IDNO) != nullptr ? IDNO : IDCANCEL;
  ::PostMessageW(find.found, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
  return 0;
}

}  // namespace driver
