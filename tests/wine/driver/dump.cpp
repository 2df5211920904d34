// Reading the dialog: its window, its controls in creation order, the focus and the tab order.
#include <cwchar>

#include "commands.h"
#include "finding.h"
#include "output.h"

namespace driver {
namespace {

// Dialog procedure for the measuring dialog: it returns FALSE for every message, so the default
// dialog handling does all the work.
INT_PTR CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The dialog base units of the tool's font, measured on a dialog of our own: MapDialogRect does
// not work on another process's dialog.
bool BaseUnits(int* x, int* y) {
  // The template lays out DLGTEMPLATE, then zero words for no menu, the default class and no
  // title, then the point size and face that DS_SETFONT requires. alignas(4) keeps the template
  // DWORD aligned.
  struct alignas(4) Template {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title, pointSize;
    wchar_t face[13];
  } tmpl{};
  tmpl.dialog.style = DS_SETFONT | WS_POPUP;
  tmpl.pointSize = 9;
  std::wcscpy(tmpl.face, L"MS Shell Dlg");
  HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &tmpl.dialog, nullptr,
                                             IgnoreAll, 0);
  if (dialog == nullptr) return false;
  // By definition 4 horizontal dialog units make one average character width and 8 vertical units
  // make one character height, so the mapped right and bottom are the base units in pixels.
  RECT units{0, 0, 4, 8};
  ::MapDialogRect(dialog, &units);
  ::DestroyWindow(dialog);
  *x = units.right;
  *y = units.bottom;
  return true;
}

std::wstring Rect(const RECT& r) {
  return Number(r.left) + L" " + Number(r.top) + L" " + Number(r.right) + L" " + Number(r.bottom);
}

std::wstring Style(HWND window, int which) {
  return Hex(static_cast<DWORD>(::GetWindowLongW(window, which)));
}

}  // namespace

int Dump(const Args& args) {
  // A second argument is the wait in milliseconds; without one the default applies.
  const Deadline deadline(args.size() > 1 ? Ms(args[1]) : kDefaultWaitMs);
  HWND dialog = WaitDialog(args[0].c_str(), deadline);
  if (dialog == nullptr) return NoDialog(deadline, args[0].c_str());
  Line(L"caption=" + TextOf(dialog));
  Line(L"class=" + ClassOf(dialog));
  Line(L"style=" + Style(dialog, GWL_STYLE));
  Line(L"exstyle=" + Style(dialog, GWL_EXSTYLE));
  RECT window{};
  ::GetWindowRect(dialog, &window);
  Line(L"rect=" + Rect(window));
  RECT client{};
  ::GetClientRect(dialog, &client);
  Line(L"client=" + Rect(client));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  Line(L"workarea=" + Rect(monitor.rcWork));
  int baseX = 0;
  int baseY = 0;
  if (!BaseUnits(&baseX, &baseY)) return Fail(L"no base units");
  Line(L"base=" + Number(baseX) + L" " + Number(baseY));
  Line(L"iconic=" + Number(::IsIconic(dialog) ? 1 : 0));
  // The high word is DC_HASDEFID only when the dialog has a default push button; otherwise -1 is
  // printed.
  const auto defId = static_cast<DWORD>(::SendMessageW(dialog, DM_GETDEFID, 0, 0));
  Line(L"defid=" + Number(HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : -1));

  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  const DWORD threadId = ::GetWindowThreadProcessId(dialog, nullptr);
  // The focus is read through the dialog thread's GUI info because GetFocus only reports the
  // caller's own thread.
  if (::GetGUIThreadInfo(threadId, &thread) && thread.hwndFocus != nullptr) {
    Line(L"focus=" + Number(ControlId(thread.hwndFocus)));
  } else {
    Line(L"focus=none");
  }

  // Only direct children are listed, in the order GW_HWNDNEXT walks them, so controls nested
  // inside a child are not shown.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    Line(L"control id=" + Number(ControlId(child)) + L" class=" + ClassOf(child) + L" style=" +
         Style(child, GWL_STYLE) + L" exstyle=" + Style(child, GWL_EXSTYLE) + L" rect=" + Rect(r) +
         L" text=" + Escaped(TextOf(child)));
  }

  std::wstring order;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  // GetNextDlgTabItem wraps from the last item to the first, so the walk stops on returning to the
  // first item. With no tab-stop item it returns null and the order stays empty.
  for (HWND item = first; item != nullptr;) {
    order += (order.empty() ? L"" : L" ") + Number(ControlId(item));
    item = ::GetNextDlgTabItem(dialog, item, FALSE);
    if (item == first) break;
  }
  Line(L"taborder=" + order);
  return 0;
}

}  // namespace driver
