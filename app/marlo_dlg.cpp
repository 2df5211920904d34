/*
 * The main dialog's handlers. On start it puts the default firmware path in the path box, Browse
 * replaces that text with a chosen file, and confirm passes the box's text to transfer::Upgrade on
 * the platform given at construction. Upgrade tells its outcomes to a sink that shows each one in
 * a message box, and a file error is then also thrown as the framework's file exception. While
 * minimised, the dialog paints only its icon, centred in the client area.
 */
#include "app/marlo_dlg.h"

#include <string>

#include "app/firmware_choice.h"
#include "framework/app.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "transfer/messages.h"
#include "transfer/upgrade.h"

namespace {

using app::kDefaultFirmwarePath;
using app::kFirmwareFilter;

// Shows each outcome passed to it in a message box of its own, with the text transfer::MessageOf
// gives that outcome.
class MessageBoxSink final : public transfer::MessageSink {
 public:
  void Tell(transfer::Outcome outcome) override {
    framework::AfxMessageBox(transfer::MessageOf(outcome));
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(CmarloDlg, framework::CDialogEx)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BROWSE, &CmarloDlg::OnBnClickedBrowse)
ON_BN_CLICKED(IDOK, &CmarloDlg::OnBnClickedOk)
END_MESSAGE_MAP()

CmarloDlg::CmarloDlg(platform::Platform& os, framework::CWnd* parent)
    : CDialogEx(IDD_TAVI_MARLO_DIALOG, parent),
      m_os(os),
      m_hIcon(framework::AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

BOOL CmarloDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  GetDlgItem(IDC_PATH)->SetWindowText(kDefaultFirmwarePath);
  return TRUE;
}

void CmarloDlg::OnPaint() {
  if (!IsIconic()) {
    CDialogEx::OnPaint();
    return;
  }
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client{};
  GetClientRect(&client);
  // The icon is centred, with odd differences rounded up: a client 33 wide and an icon 32 wide
  // give x = (33 - 32 + 1) / 2 = 1.
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(dc, x, y, m_hIcon);
  ::EndPaint(m_hWnd, &paint);
}

void CmarloDlg::OnBnClickedBrowse() {
  framework::CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kFirmwareFilter, this);
  if (dialog.DoModal() != IDOK) return;
  const std::wstring& path = dialog.GetPathName();
  // A dialog accepted with an empty path leaves the box's text as it was.
  if (!path.empty()) GetDlgItem(IDC_PATH)->SetWindowText(path.c_str());
}

void CmarloDlg::OnBnClickedOk() {
  // The whole text as typed: blanks are part of a name.
  std::wstring path;
  GetDlgItem(IDC_PATH)->GetWindowText(path);
  MessageBoxSink messages;
  const transfer::Result result = transfer::Upgrade(m_os, path.c_str(), messages);
  // A file error is the framework's error box, which the dispatch shows for a handler that lets
  // one out.
  if (result.outcome == transfer::Outcome::kFileError) {
    throw framework::CFileException::Of(
        result.failure, result.notAsMeasured ? transfer::kCauseNotAsMeasured : nullptr);
  }
}
