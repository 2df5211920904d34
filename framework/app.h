// CWinApp: the one application object. The program defines one static instance of a derived
// class; the entry point runs its InitInstance and ends the process when it returns.
#pragma once

#include <string>

#include "framework/wnd.h"

namespace framework {

// Restart support flags: restart only, no recovery or autosave.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// The help command that F1 raises in any window of the application.
constexpr UINT ID_HELP = 0xE146;

// Help context ids of resources are numbered from here on.
constexpr DWORD HID_BASE_RESOURCE = 0x20000;

class CWinApp : public CCmdTarget {
 public:
  // `appName` null: the title is the executable's file name without its extension.
  explicit CWinApp(const wchar_t* appName = nullptr);
  ~CWinApp() override;

  // Registers the process for restart when asked to. Gives TRUE when a message loop should run.
  virtual BOOL InitInstance();

  // Asks the help viewer for the help of the main window's template.
  void OnHelp();

  // Only records the key: no setting is ever stored under it.
  void SetRegistryKey(const wchar_t* company) { m_registryKey = company; }

  HICON LoadIcon(UINT id) const;

  // Set by the entry point before InitInstance.
  void Start(HINSTANCE instance, const wchar_t* commandLine);

  const wchar_t* m_pszAppName = nullptr;
  const wchar_t* m_pszHelpFilePath = nullptr;
  const wchar_t* m_lpCmdLine = L"";
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;

 private:
  std::wstring m_appName;
  std::wstring m_helpFilePath;
  std::wstring m_registryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

}  // namespace framework
