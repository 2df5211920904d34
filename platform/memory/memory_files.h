// Files and devices that the in-memory platform opens by path.
//
// Files are read-only and found by their full path, resolved against currentDirectory as
// GetFullPathNameW does; devices are found by their device path as given ("\\?\usb#..."). Names
// compare without regard to case. Handles are distinct numbers, never reused; share modes are
// honoured between the handles of this world.
//
// Opens, closes, drains and control requests go to the platform's journal as "CreateFileW <name>",
// "CreateFileW <name> failed <code>", "CreateMutexW <name>", "CloseHandle <name>", "DrainDevice
// <name>" and "DeviceIoControl <name>", a file's name in its full form. Reads and writes do not (a
// transfer makes thousands): the file and device records count them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/memory/memory_handles.h"
#include "platform/memory/memory_setup.h"
#include "platform/platform.h"

namespace platform::memory {

struct MemoryFile {
  std::vector<BYTE> bytes;
  // When set, the file claims this length and reads give synthetic bytes; `bytes` is unused.
  std::optional<ULONGLONG> claimedLength;

  // When set, GetFileSizeEx answers this whatever the content holds, as a file of /proc or /sys
  // does (0, or a page, for a few bytes).
  std::optional<ULONGLONG> reportedSize;

  // What GetFileType answers for it: a pipe or a console stand in a file's place this way.
  DWORD fileType = FILE_TYPE_DISK;
  // Another program holds the file open without sharing: every open fails with
  // ERROR_SHARING_VIOLATION.
  bool heldByOtherProgram = false;
  // When not ERROR_SUCCESS, GetFileSizeEx fails with it.
  DWORD sizeError = ERROR_SUCCESS;
  // ReadFile call number `failReadAt` (0-based, over all handles) fails with readError.
  int failReadAt = -1;
  DWORD readError = ERROR_GEN_FAILURE;
  // Before ReadFile call number `shrinkAtRead` the file is cut to shrinkToLength bytes, as if
  // another program truncated it while it is read.
  int shrinkAtRead = -1;
  ULONGLONG shrinkToLength = 0;

  // What happened.
  int readCalls = 0;

  ULONGLONG Length() const { return claimedLength ? *claimedLength : bytes.size(); }
};

struct MemoryDevice {
  // When not ERROR_SUCCESS, CreateFileW fails with it.
  DWORD openError = ERROR_SUCCESS;
  // WriteFile call number `shortWriteAt` (0-based) takes only shortWriteTakes bytes and succeeds.
  int shortWriteAt = -1;
  DWORD shortWriteTakes = 0;
  // From WriteFile call number `failWritesFrom` on, every write fails with writeError, having
  // taken nothing, as an unplugged or full device does.
  int failWritesFrom = -1;
  DWORD writeError = ERROR_GEN_FAILURE;
  // When not ERROR_SUCCESS, DrainDevice fails with it, as when the printer went away while the
  // last transfer was still queued in the host's driver.
  DWORD drainError = ERROR_SUCCESS;
  // Its IEEE 1284 device id, the "KEY:value;" text that IOCTL_USBPRINT_GET_1284_ID answers
  // behind its two bytes of length; empty: the device takes no such request
  // (ERROR_INVALID_FUNCTION).
  std::string ieee1284Id;
  // Compare what arrives with the synthetic stream instead of storing it, for streams too large
  // to keep.
  bool expectSynthetic = false;

  // What happened: the length asked of every WriteFile call, the bytes taken (unless
  // expectSynthetic) and how many, and whether they all matched the synthetic stream.
  std::vector<DWORD> writeLengths;
  std::vector<BYTE> received;
  ULONGLONG receivedCount = 0;
  bool matchedSynthetic = true;
  // For each DrainDevice call, how many WriteFile calls came before it.
  std::vector<std::size_t> drainedAfterWrites;
};

struct FileWorld {
  // Against which relative names are resolved; a drive-absolute path without a trailing backslash.
  std::wstring currentDirectory = L"C:\\work";

  // Names compare without regard to case, as the platform's do.
  std::map<std::wstring, MemoryFile, CaseInsensitiveLess> files;      // by full path
  std::map<std::wstring, MemoryDevice, CaseInsensitiveLess> devices;  // by device path

  // Each replaces what was there by that name; a relative name is resolved now.
  MemoryFile& AddFile(const std::wstring& fullPath, std::vector<BYTE> bytes);
  // A file of `length` synthetic bytes that are never stored.
  MemoryFile& AddSyntheticFile(const std::wstring& fullPath, ULONGLONG length);
  MemoryDevice& AddDevice(const std::wstring& devicePath);

  // Names of mutexes that other processes hold; names compare exactly, as the platform's do.
  std::set<std::wstring> mutexesHeldElsewhere;

  // The full form of `name` (see full_path.h), against currentDirectory.
  std::wstring FullPath(const std::wstring& name) const;

  // What is open: files, devices and mutexes.
  HandleTable handles;
};

}  // namespace platform::memory
