/*
 * Opens a file by name for reading through the Platform seam and puts its failures into words.
 * Open resolves the name to a full path with FullForm before the system opens it. Length, Read and
 * Type then use the handle in m_file until Close. Every failure fills a FileFailure, whose code
 * FileErrorText can turn into text.
 */
#include "platform/read_only_file.h"

#include <cwchar>
#include <utility>

#include "platform/digits.h"

namespace platform {
namespace {

constexpr wchar_t kErrorHead[] = L"读取文件“";
constexpr wchar_t kErrorHeadEnd[] = L"”时出错。\n原因：";
constexpr wchar_t kErrorCodeOpen[] = L"（错误代码 ";
constexpr wchar_t kErrorCodeClose[] = L"）";
constexpr wchar_t kErrorCodeAlone[] = L"错误代码 ";

bool IsTrailingBlank(wchar_t c) { return c == L'\r' || c == L'\n' || c == L' '; }

}  // namespace

// Always returns false, so callers can return it directly; it records both the seam's last error
// and the system's own.
bool ReadOnlyFile::Fail(FileFailure& failure, const wchar_t* name) const {
  failure.error = m_os.GetLastError();
  failure.systemError = m_os.SystemError();
  failure.name = name;
  return false;
}

bool ReadOnlyFile::FullForm(const wchar_t* fileName, DWORD& refusal) {
  // This default covers both too-long refusals; only a failed path query replaces it.
  refusal = ERROR_FILENAME_EXCED_RANGE;
  if (fileName == nullptr) {
    refusal = ERROR_INVALID_PARAMETER;
    return false;
  }
  const DWORD limit = m_os.FileNameLimit();
  // With a limit of 260, a name of 260 characters or more is refused.
  if (limit != 0 && std::wcslen(fileName) >= limit) return false;

  // Without a limit, the size query says how much room the full form needs.
  m_fullPath.assign(limit != 0 ? limit : m_os.GetFullPathNameW(fileName, 0, nullptr, nullptr),
                    L'\0');
  const DWORD length = m_fullPath.empty()
                           ? 0
                           : m_os.GetFullPathNameW(fileName, static_cast<DWORD>(m_fullPath.size()),
                                                   &m_fullPath[0], nullptr);
  // Zero means a failed query, including a size query of zero that left the buffer empty.
  if (length == 0) {
    refusal = m_os.GetLastError();
    return false;
  }
  // A larger result is the capacity that the full path would need.
  if (length >= m_fullPath.size()) return false;
  // Keeps the path without its terminating null.
  m_fullPath.resize(length);
  return true;
}

bool ReadOnlyFile::Open(const wchar_t* fileName, FileFailure& failure) {
  // Reopening releases the handle of an earlier Open first.
  Close();
  DWORD refusal = ERROR_SUCCESS;
  if (!FullForm(fileName, refusal)) {
    m_fullPath.clear();
    failure.error = refusal;
    failure.systemError = 0;
    failure.name = fileName != nullptr ? fileName : L"";
    return false;
  }

  // Opened as given: the full path is what errors name, not what is opened.
  m_file = m_os.CreateFileW(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file != INVALID_HANDLE_VALUE) return true;
  Fail(failure, m_fullPath.c_str());
  // A failed open leaves no full path behind, as a refused name does.
  m_fullPath.clear();
  return false;
}

bool ReadOnlyFile::Length(ULONGLONG& length, FileFailure& failure) const {
  LARGE_INTEGER size{};
  if (m_os.GetFileSizeEx(m_file, &size) == FALSE) return Fail(failure, m_fullPath.c_str());
  length = static_cast<ULONGLONG>(size.QuadPart);
  return true;
}

bool ReadOnlyFile::Read(void* buffer, DWORD count, DWORD& read, FileFailure& failure) {
  read = 0;
  if (count == 0) return true;
  if (m_os.ReadFile(m_file, buffer, count, &read, nullptr) == FALSE) {
    return Fail(failure, m_fullPath.c_str());
  }
  return true;
}

void ReadOnlyFile::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return;
  m_os.CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

std::wstring FileErrorText(const wchar_t* fullPath, DWORD error, const wchar_t* ownCause,
                           const wchar_t* description, FileWording wording) {
  const auto say = [wording](const wchar_t* piece) {
    return wording != nullptr ? wording(piece) : std::wstring(piece);
  };
  std::wstring text = say(kErrorHead);
  text += fullPath != nullptr ? fullPath : L"";
  text += say(kErrorHeadEnd);
  // An own cause replaces both the description and the code, and `error` then goes unused.
  if (ownCause != nullptr) return text + say(ownCause);

  std::wstring cause = description != nullptr ? description : L"";
  while (!cause.empty() && IsTrailingBlank(cause.back())) cause.pop_back();
  std::wstring code;
  AppendDecimal(code, error);
  // Example: the description "Access is denied.\r\n" with error 5 loses its line end and becomes
  // the cause, followed by 5 between the open and close pieces; a blank description gives the code
  // alone.
  if (cause.empty()) {
    text += say(kErrorCodeAlone) + code;
  } else {
    text += cause + say(kErrorCodeOpen) + code + say(kErrorCodeClose);
  }
  return text;
}

}  // namespace platform
