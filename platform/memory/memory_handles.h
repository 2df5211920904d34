// The handles the in-memory platform gives out for files, devices and mutexes: distinct numbers,
// never reused, far from 0 and from the platform's other kinds of handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/win32_types.h"

namespace platform::memory {

struct MemoryFile;
struct MemoryDevice;

// What an open handle refers to.
struct OpenHandle {
  std::wstring name;
  MemoryFile* file = nullptr;
  MemoryDevice* device = nullptr;
  bool mutex = false;  // `name` is then the mutex's name
  DWORD access = 0;
  DWORD share = 0;
  ULONGLONG position = 0;
};

struct HandleTable {
  // Open handles by their number.
  std::map<std::uintptr_t, OpenHandle> open;
  std::uintptr_t issued = 0;
  // CloseHandle calls on a handle that is not open (closed twice, never opened).
  int invalidCloses = 0;

  HANDLE Issue(const OpenHandle& opened);
  // The entry of an open handle; null for one that is not open.
  OpenHandle* Find(HANDLE handle);
  // The file or device an open handle refers to; null for one that is not open, or a mutex's.
  OpenHandle* Stream(HANDLE handle);
  // Forgets an open handle, giving what it was named; false (counted) for one that is not open.
  bool Close(HANDLE handle, std::wstring& name);
  // True while a handle refers to the named mutex.
  bool HoldsMutex(const std::wstring& name) const;
  // True when every handle issued has been closed, each exactly once.
  bool AllClosed() const { return open.empty() && invalidCloses == 0; }
};

}  // namespace platform::memory
