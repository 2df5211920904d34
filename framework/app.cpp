/*
 * Holds the application object, reached through a global pointer that its constructor sets. Also
 * holds the entry point that drives it: wWinMain calls Start to record the instance, command line,
 * title and help path, and then calls InitInstance. InitInstance may register the process for
 * restart. Help goes to the platform's help viewer.
 */
#include "framework/app.h"

#include <objbase.h>

#include "framework/app_title.h"
#include "framework/dialog.h"
#include "framework/restart_command.h"

namespace framework {
namespace {

// The most recently constructed CWinApp sets this, and it is cleared only when that same object is
// destroyed. When it is null, wWinMain returns 1.
CWinApp* g_app = nullptr;

// When the path is cut, GetModuleFileNameW fills the whole buffer, so the buffer doubles until the
// length fits. A failure gives an empty path.
std::wstring ModulePath(HINSTANCE instance) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(instance, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

CWinApp::CWinApp(const wchar_t* appName) {
  if (appName != nullptr) m_appName = appName;
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app != nullptr ? g_app->m_pMainWnd : nullptr; }

void CWinApp::Start(HINSTANCE instance, const wchar_t* commandLine) {
  m_hInstance = instance;
  m_lpCmdLine = commandLine;
  const std::wstring modulePath = ModulePath(instance);
  if (m_appName.empty()) m_appName = AppTitleFromModulePath(modulePath);
  m_helpFilePath = ReplaceExtension(modulePath, L".HLP");
  // These pointers point into member strings, so they are valid only while those strings stay
  // unchanged.
  m_pszAppName = m_appName.c_str();
  m_pszHelpFilePath = m_helpFilePath.c_str();
}

BOOL CWinApp::InitInstance() {
  if ((m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) != 0) {
    GUID runId{};
    if (SUCCEEDED(::CoCreateGuid(&runId))) {
      const std::wstring commandLine = RestartCommandLine(m_lpCmdLine, runId);
      // Best effort: a program that cannot be restarted still runs.
      ::RegisterApplicationRestart(commandLine.c_str(), 0);
    }
  }
  return TRUE;
}

void CWinApp::OnHelp() {
  const auto* dialog = dynamic_cast<const CDialogEx*>(m_pMainWnd);
  // Example: main dialog template 130 gives context 0x20000 + 0x82 = 0x20082. Without a dialog
  // main window, the base alone is used.
  const DWORD context = HID_BASE_RESOURCE + (dialog != nullptr ? dialog->GetHelpId() : 0);
  // Without a help viewer or file the platform tells the user itself.
  ::WinHelpW(m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath, HELP_CONTEXT,
             context);
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

}  // namespace framework

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  framework::CWinApp* app = framework::AfxGetApp();
  if (app == nullptr) return 1;
  app->Start(instance, commandLine);
  app->InitInstance();
  // The exit code carries no meaning; a message loop after the dialog has closed is never run.
  return 0;
}
