// A file opened by name for reading through the seam: what the Upgrade command reads the image
// with, and what the framework's CFile gives the dialog's face to. Failures are values that say
// why; nothing is thrown.
#pragma once

#include <string>

#include "platform/platform.h"

namespace platform {

// Why an operation on the file failed.
struct FileFailure {
  DWORD error = ERROR_SUCCESS;  // the seam's code, as GetLastError gives it
  int systemError = 0;          // the system's own (SystemError), 0 when it was not asked
  std::wstring name;  // for an open, the name as given or its full form; else the full path
};

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(Platform& os) : m_os(os) {}
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { Close(); }

  // Opens `fileName` as given, existing, shared with no other opener. Names of the platform's
  // file-name limit or more (MAX_PATH on Windows), and names whose full form is that long, are
  // refused before the system is asked; a failure names the file by its full form once that is
  // known.
  bool Open(const wchar_t* fileName, FileFailure& failure);

  bool Length(ULONGLONG& length, FileFailure& failure) const;
  // `read` gives the bytes read, fewer than `count` at the end of the file.
  bool Read(void* buffer, DWORD count, DWORD& read, FileFailure& failure);
  // FILE_TYPE_DISK for a file of a file system; a pipe or a device gives another type.
  DWORD Type() const { return m_os.GetFileType(m_file); }

  // A read-only file loses nothing when its handle fails to close, so that is not reported.
  void Close();

  // The full path of the open file, empty before the first successful Open.
  const std::wstring& FullPath() const { return m_fullPath; }

 private:
  // The full form of `fileName` into m_fullPath, or false and why the name is refused before the
  // system is asked to open it.
  bool FullForm(const wchar_t* fileName, DWORD& refusal);
  bool Fail(FileFailure& failure, const wchar_t* name) const;

  Platform& m_os;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  std::wstring m_fullPath;
};

// Gives a piece of a text in the language the program speaks.
using FileWording = std::wstring (*)(const wchar_t* piece);

// The words of an error while a file is read: its full path and the cause. `ownCause`, when
// given, is a cause of the program's own that no code describes; otherwise `description` is the
// system's description of `error` (trailing line ends and blanks are dropped) and, without one,
// the cause is the code alone. `wording`, when given, gives each of the text's own pieces (the
// own cause among them) in the language spoken; each is as written here otherwise.
std::wstring FileErrorText(const wchar_t* fullPath, DWORD error, const wchar_t* ownCause,
                           const wchar_t* description, FileWording wording = nullptr);

}  // namespace platform
