// Construction and release, texts, the debugger output and the heap.
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/guid_text.h"
#include "platform/ignoring_case.h"
#include "platform/linux/linux_platform.h"

namespace platform::linux_os {

LinuxPlatform::LinuxPlatform(Roots roots, DebugOutput debugOutput)
    : SetupEmulation(SysfsRules()),
      m_roots(std::move(roots)),
      m_debugOutput(std::move(debugOutput)) {}

// Closes every descriptor still issued, so handles the caller never closed do not outlive the
// platform.
LinuxPlatform::~LinuxPlatform() {
  for (const int fd : m_descriptors) close(fd);
}

int LinuxPlatform::StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) {
  return FormatGuid(guid, text, capacity);
}

int LinuxPlatform::lstrcmpiW(const wchar_t* first, const wchar_t* second) {
  return CompareIgnoringCase(first, second);
}

void LinuxPlatform::OutputDebugStringW(const wchar_t* text) {
  // A null text is passed on as empty; with no callback the text is dropped.
  if (m_debugOutput) m_debugOutput(text != nullptr ? text : L"");
}

void* LinuxPlatform::HeapAlloc(SIZE_T bytes) {
  // A request for zero bytes still takes one, since malloc(0) may return null, and that would read
  // as a failure.
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) m_lastError = ERROR_NOT_ENOUGH_MEMORY;
  return block;
}

BOOL LinuxPlatform::HeapFree(void* block) {
  // free ignores a null block, so this never fails.
  std::free(block);
  return TRUE;
}

}  // namespace platform::linux_os
