// The seam between the tool's logic and the operating system. Each operation keeps the name,
// arguments, results and error codes of the Win32 call it stands for, so the Win32 side is a
// one-line pass-through (save where Wine's writes to a device differ from Windows', see there)
// and the in-memory side can be described by tests as data.
#pragma once

#include "platform/win32_types.h"

namespace platform {

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // The error code of the latest failing operation on this thread.
  virtual DWORD GetLastError() = 0;

  // Device setup (setupapi).
  virtual HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator,
                                        HWND parent, DWORD flags) = 0;
  virtual BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) = 0;
  virtual BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                           wchar_t* instanceId, DWORD capacity,
                                           DWORD* requiredSize) = 0;
  virtual BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                           const GUID* interfaceClass, DWORD memberIndex,
                                           SP_DEVICE_INTERFACE_DATA* deviceInterface) = 0;
  virtual BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                DWORD detailSize, DWORD* requiredSize,
                                                SP_DEVINFO_DATA* device) = 0;
  virtual BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) = 0;

  // Registry (advapi32), read only.
  virtual LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                                HKEY* key) = 0;
  virtual LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                                   BYTE* data, DWORD* size) = 0;
  virtual LSTATUS RegCloseKey(HKEY key) = 0;

  // Texts (ole32, kernel32) and the debugger output.
  virtual int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) = 0;
  virtual int lstrcmpiW(const wchar_t* first, const wchar_t* second) = 0;
  virtual void OutputDebugStringW(const wchar_t* text) = 0;

  // The process heap.
  virtual void* HeapAlloc(SIZE_T bytes) = 0;
  virtual BOOL HeapFree(void* block) = 0;

  // Files and devices (kernel32).
  virtual HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share,
                             SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                             HANDLE templateFile) = 0;
  virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                        OVERLAPPED* overlapped) = 0;
  virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                         OVERLAPPED* overlapped) = 0;
  virtual BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) = 0;
  // FILE_TYPE_DISK for a file of a file system, FILE_TYPE_CHAR for a device, FILE_TYPE_PIPE;
  // FILE_TYPE_UNKNOWN, with the last error set, when the handle cannot be asked.
  virtual DWORD GetFileType(HANDLE file) = 0;
  virtual BOOL CloseHandle(HANDLE handle) = 0;
  virtual DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                                 wchar_t** filePart) = 0;
  // Not a call of Win32's: the longest file name, in characters with its terminating null, that
  // the file object (CFile) opens. MAX_PATH where that is the system's limit, as on Windows; 0
  // where the system judges each name itself and says why it refuses one.
  virtual DWORD FileNameLimit() { return MAX_PATH; }

  // Named objects (kernel32): a name in the "Global\" namespace is one of the machine, shared by
  // every user's processes; any other is shared by the user's session. A mutex lives while
  // any process holds a handle to it; when the name is taken already the handle refers to the
  // existing one and the last error is ERROR_ALREADY_EXISTS (ERROR_SUCCESS otherwise). Closed
  // with CloseHandle; null on failure.
  virtual HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                              const wchar_t* name) = 0;
};

}  // namespace platform
