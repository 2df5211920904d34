// The main dialog: the firmware path, Browse, and the confirm button that runs the upgrade on the
// platform it was given.
#pragma once

#include "framework/dialog.h"
#include "platform/platform.h"

class CmarloDlg : public framework::CDialogEx {
 public:
  explicit CmarloDlg(platform::Platform& os, framework::CWnd* parent = nullptr);

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL OnInitDialog() override;
  void OnPaint();
  HCURSOR OnQueryDragIcon() const { return static_cast<HCURSOR>(m_hIcon); }
  void OnBnClickedBrowse();
  void OnBnClickedOk();

 private:
  platform::Platform& m_os;
  HICON m_hIcon;
};
