/*
 * Shows the application's message boxes, owned by the main window's handle and captioned with the
 * application name where those exist, otherwise passing null. ReportFileError builds its text from
 * the exception and the system's wording of its error code; ReportUnexpectedError uses fixed texts
 * only.
 */
#include "framework/message_box.h"

#include <string>

#include "framework/app.h"

namespace framework {
namespace {

HWND Owner() {
  const CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->m_hWnd : nullptr;
}

const wchar_t* Caption() {
  const CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_pszAppName : nullptr;
}

constexpr wchar_t kOutOfMemoryText[] = L"内存不足，操作未能完成。";
constexpr wchar_t kUnexpectedText[] = L"发生意外错误，操作未能完成。";

// The system's own description of an error code, in the user's language.
std::wstring SystemDescription(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure FormatMessageW returns 0 and leaves the pointer null, which gives an empty
  // description.
  std::wstring description(text != nullptr ? text : L"", length);
  ::LocalFree(text);
  // Trailing line breaks from the system text are cut so they add no empty lines to the box.
  while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r')) {
    description.pop_back();
  }
  return description;
}

}  // namespace

int AfxMessageBox(const wchar_t* text, UINT type, UINT helpId) {
  static_cast<void>(helpId);  // no help file is shipped
  // Only a bare MB_OK with no icon gets the exclamation; MB_YESNO, or MB_OK with MB_ICONSTOP,
  // passes unchanged.
  if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK) type |= MB_ICONEXCLAMATION;
  return ::MessageBoxW(Owner(), text, Caption(), type);
}

void ReportFileError(const CFileException& error) {
  const std::wstring text =
      error.ErrorText(SystemDescription(static_cast<DWORD>(error.m_lOsError)).c_str());
  ::MessageBoxW(Owner(), text.c_str(), Caption(), MB_OK | MB_ICONSTOP);
}

void ReportUnexpectedError(CCmdTarget::Unexpected what) noexcept {
  const wchar_t* text =
      what == CCmdTarget::Unexpected::outOfMemory ? kOutOfMemoryText : kUnexpectedText;
  ::MessageBoxW(Owner(), text, Caption(), MB_OK | MB_ICONSTOP);
}

}  // namespace framework
