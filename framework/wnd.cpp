/*
 * Caches one CWnd wrapper per child control, reads a window's whole text, and routes both error
 * boxes to the message box functions.
 */
#include "framework/wnd.h"

#include "framework/message_box.h"

namespace framework {

CWnd* CWnd::GetDlgItem(int id) {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (item == nullptr) return nullptr;
  for (const auto& known : m_items) {
    if (known->m_hWnd == item) return known.get();
  }
  // A handle seen before returns its first wrapper, so repeated calls add no objects for the same
  // control.
  m_items.push_back(std::make_unique<CWnd>(item));
  return m_items.back().get();
}

void CWnd::GetWindowText(std::wstring& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  text.assign(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
  // The copied count may fall below the measured length, and is 0 on failure, giving an empty
  // text.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void CWnd::ShowFileError(const CFileException& error) { ReportFileError(error); }

void CWnd::ShowUnexpectedError(Unexpected what) noexcept { ReportUnexpectedError(what); }

}  // namespace framework
