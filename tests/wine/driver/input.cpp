// Working the dialog as a person would: typing into a control, pressing a button or a key,
// closing the window.
#include "commands.h"
#include "finding.h"
#include "output.h"
#include "stopwatch.h"

namespace driver {
namespace {

// The dialog's control `id`, or nullptr after printing why there is none.
HWND FindControl(const std::wstring& caption, const std::wstring& id, const Deadline& deadline,
                 HWND* dialog) {
  *dialog = WaitDialog(caption.c_str(), deadline);
  if (*dialog == nullptr) {
    NoDialog(deadline, caption.c_str());
    return nullptr;
  }
  HWND control = ::GetDlgItem(*dialog, Int(id));
  if (control == nullptr) Fail(L"no control " + id + L" in " + Described(*dialog));
  return control;
}

}  // namespace

int SetText(const Args& args) {
  HWND dialog = nullptr;
  HWND control = FindControl(args[0], args[1], Deadline(kDefaultWaitMs), &dialog);
  if (control == nullptr) return 1;
  ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[2].c_str()));
  return 0;
}

int Click(const Args& args) {
  HWND dialog = nullptr;
  HWND button = FindControl(args[0], args[1], Deadline(kDefaultWaitMs), &dialog);
  if (button == nullptr) return 1;
  // Posted: the handler may open a modal box, and a sent message would wait for it to close.
  ::PostMessageW(button, BM_CLICK, 0, 0);
  return 0;
}

int TimedClick(const Args& args) {
  const Deadline deadline(Ms(args[2]));
  HWND dialog = nullptr;
  HWND button = FindControl(args[0], args[1], deadline, &dialog);
  if (button == nullptr) return 1;
  const Stopwatch clock;
  ::PostMessageW(button, BM_CLICK, 0, 0);
  if (WaitTop(nullptr, dialog, deadline, kClickPollMs) == nullptr) {
    return GaveUp(deadline, L"no message box",
                  L"a visible #32770 window owned by the dialog " + Described(dialog));
  }
  Line(L"seconds=" + std::to_wstring(clock.Seconds()));
  return 0;
}

int Key(const Args& args) {
  const Deadline deadline(kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  ::SetForegroundWindow(dialog);
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = static_cast<WORD>(Int(args[1]));
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  if (::SendInput(2, keys, sizeof keys[0]) != 2) return Fail(L"SendInput");
  return 0;
}

int Close(const Args& args) {
  const Deadline deadline(kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

}  // namespace driver
