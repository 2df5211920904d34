// CFileDialog: the common file-open dialog, Vista style where it can be created and the classic
// one otherwise.
#pragma once

#include <string>

#include "framework/file_filter.h"
#include "framework/wnd.h"

#include <commdlg.h>

namespace framework {

class CFileDialog {
 public:
  // `filter` pairs names and patterns with '|' and ends with "||", e.g. "Text (*.txt)|*.txt||".
  // Only OFN_HIDEREADONLY is understood among the flags: the dialog never offers read-only opens.
  CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension, const wchar_t* fileName,
              DWORD flags, const wchar_t* filter, CWnd* parent);

  // IDOK when the user chose a file, IDCANCEL otherwise.
  INT_PTR DoModal();
  const std::wstring& GetPathName() const { return m_path; }

 private:
  INT_PTR ShowVista(bool* created);
  INT_PTR ShowClassic();

  std::vector<FileFilterEntry> m_filter;
  std::wstring m_defaultExtension;
  std::wstring m_fileName;
  DWORD m_flags;
  CWnd* m_parent;
  std::wstring m_path;
};

}  // namespace framework
