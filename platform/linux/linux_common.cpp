// Construction and release, texts, the debugger output and the heap.
#include <unistd.h>

#include <cstdlib>
#include <cwctype>
#include <utility>

#include "platform/guid_text.h"
#include "platform/linux/linux_platform.h"

namespace platform::linux_os {

LinuxPlatform::LinuxPlatform(Roots roots, DebugOutput debugOutput)
    : m_roots(std::move(roots)), m_debugOutput(std::move(debugOutput)) {}

LinuxPlatform::~LinuxPlatform() {
  for (const int fd : m_descriptors) close(fd);
}

int LinuxPlatform::StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) {
  return FormatGuid(guid, text, capacity);
}

int LinuxPlatform::lstrcmpiW(const wchar_t* first, const wchar_t* second) {
  if (first == nullptr) first = L"";
  if (second == nullptr) second = L"";
  for (;; ++first, ++second) {
    const auto a = std::towlower(static_cast<std::wint_t>(*first));
    const auto b = std::towlower(static_cast<std::wint_t>(*second));
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

void LinuxPlatform::OutputDebugStringW(const wchar_t* text) {
  if (m_debugOutput) m_debugOutput(text != nullptr ? text : L"");
}

void* LinuxPlatform::HeapAlloc(SIZE_T bytes) {
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) m_lastError = ERROR_NOT_ENOUGH_MEMORY;
  return block;
}

BOOL LinuxPlatform::HeapFree(void* block) {
  std::free(block);
  return TRUE;
}

}  // namespace platform::linux_os
