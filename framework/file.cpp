/*
 * Wraps the platform's read-only file for the dialog. Open reports failure through its result and
 * an optional exception record, while GetLength and Read throw CFileException. Each failure
 * carries the OS error, mapped to a cause, and the file name, cut to fit a fixed buffer.
 */
#include "framework/file.h"

#include <cstddef>

namespace framework {
namespace {

// Copies at most capacity - 1 characters and always terminates.
template <std::size_t capacity>
void CopyBounded(wchar_t (&target)[capacity], const wchar_t* source) {
  std::size_t i = 0;
  // Example: capacity 4 and source "abcdef" copy "abc" plus a terminator; a null source leaves an
  // empty string.
  for (; source != nullptr && i + 1 < capacity && source[i] != L'\0'; ++i) target[i] = source[i];
  target[i] = L'\0';
}

}  // namespace

CFileException::CFileException(int cause, LONG osError, const wchar_t* fileName,
                               const wchar_t* causeText)
    : m_cause(cause), m_lOsError(osError), m_causeText(causeText) {
  CopyBounded(m_strFileName, fileName);
}

// Any code not listed here maps to genericException.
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

CFileException CFileException::Of(const platform::FileFailure& failure, const wchar_t* ownCause) {
  // With a cause found by the program itself, the OS error is set to 0 and the cause is endOfFile,
  // whatever failure.error held.
  const LONG code = ownCause != nullptr ? 0 : static_cast<LONG>(failure.error);
  return CFileException(ownCause != nullptr ? endOfFile : OsErrorToCause(code), code,
                        failure.name.c_str(), ownCause);
}

std::wstring CFileException::ErrorText(const wchar_t* causeText, Wording wording) const {
  return platform::FileErrorText(m_strFileName, static_cast<DWORD>(m_lOsError), m_causeText,
                                 causeText, wording);
}

BOOL CFile::Open(const wchar_t* fileName, UINT openFlags, CFileException* error) {
  platform::FileFailure failure;
  // Any mode other than modeRead fails. The name is assigned after the null-name open, so the
  // exception names the file that was asked for.
  if (openFlags != modeRead) {
    // Refused as a null name is: the file closed, the parameter invalid.
    m_file.Open(nullptr, failure);
    failure.name = fileName != nullptr ? fileName : L"";
  } else if (m_file.Open(fileName, failure)) {
    return TRUE;
  }
  // With no error record, the caller learns of the failure only from FALSE.
  if (error != nullptr) *error = CFileException::Of(failure);
  return FALSE;
}

ULONGLONG CFile::GetLength() const {
  ULONGLONG length = 0;
  platform::FileFailure failure;
  // GetLength does not return on failure, because Throw never returns.
  if (!m_file.Length(length, failure)) Throw(failure);
  return length;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  platform::FileFailure failure;
  // The count read may be below `count` at the end of the file; a failed read throws before any
  // count is returned.
  if (!m_file.Read(buffer, count, read, failure)) Throw(failure);
  return read;
}

void CFile::Throw(const platform::FileFailure& failure) { throw CFileException::Of(failure); }

}  // namespace framework
