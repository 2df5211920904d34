#include "framework/file_dialog.h"

#include <commdlg.h>
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>

namespace framework {
namespace {

// A path of the platform's wide calls: 32767 characters and the terminating null.
constexpr std::size_t kLongestPathChars = 32768;

// Releases a COM interface pointer.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (m_pointer != nullptr) m_pointer->Release();
  }
  Interface* operator->() const { return m_pointer; }
  Interface** operator&() { return &m_pointer; }  // NOLINT(google-runtime-operator)
  explicit operator bool() const { return m_pointer != nullptr; }

 private:
  Interface* m_pointer = nullptr;
};

// COM for the duration of one dialog; the thread may already have it.
class ComApartment {
 public:
  ComApartment()
      : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(m_result)) ::CoUninitialize();
  }

 private:
  HRESULT m_result;
};

class TaskString {
 public:
  TaskString() = default;
  TaskString(const TaskString&) = delete;
  TaskString& operator=(const TaskString&) = delete;
  ~TaskString() { ::CoTaskMemFree(m_text); }
  wchar_t** operator&() { return &m_text; }  // NOLINT(google-runtime-operator)
  const wchar_t* get() const { return m_text; }

 private:
  wchar_t* m_text = nullptr;
};

// Gives the focus back to the control that had it when the dialog opened.
class FocusKeeper {
 public:
  FocusKeeper() : m_focus(::GetFocus()) {}
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;
  ~FocusKeeper() {
    if (m_focus != nullptr && ::IsWindow(m_focus)) ::SetFocus(m_focus);
  }

 private:
  HWND m_focus;
};

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension,
                         const wchar_t* fileName, DWORD flags, const wchar_t* filter, CWnd* parent)
    : m_filter(ParseFileFilter(filter)),
      m_defaultExtension(defaultExtension != nullptr ? defaultExtension : L""),
      m_fileName(fileName != nullptr ? fileName : L""),
      m_flags(flags),
      m_parent(parent) {
  // The program only ever opens files.
  static_cast<void>(openFileDialog);
}

INT_PTR CFileDialog::DoModal() {
  m_path.clear();
  FocusKeeper focus;
  ComApartment com;
#ifdef TAVI_CLASSIC_FILE_DIALOG_ONLY
  return ShowClassic();  // a test build's stand-in for a system without the Vista-style dialog
#else
  bool created = false;
  const INT_PTR result = ShowVista(&created);
  return created ? result : ShowClassic();
#endif
}

INT_PTR CFileDialog::ShowVista(bool* created) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
    return IDCANCEL;
  }
  *created = true;

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Only file-system locations; a typed name need not exist yet.
  options |= FOS_FORCEFILESYSTEM;
  options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  dialog->SetOptions(options);

  std::vector<COMDLG_FILTERSPEC> types;
  types.reserve(m_filter.size());
  for (const auto& entry : m_filter) types.push_back({entry.name.c_str(), entry.pattern.c_str()});
  if (!types.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(1);
  }
  if (!m_defaultExtension.empty()) dialog->SetDefaultExtension(m_defaultExtension.c_str());
  if (!m_fileName.empty()) dialog->SetFileName(m_fileName.c_str());

  if (FAILED(dialog->Show(m_parent != nullptr ? m_parent->m_hWnd : nullptr))) return IDCANCEL;
  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(&item))) return IDCANCEL;
  TaskString path;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path.get() == nullptr) {
    return IDCANCEL;
  }
  m_path = path.get();
  return IDOK;
}

INT_PTR CFileDialog::ShowClassic() {
  const std::wstring filter = ClassicFileFilter(m_filter);
  // Room for the longest path the platform gives: a shorter buffer turns a longer pick into a
  // Cancel, while the rest of the program keeps paths uncut.
  std::wstring file = m_fileName;
  file.resize(std::max(file.size() + 1, kLongestPathChars), L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_parent != nullptr ? m_parent->m_hWnd : nullptr;
  dialog.lpstrFilter = m_filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | (m_flags & OFN_HIDEREADONLY);
  if (!::GetOpenFileNameW(&dialog)) return IDCANCEL;
  m_path = file.c_str();
  return IDOK;
}

}  // namespace framework
