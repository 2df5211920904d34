/*
 * Puts the Platform seam on the real Win32 API: nearly every override passes its arguments
 * unchanged to the global function of the same name and returns its result. HeapAlloc and HeapFree
 * use the process heap, which the seam's calls do not name, and DeviceIoControl clears the
 * returned count before the call. DrainDevice does work only under Wine, for a character device.
 * One instance, built on the first call to Win32Platform, serves the whole program and learns
 * once, at construction, whether it runs on Wine.
 */
#include "platform/win32/win32_platform.h"

#include <objbase.h>

namespace platform {
namespace {

// Wine's ntdll exports wine_get_version and Windows' does not; GetModuleHandleW only looks up a
// module already in the process, so nothing is loaded and no reference needs freeing.
bool RunsOnWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Win32 final : public Platform {
 public:
  // Forwarded untouched, so it still reports the calling thread's last failure; a caller must read
  // it before any other platform call that may overwrite it.
  DWORD GetLastError() override { return ::GetLastError(); }

  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, HWND parent,
                                DWORD flags) override {
    return ::SetupDiGetClassDevsW(classGuid, enumerator, parent, flags);
  }
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) override {
    return ::SetupDiEnumDeviceInfo(set, memberIndex, device);
  }
  BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, wchar_t* instanceId,
                                   DWORD capacity, DWORD* requiredSize) override {
    return ::SetupDiGetDeviceInstanceIdW(set, device, instanceId, capacity, requiredSize);
  }
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface) override {
    return ::SetupDiEnumDeviceInterfaces(set, device, interfaceClass, memberIndex, deviceInterface);
  }
  BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                        DWORD* requiredSize, SP_DEVINFO_DATA* device) override {
    return ::SetupDiGetDeviceInterfaceDetailW(set, deviceInterface, detail, detailSize,
                                              requiredSize, device);
  }
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
    return ::SetupDiDestroyDeviceInfoList(set);
  }

  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                        HKEY* key) override {
    return ::RegOpenKeyExW(root, subKey, options, access, key);
  }
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size) override {
    return ::RegQueryValueExW(key, valueName, reserved, type, data, size);
  }
  LSTATUS RegCloseKey(HKEY key) override { return ::RegCloseKey(key); }

  int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) override {
    return ::StringFromGUID2(guid, text, capacity);
  }
  int lstrcmpiW(const wchar_t* first, const wchar_t* second) override {
    return ::lstrcmpiW(first, second);
  }
  void OutputDebugStringW(const wchar_t* text) override { ::OutputDebugStringW(text); }

  // Both use the process heap, so a block from this HeapAlloc must go back through this HeapFree;
  // flags of 0 make a failed allocation return null rather than raise.
  void* HeapAlloc(SIZE_T bytes) override { return ::HeapAlloc(::GetProcessHeap(), 0, bytes); }
  BOOL HeapFree(void* block) override { return ::HeapFree(::GetProcessHeap(), 0, block); }

  HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) override {
    return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
  }
  BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                OVERLAPPED* overlapped) override {
    return ::ReadFile(file, buffer, toRead, read, overlapped);
  }
  BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                 OVERLAPPED* overlapped) override {
    return ::WriteFile(file, buffer, toWrite, written, overlapped);
  }
  BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) override {
    return ::GetFileSizeEx(file, size);
  }
  DWORD GetFileType(HANDLE file) override { return ::GetFileType(file); }
  // Under Wine a null write waits until the host's node takes writes again, that is until what
  // came before has gone out, and fails once the device went away. A printer pulled with the
  // tail in flight fails that transfer before its hub reports the loss, and the driver takes the
  // failed transfer for one that went out: a second null write, once the hub has had time to
  // report, sees the printer gone.
  BOOL DrainDevice(HANDLE device) override {
    // On Windows, and for any handle that is not a character device, such as a disk file, there is
    // nothing to wait for and the drain succeeds at once.
    if (!m_onWine || ::GetFileType(device) != FILE_TYPE_CHAR) return TRUE;
    // A failed first write means the device is already gone, so no second write is needed.
    if (NullWrite(device) == FALSE) return FALSE;
    ::Sleep(kLossReportMs);
    // Its result is the drain's: FALSE here is the loss the first write could not yet see.
    return NullWrite(device);
  }
  BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                       DWORD* returned, OVERLAPPED* overlapped) override {
    // Cleared first so that a caller reading the count after a failed call reads 0, not what the
    // variable held before.
    if (returned != nullptr) *returned = 0;
    return ::DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
  }
  BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }
  DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                         wchar_t** filePart) override {
    return ::GetFullPathNameW(name, capacity, buffer, filePart);
  }
  HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                      const wchar_t* name) override {
    return ::CreateMutexW(security, initialOwner, name);
  }
  HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, void* filter, DWORD flags) override {
    return ::RegisterDeviceNotificationW(recipient, filter, flags);
  }
  BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) override {
    return ::UnregisterDeviceNotification(notification);
  }

 private:
  // A hub is polled for its ports' changes up to every 256 ms: by twice that the host knows.
  static constexpr DWORD kLossReportMs = 500;

  // A zero-byte synchronous write: nothing is sent, but the call still waits on the device; `none`
  // only gives the buffer a valid address.
  static BOOL NullWrite(HANDLE device) {
    BYTE none = 0;
    DWORD written = 0;
    return ::WriteFile(device, &none, 0, &written, nullptr);
  }

  // Set once, when the single instance is built, so DrainDevice never looks up ntdll again.
  const bool m_onWine = RunsOnWine();
};

}  // namespace

Platform& Win32Platform() {
  // A function-local static: it is built on the first call, its initialisation runs once even if
  // threads race, and every caller shares it for the rest of the run.
  static Win32 instance;
  return instance;
}

}  // namespace platform
