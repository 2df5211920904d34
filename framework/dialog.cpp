/*
 * Runs a modal dialog from a resource template and routes its messages to the C++ object. DoModal
 * passes the object as the creation parameter. DialogProc stores it under DWLP_USER on
 * WM_INITDIALOG and reads it back for each later message. After OnInitDialog, the template header
 * is reread to decide whether to centre the window. Handled messages return their result either
 * directly or through DWLP_MSGRESULT, as the dialog manager requires.
 */
#include "framework/dialog.h"

#include "framework/app.h"

namespace framework {
namespace {

// Messages whose result a dialog procedure gives as its own return value rather than through
// DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogEx, CWnd)
ON_COMMAND(IDOK, &CDialogEx::OnOK)
ON_COMMAND(IDCANCEL, &CDialogEx::OnCancel)
END_MESSAGE_MAP()

CDialogEx::CDialogEx(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

HINSTANCE CDialogEx::TemplateInstance() {
  const CWinApp* app = AfxGetApp();
  // Without an application object, the template is looked up in the executable's own module.
  return app != nullptr ? app->m_hInstance : ::GetModuleHandleW(nullptr);
}

INT_PTR CDialogEx::DoModal() {
  const INT_PTR result = ::DialogBoxParamW(TemplateInstance(), MAKEINTRESOURCEW(m_templateId),
                                           m_parent != nullptr ? m_parent->m_hWnd : nullptr,
                                           &CDialogEx::DialogProc, reinterpret_cast<LPARAM>(this));
  // The window no longer exists once DialogBoxParamW returns, so the stale handle is cleared.
  m_hWnd = nullptr;
  return result;
}

BOOL CDialogEx::OnInitDialog() { return TRUE; }

void CDialogEx::OnOK() { EndDialog(IDOK); }

void CDialogEx::OnCancel() { EndDialog(IDCANCEL); }

bool CDialogEx::ReadPlacement(TemplatePlacement* placement) const {
  const HINSTANCE instance = TemplateInstance();
  const HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
  const HGLOBAL loaded = found != nullptr ? ::LoadResource(instance, found) : nullptr;
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  // If finding, loading or locking the resource fails, the result is false and the window keeps
  // its position.
  return bytes != nullptr && ReadTemplatePlacement(static_cast<const BYTE*>(bytes),
                                                   ::SizeofResource(instance, found), placement);
}

void CDialogEx::CenterInPrimaryWorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  const POINT origin{0, 0};
  // The primary monitor is the one that holds screen point 0,0. If its information cannot be read,
  // the window stays where it is.
  if (!::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const RECT& work = monitor.rcWork;
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  // Example: a 1920 by 1040 work area at 0,0 and a 400 by 300 window give x = (1920 - 400) / 2 =
  // 760 and y = (1040 - 300) / 2 = 370.
  const LONG x = work.left + (work.right - work.left - width) / 2;
  const LONG y = work.top + (work.bottom - work.top - height) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialogEx::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialogEx*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
    RECT before{};
    ::GetWindowRect(window, &before);
    BOOL focusDefault = TRUE;
    dialog->Guarded([&] { focusDefault = dialog->OnInitDialog(); });
    // A template that neither positions the dialog nor asks for centring gets it centred, unless
    // the initialisation moved the window itself. The template says so, not the window: the
    // dialog manager has already moved a dialog at 0,0 into a work area that starts elsewhere.
    RECT after{};
    ::GetWindowRect(window, &after);
    TemplatePlacement placement;
    if (dialog->ReadPlacement(&placement) &&
        CentresAfterInit(placement, {before.left, before.top}, {after.left, after.top})) {
      dialog->CenterInPrimaryWorkArea();
    }
    // OnInitDialog's value is returned unchanged; TRUE lets the dialog manager set the default
    // focus.
    return focusDefault;
  }

  auto* dialog = reinterpret_cast<CDialogEx*>(::GetWindowLongPtrW(window, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object and get the dialog manager's default
  // handling.
  if (dialog == nullptr) return FALSE;

  if (message == WM_HELP) {
    // F1 anywhere in the dialog asks the application for help, as a help command would.
    if (CWinApp* app = AfxGetApp()) {
      LRESULT ignored = 0;
      app->Dispatch(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0, &ignored);
    }
    return TRUE;
  }

  LRESULT result = 0;
  // A message the object does not handle returns FALSE, so the dialog manager applies its default.
  if (!dialog->OnWndMsg(message, wParam, lParam, &result)) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  // Other handled messages report their result through DWLP_MSGRESULT, and TRUE tells the dialog
  // manager the message was handled.
  return TRUE;
}

}  // namespace framework
