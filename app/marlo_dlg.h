// The main dialog: the firmware path, Browse, and the confirm button that runs the upgrade.
#pragma once

#include "framework/dialog.h"

class CmarloDlg : public framework::CDialogEx {
 public:
  explicit CmarloDlg(framework::CWnd* parent = nullptr);

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL OnInitDialog() override;
  void OnPaint();
  HCURSOR OnQueryDragIcon() const { return static_cast<HCURSOR>(m_hIcon); }
  void OnBnClickedBrowse();
  void OnBnClickedOk();

 private:
  HICON m_hIcon;
};
