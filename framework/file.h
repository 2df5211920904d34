// CFile: the dialog's face of the seam's read-only file. Open reports failure as a result (and,
// when asked, in an exception record); a failing GetLength or Read throws CFileException, which the
// window's message dispatch shows as the framework's error box.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/read_only_file.h"

namespace framework {

class CFileException {
 public:
  // What went wrong, in the file's terms; the OS error says it exactly.
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException() = default;
  // `fileName` is cut to fit. `causeText`, when given, is a cause of the program's own that no OS
  // error code describes; it must outlive the exception (a literal).
  CFileException(int cause, LONG osError, const wchar_t* fileName,
                 const wchar_t* causeText = nullptr);

  // The cause that an OS error code stands for.
  static int OsErrorToCause(LONG osError);

  // The exception for a failure of the seam's file, naming the file as the failure does. With
  // `ownCause`, the program found the fault itself: the file's content ended other than where its
  // length said, which no OS error describes.
  static CFileException Of(const platform::FileFailure& failure, const wchar_t* ownCause = nullptr);

  // The error box's text for an error while the file is read: its full path and the cause.
  // `causeText` is the system's description of m_lOsError (trailing line ends and blanks are
  // dropped); without one, the cause line gives the code alone. An exception with a cause of the
  // program's own gives that cause instead, without a code. `wording`, when given, gives each of
  // the text's own pieces in the language the program speaks (each as written here otherwise).
  using Wording = platform::FileWording;
  std::wstring ErrorText(const wchar_t* causeText, Wording wording = nullptr) const;

  int m_cause = none;
  LONG m_lOsError = 0;
  const wchar_t* m_causeText = nullptr;
  // A fixed buffer keeps the exception nothrow-copyable.
  wchar_t m_strFileName[MAX_PATH] = {};
};

class CFile {
 public:
  // Read-only, existing file, no sharing with other openers: the only mode the program needs.
  enum OpenFlags : UINT { modeRead = 0x0000 };

  explicit CFile(platform::Platform& os) : m_file(os) {}
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens `fileName` as given. Names of the platform's file-name limit or more (MAX_PATH on
  // Windows), and names whose full form is that long, are refused. On failure gives FALSE and,
  // when `error` is given, fills it in.
  BOOL Open(const wchar_t* fileName, UINT openFlags, CFileException* error = nullptr);

  // Throws CFileException on failure.
  ULONGLONG GetLength() const;
  // FILE_TYPE_DISK for a file of a file system; a pipe or a device gives another type.
  DWORD GetFileType() const { return m_file.Type(); }
  // Gives the bytes read, fewer than `count` at the end of the file; throws CFileException on
  // failure.
  UINT Read(void* buffer, UINT count);

  // A read-only file loses nothing when its handle fails to close, so that is not reported.
  void Close() { m_file.Close(); }

  // The full path of the open file, empty before the first successful Open.
  const wchar_t* GetFilePath() const { return m_file.FullPath().c_str(); }

 private:
  [[noreturn]] static void Throw(const platform::FileFailure& failure);

  platform::ReadOnlyFile m_file;
};

}  // namespace framework
