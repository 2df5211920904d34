#include "framework/wnd.h"

#include "framework/message_box.h"

namespace framework {

CWnd* CWnd::GetDlgItem(int id) {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (item == nullptr) return nullptr;
  for (const auto& known : m_items) {
    if (known->m_hWnd == item) return known.get();
  }
  m_items.push_back(std::make_unique<CWnd>(item));
  return m_items.back().get();
}

void CWnd::GetWindowText(std::wstring& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  text.assign(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  m_default = false;
  bool handled = false;
  try {
    handled = Dispatch(message, wParam, lParam, result);
  } catch (const CFileException& error) {
    ReportFileError(error);
    *result = 0;
    return true;
  }
  return handled && !m_default;
}

}  // namespace framework
