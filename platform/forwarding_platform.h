// A platform that passes every operation on to another one: the base of decorators that record or
// alter a few operations and override only those.
#pragma once

#include "platform/platform.h"

namespace platform {

// Each override hands its arguments to the wrapped platform unchanged and returns its result, so a
// bare ForwardingPlatform behaves exactly as the inner one. Handles, device sets, registry keys
// and heap blocks come from the inner platform and go back to it. A subclass that overrides an
// opening call (CreateFileW, CreateMutexW, RegOpenKeyExW, SetupDiGetClassDevsW, HeapAlloc) to give
// out values of its own must also override every call that later takes those values.
class ForwardingPlatform : public Platform {
 public:
  // Only a reference is kept, so the inner platform must outlive this object and nothing is copied
  // from it; explicit keeps a Platform& from turning into a decorator implicitly.
  explicit ForwardingPlatform(Platform& inner) : m_inner(inner) {}

  // Reports the inner platform's last error: a subclass that fails an operation without calling
  // inner should override this too, or callers read whatever the inner platform last set.
  DWORD GetLastError() override { return m_inner.GetLastError(); }

  HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, HWND parent,
                                DWORD flags) override {
    return m_inner.SetupDiGetClassDevsW(classGuid, enumerator, parent, flags);
  }
  BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) override {
    return m_inner.SetupDiEnumDeviceInfo(set, memberIndex, device);
  }
  BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, wchar_t* instanceId,
                                   DWORD capacity, DWORD* requiredSize) override {
    return m_inner.SetupDiGetDeviceInstanceIdW(set, device, instanceId, capacity, requiredSize);
  }
  BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                   const GUID* interfaceClass, DWORD memberIndex,
                                   SP_DEVICE_INTERFACE_DATA* deviceInterface) override {
    return m_inner.SetupDiEnumDeviceInterfaces(set, device, interfaceClass, memberIndex,
                                               deviceInterface);
  }
  BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                        DWORD* requiredSize, SP_DEVINFO_DATA* device) override {
    return m_inner.SetupDiGetDeviceInterfaceDetailW(set, deviceInterface, detail, detailSize,
                                                    requiredSize, device);
  }
  BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
    return m_inner.SetupDiDestroyDeviceInfoList(set);
  }

  LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                        HKEY* key) override {
    return m_inner.RegOpenKeyExW(root, subKey, options, access, key);
  }
  LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size) override {
    return m_inner.RegQueryValueExW(key, valueName, reserved, type, data, size);
  }
  LSTATUS RegCloseKey(HKEY key) override { return m_inner.RegCloseKey(key); }

  int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) override {
    return m_inner.StringFromGUID2(guid, text, capacity);
  }
  int lstrcmpiW(const wchar_t* first, const wchar_t* second) override {
    return m_inner.lstrcmpiW(first, second);
  }
  void OutputDebugStringW(const wchar_t* text) override { m_inner.OutputDebugStringW(text); }

  // The pair forward together, so a block from the inner HeapAlloc is freed by the inner HeapFree;
  // a subclass overriding one of them must override the other.
  void* HeapAlloc(SIZE_T bytes) override { return m_inner.HeapAlloc(bytes); }
  BOOL HeapFree(void* block) override { return m_inner.HeapFree(block); }

  HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) override {
    return m_inner.CreateFileW(name, access, share, security, disposition, flags, templateFile);
  }
  BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                OVERLAPPED* overlapped) override {
    return m_inner.ReadFile(file, buffer, toRead, read, overlapped);
  }
  BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                 OVERLAPPED* overlapped) override {
    return m_inner.WriteFile(file, buffer, toWrite, written, overlapped);
  }
  BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) override {
    return m_inner.GetFileSizeEx(file, size);
  }
  DWORD GetFileType(HANDLE file) override { return m_inner.GetFileType(file); }
  BOOL DrainDevice(HANDLE device) override { return m_inner.DrainDevice(device); }
  BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                       DWORD* returned, OVERLAPPED* overlapped) override {
    return m_inner.DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
  }
  // Closes through the inner platform whatever handle it is given, those from CreateFileW and
  // CreateMutexW alike.
  BOOL CloseHandle(HANDLE handle) override { return m_inner.CloseHandle(handle); }
  DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                         wchar_t** filePart) override {
    return m_inner.GetFullPathNameW(name, capacity, buffer, filePart);
  }
  DWORD FileNameLimit() override { return m_inner.FileNameLimit(); }
  // Read from the inner platform like GetLastError, so an overridden call that fails on its own
  // does not change it.
  int SystemError() override { return m_inner.SystemError(); }
  HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                      const wchar_t* name) override {
    return m_inner.CreateMutexW(security, initialOwner, name);
  }
  // The handle returned goes unchanged to the inner UnregisterDeviceNotification, so the two are
  // overridden together or not at all.
  HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, void* filter, DWORD flags) override {
    return m_inner.RegisterDeviceNotificationW(recipient, filter, flags);
  }
  BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) override {
    return m_inner.UnregisterDeviceNotification(notification);
  }

 private:
  // The wrapped platform, reached on every call; as a reference it is never reseated, which also
  // leaves the class without copy assignment.
  Platform& m_inner;
};

}  // namespace platform
