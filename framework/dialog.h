// CDialogEx: a modal dialog from a template in the executable's resources.
#pragma once

#include "framework/dialog_placement.h"
#include "framework/wnd.h"

namespace framework {

class CDialogEx : public CWnd {
 public:
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);

  // Runs the dialog until EndDialog; gives its result, or -1 when it could not be created.
  INT_PTR DoModal();
  void EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }

  // The template id doubles as the dialog's help context.
  UINT GetHelpId() const { return m_templateId; }

  DECLARE_MESSAGE_MAP()

 protected:
  // Gives TRUE to let the dialog manager put the focus on the first tab stop.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void OnPaint() { Default(); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The module that holds the templates: the application's, or the executable.
  static HINSTANCE TemplateInstance();
  bool ReadPlacement(TemplatePlacement* placement) const;
  void CenterInPrimaryWorkArea() const;

  UINT m_templateId;
  CWnd* m_parent;
};

}  // namespace framework
