#include "framework/file.h"

#include <cstddef>
#include <cwchar>
#include <utility>

#include "framework/digits.h"

namespace framework {
namespace {

constexpr wchar_t kErrorHead[] = L"读取文件“";
constexpr wchar_t kErrorHeadEnd[] = L"”时出错。\n原因：";
constexpr wchar_t kErrorCodeOpen[] = L"（错误代码 ";
constexpr wchar_t kErrorCodeClose[] = L"）";
constexpr wchar_t kErrorCodeAlone[] = L"错误代码 ";

// Copies at most capacity - 1 characters and always terminates.
template <std::size_t capacity>
void CopyBounded(wchar_t (&target)[capacity], const wchar_t* source) {
  std::size_t i = 0;
  for (; source != nullptr && i + 1 < capacity && source[i] != L'\0'; ++i) target[i] = source[i];
  target[i] = L'\0';
}

bool IsTrailingBlank(wchar_t c) { return c == L'\r' || c == L'\n' || c == L' '; }

}  // namespace

CFileException::CFileException(int cause, LONG osError, const wchar_t* fileName,
                               const wchar_t* causeText)
    : m_cause(cause), m_lOsError(osError), m_causeText(causeText) {
  CopyBounded(m_strFileName, fileName);
}

int CFileException::OsErrorToCause(LONG osError) {
  switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return badPath;
    case ERROR_ACCESS_DENIED:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
      return hardIO;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    case ERROR_DISK_FULL:
      return diskFull;
    default:
      return genericException;
  }
}

std::wstring CFileException::ErrorText(const wchar_t* causeText, Wording wording) const {
  const auto say = [wording](const wchar_t* piece) {
    return wording != nullptr ? wording(piece) : std::wstring(piece);
  };
  std::wstring text = say(kErrorHead);
  text += m_strFileName;
  text += say(kErrorHeadEnd);
  if (m_causeText != nullptr) return text + say(m_causeText);

  std::wstring cause = causeText != nullptr ? causeText : L"";
  while (!cause.empty() && IsTrailingBlank(cause.back())) cause.pop_back();
  std::wstring code;
  AppendDecimal(code, static_cast<DWORD>(m_lOsError));
  if (cause.empty()) {
    text += say(kErrorCodeAlone) + code;
  } else {
    text += cause + say(kErrorCodeOpen) + code + say(kErrorCodeClose);
  }
  return text;
}

BOOL CFile::Open(const wchar_t* fileName, UINT openFlags, CFileException* error) {
  Close();
  m_fullPath.clear();
  const auto fail = [error](DWORD osError, const wchar_t* name) {
    if (error != nullptr) {
      const auto code = static_cast<LONG>(osError);
      *error = CFileException(CFileException::OsErrorToCause(code), code, name);
    }
    return FALSE;
  };

  if (fileName == nullptr || openFlags != modeRead) return fail(ERROR_INVALID_PARAMETER, fileName);
  const DWORD limit = m_os.FileNameLimit();
  if (limit != 0 && std::wcslen(fileName) >= limit) {
    return fail(ERROR_FILENAME_EXCED_RANGE, fileName);
  }

  // Without a limit, the size query says how much room the full form needs.
  std::wstring fullPath(limit != 0 ? limit : m_os.GetFullPathNameW(fileName, 0, nullptr, nullptr),
                        L'\0');
  const DWORD length = fullPath.empty()
                           ? 0
                           : m_os.GetFullPathNameW(fileName, static_cast<DWORD>(fullPath.size()),
                                                   &fullPath[0], nullptr);
  if (length == 0) return fail(m_os.GetLastError(), fileName);
  // A larger result is the capacity that the full path would need.
  if (length >= fullPath.size()) return fail(ERROR_FILENAME_EXCED_RANGE, fileName);
  fullPath.resize(length);

  // Opened as given: the full path is what errors name, not what is opened.
  m_hFile = m_os.CreateFileW(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return fail(m_os.GetLastError(), fullPath.c_str());
  m_fullPath = std::move(fullPath);
  return TRUE;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (m_os.GetFileSizeEx(m_hFile, &size) == FALSE) ThrowOsError(m_os.GetLastError());
  return static_cast<ULONGLONG>(size.QuadPart);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  DWORD read = 0;
  if (m_os.ReadFile(m_hFile, buffer, count, &read, nullptr) == FALSE) {
    ThrowOsError(m_os.GetLastError());
  }
  return read;
}

void CFile::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  m_os.CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

void CFile::ThrowOsError(DWORD osError) const {
  const auto code = static_cast<LONG>(osError);
  throw CFileException(CFileException::OsErrorToCause(code), code, m_fullPath.c_str());
}

}  // namespace framework
