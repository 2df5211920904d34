// The in-memory platform's texts, debugger output and heap, and the release check.
#include <algorithm>
#include <cstring>

#include "platform/guid_text.h"
#include "platform/memory/memory_platform.h"

namespace platform::memory {
namespace {

// At least this many bytes after each block's end are filled with kGuardByte. HeapFree counts an
// overrun when any of them has changed.
constexpr std::size_t kGuardBytes = 32;
constexpr BYTE kGuardByte = 0xFD;

// Blocks are arrays of max_align_t, so every address handed out is aligned for any type.
BYTE* BytesOf(const std::unique_ptr<std::max_align_t[]>& storage) {
  return reinterpret_cast<BYTE*>(storage.get());
}

}  // namespace

int MemoryPlatform::StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) {
  return FormatGuid(guid, text, capacity);
}

int MemoryPlatform::lstrcmpiW(const wchar_t* first, const wchar_t* second) {
  return CompareIgnoringCase(first, second);
}

void MemoryPlatform::OutputDebugStringW(const wchar_t* text) {
  // A null text is journaled as empty rather than read.
  const std::wstring copy = text == nullptr ? std::wstring() : std::wstring(text);
  debugOutput.push_back(copy);
  Note(L"OutputDebugStringW " + copy);
}

void* MemoryPlatform::HeapAlloc(SIZE_T bytes) {
  // heapAllocCalls counts every call, failing ones included, so failHeapAllocAt picks the 0-based
  // call that returns null.
  if (heapAllocCalls++ == failHeapAllocAt) {
    Note(L"HeapAlloc failed");
    return nullptr;
  }
  // Rounds up so that at least kGuardBytes follow the caller's bytes. When max_align_t is 16
  // bytes, 10 bytes give (10+32)/16+1 = 3 units, which is 48 bytes, 38 of them filled.
  const SIZE_T units = (bytes + kGuardBytes) / sizeof(std::max_align_t) + 1;
  LiveBlock block{std::make_unique<std::max_align_t[]>(units), bytes};
  // All bytes past the caller's are filled, both guard and rounding slack, though HeapFree checks
  // only the first kGuardBytes of them.
  std::memset(BytesOf(block.storage) + bytes, kGuardByte, units * sizeof(std::max_align_t) - bytes);
  void* address = block.storage.get();
  m_heapBlocks.emplace(address, std::move(block));
  ++liveHeapBlocks;
  Note(L"HeapAlloc");
  return address;
}

BOOL MemoryPlatform::HeapFree(void* block) {
  if (block == nullptr) return TRUE;  // as the platform: freeing nothing succeeds
  const auto found = m_heapBlocks.find(block);
  // A pointer not from HeapAlloc, or one already freed, fails and leaves the table unchanged.
  if (found == m_heapBlocks.end()) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  const LiveBlock& freed = found->second;
  const BYTE* guard = BytesOf(freed.storage) + freed.bytes;
  if (std::any_of(guard, guard + kGuardBytes, [](BYTE b) { return b != kGuardByte; })) {
    ++heapOverruns;
  }
  m_heapBlocks.erase(found);
  --liveHeapBlocks;
  Note(L"HeapFree");
  return TRUE;
}

bool MemoryPlatform::HeapBlockSize(const void* block, SIZE_T* bytes) const {
  const auto found = m_heapBlocks.find(block);
  if (found == m_heapBlocks.end()) return false;
  if (bytes != nullptr) *bytes = found->second.bytes;
  return true;
}

HDEVNOTIFY MemoryPlatform::RegisterDeviceNotificationW(HANDLE recipient, void* filter,
                                                       DWORD flags) {
  const auto* asked = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
  if (recipient == nullptr || asked == nullptr || flags != DEVICE_NOTIFY_WINDOW_HANDLE ||
      asked->dbcc_size != sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) ||
      asked->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
    lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  if (failDeviceNotification != ERROR_SUCCESS) {
    lastError = failDeviceNotification;
    Note(L"RegisterDeviceNotificationW failed");
    return nullptr;
  }
  // Handles are counter values starting at 1, so none is null and none repeats.
  const auto handle = reinterpret_cast<HDEVNOTIFY>(++m_notificationsMade);
  deviceNotifications.emplace(handle, asked->dbcc_classguid);
  Note(L"RegisterDeviceNotificationW");
  return handle;
}

BOOL MemoryPlatform::UnregisterDeviceNotification(HDEVNOTIFY notification) {
  // Unknown or already unregistered handles fail.
  if (deviceNotifications.erase(notification) == 0) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  Note(L"UnregisterDeviceNotification");
  return TRUE;
}

bool MemoryPlatform::AllReleased() const {
  // Tests call this after the code under test has run. It holds only when device sets, registry
  // keys, heap blocks, file, device and mutex handles, and notifications have all been given back.
  return OpenDeviceSets() == 0 && OpenKeys() == 0 && liveHeapBlocks == 0 && m_heapBlocks.empty() &&
         files.handles.AllClosed() && deviceNotifications.empty();
}

}  // namespace platform::memory
