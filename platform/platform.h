// The seam between the tool's logic and the operating system. Each operation keeps the name,
// arguments, results and error codes of the Win32 call it stands for, so the Win32 side is a
// one-line pass-through (save where Wine's writes to a device differ from Windows', see
// DrainDevice) and the in-memory side can be described by tests as data.
#pragma once

#include "platform/win32_types.h"

namespace platform {

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // The error code of the latest failing operation on this thread. Every operation below that
  // fails sets it, so a caller may ask right after the failure; a success may leave it as it was,
  // except where an operation says it sets ERROR_SUCCESS.
  virtual DWORD GetLastError() = 0;

  // ---- Device setup (setupapi) ----

  // The present devices with an interface of `classGuid`; the lookups pass the USB printer class
  // and DIGCF_PRESENT | DIGCF_DEVICEINTERFACE. INVALID_HANDLE_VALUE on failure. A set is a
  // snapshot: a device that comes or goes later does not change it.
  virtual HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator,
                                        HWND parent, DWORD flags) = 0;
  // The device at `memberIndex` into `device`, whose cbSize must be sizeof(SP_DEVINFO_DATA)
  // (else FALSE, ERROR_INVALID_USER_BUFFER). Past the last device: FALSE, ERROR_NO_MORE_ITEMS.
  virtual BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) = 0;
  // The device's instance identifier ("USB\VID_0525&PID_A4A8\..."), null-terminated, into
  // `capacity` characters. Too small a buffer: FALSE, ERROR_INSUFFICIENT_BUFFER, and
  // `requiredSize` (when given) the characters needed with the null.
  virtual BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device,
                                           wchar_t* instanceId, DWORD capacity,
                                           DWORD* requiredSize) = 0;
  // The interface of `interfaceClass` at `memberIndex`, of `device` or, with a null device, of
  // the whole set, into `deviceInterface` (cbSize sizeof(SP_DEVICE_INTERFACE_DATA), else FALSE,
  // ERROR_INVALID_USER_BUFFER). Past the last: FALSE, ERROR_NO_MORE_ITEMS; the path lookup goes
  // on past any other error.
  virtual BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device,
                                           const GUID* interfaceClass, DWORD memberIndex,
                                           SP_DEVICE_INTERFACE_DATA* deviceInterface) = 0;
  // The size query: a null `detail` and a `detailSize` of 0 give FALSE with
  // ERROR_INSUFFICIENT_BUFFER and the record's size in `requiredSize`. The read: `detail->cbSize`
  // must be the record's fixed part (sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W), else FALSE,
  // ERROR_INVALID_USER_BUFFER) and `detailSize` at least the reported size (else FALSE,
  // ERROR_INSUFFICIENT_BUFFER); DevicePath is then the null-terminated device path.
  virtual BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set,
                                                SP_DEVICE_INTERFACE_DATA* deviceInterface,
                                                SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                                DWORD detailSize, DWORD* requiredSize,
                                                SP_DEVINFO_DATA* device) = 0;
  // Releases a set; FALSE, ERROR_INVALID_HANDLE for one that is not open.
  virtual BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) = 0;

  // ---- Registry (advapi32), read only ----

  // ERROR_SUCCESS and the key, or an error code (ERROR_FILE_NOT_FOUND for a key that is not
  // there); never creates a key.
  virtual LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access,
                                HKEY* key) = 0;
  // ERROR_SUCCESS with the value's type, bytes and size; ERROR_FILE_NOT_FOUND for a value that is
  // not there; ERROR_MORE_DATA when the value is larger than `*size` (the port number is read into
  // four bytes, so a larger value counts as absent).
  virtual LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type,
                                   BYTE* data, DWORD* size) = 0;
  virtual LSTATUS RegCloseKey(HKEY key) = 0;

  // ---- Texts (ole32, kernel32) and the debugger output ----

  // The GUID in braces and upper-case hexadecimal (38 characters) with its null; 0 when
  // `capacity` is under 39. Gives the characters written, the null included.
  virtual int StringFromGUID2(const GUID& guid, wchar_t* text, int capacity) = 0;
  // Below, equal or above zero, without regard to case.
  virtual int lstrcmpiW(const wchar_t* first, const wchar_t* second) = 0;
  virtual void OutputDebugStringW(const wchar_t* text) = 0;

  // ---- The process heap ----

  // Null, with ERROR_NOT_ENOUGH_MEMORY, when the block cannot be had.
  virtual void* HeapAlloc(SIZE_T bytes) = 0;
  virtual BOOL HeapFree(void* block) = 0;

  // ---- Files and devices (kernel32) ----

  // INVALID_HANDLE_VALUE on failure, with the system's code: ERROR_FILE_NOT_FOUND,
  // ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ...
  virtual HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share,
                             SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                             HANDLE templateFile) = 0;
  // Synchronous: `read` gives the bytes read, fewer than asked only at the end of the file.
  virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                        OVERLAPPED* overlapped) = 0;
  // Synchronous: sets `written` to 0 first; on success it gives the bytes the device took, all
  // of them unless the device took fewer without failing. A failure leaves it at 0, so the
  // transfer judges a write by its count alone. Under Wine a write to a device may return with
  // its last bytes still queued in the host's driver: see DrainDevice.
  virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                         OVERLAPPED* overlapped) = 0;
  virtual BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) = 0;
  // FILE_TYPE_DISK for a file of a file system, FILE_TYPE_CHAR for a device, FILE_TYPE_PIPE;
  // FILE_TYPE_UNKNOWN, with the last error set, when the handle cannot be asked.
  virtual DWORD GetFileType(HANDLE file) = 0;
  // Not a call of Win32's: waits until every byte that the writes to `device` took has left the
  // host for the device, so that a close straight after drops none of them; made once, after the
  // last write and before the close. Where a device write returns only once its driver has sent
  // the bytes (Windows; the Linux side's blocking writes), and for a handle that is no device,
  // there is nothing to wait for: TRUE at once. Under Wine a host's device node is written
  // without blocking: the Linux USB printer driver still holds the last transfer when the write
  // returns, and cancels it at the close. FALSE, with the system's code, when the device went
  // away before its queue drained or in the moment after, while the host may not know it yet (a
  // printer pulled with the tail in flight fails that transfer before its hub reports the loss),
  // so under Wine a drain lasts at least that moment: the bytes taken then count as not all
  // sent. A transfer that failed while the device stayed is not seen here.
  virtual BOOL DrainDevice(HANDLE device) = 0;
  // Synchronous: the device's answer to the control code, its bytes in `out` and their count in
  // `returned` (set to 0 first). FALSE with the system's code when the handle's device does not
  // take the code (ERROR_INVALID_FUNCTION, or ERROR_NOT_SUPPORTED; a file of a file system takes
  // none of the printer's) or the answer does not fit `outSize` (ERROR_INSUFFICIENT_BUFFER). For
  // IOCTL_USBPRINT_GET_1284_ID the answer is the printer's IEEE 1284 device id as it sends it:
  // two bytes of length, most significant first, that count themselves, then "KEY:value;" pairs.
  virtual BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                               DWORD outSize, DWORD* returned, OVERLAPPED* overlapped) = 0;
  virtual BOOL CloseHandle(HANDLE handle) = 0;
  // The full form of `name` into `capacity` characters: its length without the null. Too small a
  // buffer (or a null one) is left alone, and the result is the capacity needed, null included;
  // 0 on failure.
  virtual DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                                 wchar_t** filePart) = 0;
  // Not a call of Win32's: the longest file name, in characters with its terminating null, that
  // the read-only file object opens. MAX_PATH where that is the system's limit, as on Windows; 0
  // where the system judges each name itself and says why it refuses one.
  virtual DWORD FileNameLimit() { return MAX_PATH; }
  // Not a call of Win32's: the system's own code for the latest failing open, read or write, as
  // the system's error texts take it; 0 when the latest open was refused before the system was
  // asked. Where the seam's codes are the system's own, as on Windows, it is GetLastError's.
  virtual int SystemError() { return static_cast<int>(GetLastError()); }

  // ---- Named objects (kernel32) ----

  // A name in the "Global\" namespace is one of the machine, shared by every user's processes;
  // any other is shared by the user's session. A mutex lives while any process holds a handle to
  // it; when the name is taken already the handle refers to the existing one and the last error
  // is ERROR_ALREADY_EXISTS (ERROR_SUCCESS otherwise). Closed with CloseHandle; null on failure.
  virtual HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                              const wchar_t* name) = 0;

  // ---- Device notifications (user32) ----

  // Asks the system to post WM_DEVICECHANGE to `recipient` (a window: `flags`
  // DEVICE_NOTIFY_WINDOW_HANDLE) as interfaces of one class arrive (DBT_DEVICEARRIVAL) and go
  // (DBT_DEVICEREMOVECOMPLETE). `filter` is a DEV_BROADCAST_DEVICEINTERFACE_W with dbcc_size its
  // sizeof, dbcc_devicetype DBT_DEVTYP_DEVICEINTERFACE and dbcc_classguid the class; anything
  // else fails with ERROR_INVALID_PARAMETER. The registration, released with
  // UnregisterDeviceNotification; null with the system's code on failure, or where the system has
  // no such notice (ERROR_CALL_NOT_IMPLEMENTED). A system may register and still tell nothing
  // (Wine, of the printers written into its registry): a waiter lists the printers again on a
  // timer whatever it hears.
  virtual HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, void* filter, DWORD flags) = 0;
  // FALSE, ERROR_INVALID_HANDLE, for a registration that is not held.
  virtual BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) = 0;
};

}  // namespace platform
