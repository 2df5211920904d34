#include "app/marlo_app.h"

#include <commctrl.h>

#include "app/marlo_dlg.h"
#include "platform/win32/win32_platform.h"

namespace {

// Recorded only; the program keeps no settings.
constexpr wchar_t kRegistryKey[] = L"应用程序向导生成的本地应用程序";

}  // namespace

CmarloApp theApp;

BEGIN_MESSAGE_MAP(CmarloApp, framework::CWinApp)
ON_COMMAND(framework::ID_HELP, &framework::CWinApp::OnHelp)
END_MESSAGE_MAP()

CmarloApp::CmarloApp() {
  m_dwRestartManagerSupportFlags = framework::AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CmarloApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);

  CWinApp::InitInstance();
  SetRegistryKey(kRegistryKey);

  {
    CmarloDlg dialog(platform::Win32Platform());
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  // No message loop: the process ends when the dialog has closed.
  return FALSE;
}
