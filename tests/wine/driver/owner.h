// Owns one handle of the system and releases it when it goes out of scope.
#pragma once

#include <windows.h>

namespace driver {

template <typename H, BOOL(WINAPI* Release)(H)>
class Owner {
 public:
  explicit Owner(H handle) : m_handle(handle) {}
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() {
    if (Valid()) Release(m_handle);
  }
  // Failures give a null handle or, from CreateFile, INVALID_HANDLE_VALUE.
  bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  H Get() const { return m_handle; }

 private:
  H m_handle;
};

using FileHandle = Owner<HANDLE, ::CloseHandle>;
using Library = Owner<HMODULE, ::FreeLibrary>;
using IconHandle = Owner<HICON, ::DestroyIcon>;

}  // namespace driver
