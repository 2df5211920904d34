// CWnd: a window handle with the few operations the program needs, and the message dispatch of
// windows that have a message map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/message_map.h"

namespace framework {

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  explicit CWnd(HWND window) : m_hWnd(window) {}

  // A child control by id. The object belongs to this window and lives as long as it does.
  CWnd* GetDlgItem(int id);

  void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
  // The whole text, however long.
  void GetWindowText(std::wstring& text) const;

  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

  HWND m_hWnd = nullptr;

 protected:
  // The framework's file-error box, and a box of its own for any other error.
  void ShowFileError(const CFileException& error) override;
  void ShowUnexpectedError(Unexpected what) noexcept override;

 private:
  std::vector<std::unique_ptr<CWnd>> m_items;
};

}  // namespace framework
