// An in-memory stand-in for the operating system, for the unit tests. A test describes devices,
// interfaces, registry values, files and injected failures as data, runs the logic against it and
// then reads what happened: what was written, what is still open, in which order things occurred.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory/memory_files.h"
#include "platform/memory/memory_setup.h"
#include "platform/platform.h"
#include "platform/setup_emulation.h"

namespace platform::memory {

class MemoryPlatform final : public SetupEmulation {
 public:
  MemoryPlatform();

  SetupWorld setup;  // device sets, devices, interfaces, registry (memory_setup.cpp)
  FileWorld files;   // files and devices opened by path (memory_files.cpp)

  // Events in the order they happened ("HeapFree", "CloseHandle \\?\usb#...", ...), so that a test
  // can check the order of releases and messages. Tests may add their own events with Note().
  std::vector<std::wstring> journal;
  void Note(const std::wstring& event) { journal.push_back(event); }

  // Texts sent to the debugger output, one entry per call.
  std::vector<std::wstring> debugOutput;

  // Heap: blocks still allocated, and allocations that fail (by 0-based call number; -1: none).
  int liveHeapBlocks = 0;
  int heapAllocCalls = 0;
  int failHeapAllocAt = -1;
  // Blocks found written past their end when freed. A block holds exactly the bytes asked for
  // and is followed by guard bytes, so that writing one byte too many is seen, as a rounded-up
  // block would hide it.
  int heapOverruns = 0;

  // Device notifications: the class each live registration asked for, by its handle, and whether
  // the next registrations fail (with this code; ERROR_SUCCESS: they do not). The in-memory world
  // posts no notice: a test that wants one hands the watch its message itself.
  std::map<HDEVNOTIFY, GUID> deviceNotifications;
  DWORD failDeviceNotification = ERROR_SUCCESS;

  // Starts poisoned, as the platform's own tests poison it before each call: every failing
  // emulated call must set it, or a caller that reads it sees this value instead of a code.
  static constexpr DWORD kPoisonedLastError = 0xDEADBEEF;
  DWORD lastError = kPoisonedLastError;

  // True when every device set, key, heap block, handle and notification acquired has been
  // released.
  bool AllReleased() const;

  DWORD GetLastError() override { return lastError; }

  // The device-setup calls that the world records; the others are the emulation's alone.
  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, HWND parent,
                                DWORD flags) override;
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) override;
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface) override;
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override;

  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                        HKEY* key) override;
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size) override;
  LSTATUS RegCloseKey(HKEY key) override;

  int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) override;
  int lstrcmpiW(const wchar_t* first, const wchar_t* second) override;
  void OutputDebugStringW(const wchar_t* text) override;

  void* HeapAlloc(SIZE_T bytes) override;
  BOOL HeapFree(void* block) override;

  HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) override;
  BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                OVERLAPPED* overlapped) override;
  BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                 OVERLAPPED* overlapped) override;
  BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) override;
  DWORD GetFileType(HANDLE file) override;
  BOOL DrainDevice(HANDLE device) override;
  BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                       DWORD* returned, OVERLAPPED* overlapped) override;
  BOOL CloseHandle(HANDLE handle) override;
  DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                         wchar_t** filePart) override;
  HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                      const wchar_t* name) override;
  HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, void* filter, DWORD flags) override;
  BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) override;

  // True, with the block's size in bytes, for a live heap block of this platform; false otherwise.
  bool HeapBlockSize(const void* block, SIZE_T* bytes) const;

 private:
  // The open file or device of a handle; null, with the last error set, for any other handle.
  OpenHandle* StreamOf(HANDLE handle);

  // The world as the shared emulation sees it, with the failures the test injected.
  class WorldSource final : public SetupSource {
   public:
    explicit WorldSource(MemoryPlatform& os) : m_os(os) {}
    DWORD ListDevices(std::vector<ListedDevice>& devices) override;
    DWORD InterfaceError(DWORD memberIndex) override;
    DWORD PastLastInterfaceError() override;
    DWORD DetailBufferError(const SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                            DWORD detailSize) override;
    LSTATUS OpenKey(const std::wstring& path, DWORD& token) override;
    LSTATUS FindValue(const std::wstring& path, DWORD token, const wchar_t* name,
                      RegistryValue& value) override;

   private:
    MemoryPlatform& m_os;
  };

  SetupSource& Source() override { return m_source; }
  void SetLastError(DWORD error) override { lastError = error; }

  WorldSource m_source{*this};

  // Live heap blocks by address, with their sizes; freed with the platform at the latest.
  struct LiveBlock {
    std::unique_ptr<std::max_align_t[]> storage;
    SIZE_T bytes = 0;
  };
  std::map<const void*, LiveBlock> m_heapBlocks;
  // Registrations are numbered, never reused, so that a double release is seen.
  ULONG_PTR m_notificationsMade = 0;
};

}  // namespace platform::memory
