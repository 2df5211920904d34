// Owners of what the Upgrade command acquires from the platform. Each releases once: explicitly,
// where the order of releases matters, or when it goes out of scope on any other path.
#pragma once

#include "platform/platform.h"

namespace transfer {

class HandleOwner {
 public:
  HandleOwner(platform::Platform& os, HANDLE handle) : m_os(os), m_handle(handle) {}
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  ~HandleOwner() { Close(); }

  bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }
  void Close() {
    if (!IsValid()) return;
    m_os.CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  platform::Platform& m_os;
  HANDLE m_handle;
};

class HeapBlock {
 public:
  HeapBlock(platform::Platform& os, void* block) : m_os(os), m_block(block) {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() { Release(); }

  void* Get() const { return m_block; }
  void Release() {
    if (m_block == nullptr) return;
    m_os.HeapFree(m_block);
    m_block = nullptr;
  }

 private:
  platform::Platform& m_os;
  void* m_block;
};

}  // namespace transfer
