// The in-memory platform's handle table (see memory_handles.h).
#include "platform/memory/memory_handles.h"

#include <algorithm>

namespace platform::memory {
namespace {

// Handle numbers start here and rise by kHandleStep, so none is null.
constexpr std::uintptr_t kFirstHandle = 0x7F1E0000;
constexpr std::uintptr_t kHandleStep = 4;

}  // namespace

HANDLE HandleTable::Issue(const OpenHandle& opened) {
  // issued only grows, so a closed handle's number is never issued again.
  const std::uintptr_t number = kFirstHandle + kHandleStep * issued++;
  open.emplace(number, opened);
  return reinterpret_cast<HANDLE>(number);
}

OpenHandle* HandleTable::Find(HANDLE handle) {
  const auto entry = open.find(reinterpret_cast<std::uintptr_t>(handle));
  return entry == open.end() ? nullptr : &entry->second;
}

OpenHandle* HandleTable::Stream(HANDLE handle) {
  OpenHandle* opened = Find(handle);
  // Mutex handles are found but are not streams, so reads, writes and size queries on them fail.
  return opened == nullptr || opened->mutex ? nullptr : opened;
}

bool HandleTable::Close(HANDLE handle, std::wstring& name) {
  const auto entry = open.find(reinterpret_cast<std::uintptr_t>(handle));
  if (entry == open.end()) {
    // Counts closes of unknown or already closed handles, for tests to check.
    ++invalidCloses;
    return false;
  }
  name = entry->second.name;
  open.erase(entry);
  return true;
}

bool HandleTable::HoldsMutex(const std::wstring& name) const {
  // Mutex names compare exactly, unlike file names.
  return std::any_of(open.begin(), open.end(), [&name](const auto& entry) {
    return entry.second.mutex && entry.second.name == name;
  });
}

}  // namespace platform::memory
