// The seam's Linux side: the device-setup service and the interface keys answered from sysfs
// (the usblp nodes), device and file I/O over POSIX, named mutexes as abstract sockets.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/printer_snapshot.h"
#include "platform/linux/sysfs_printers.h"
#include "platform/platform.h"
#include "platform/setup_emulation.h"

namespace platform::linux_os {

class LinuxPlatform final : public SetupEmulation {
 public:
  // Where the debugger output goes; by default nowhere.
  using DebugOutput = std::function<void(const wchar_t* text)>;

  explicit LinuxPlatform(Roots roots = Roots(), DebugOutput debugOutput = nullptr);
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // A platform object of its own for a send on another thread: the same trees and debugger
  // output, nothing opened.
  LinuxPlatform ForAnotherThread() const { return LinuxPlatform(m_roots, m_debugOutput); }

  // Where the sets and keys find the printers; a PrinterSnapshot on it makes them go over one
  // listing.
  PrinterSource& Printers() { return m_printers; }

  DWORD GetLastError() override { return m_lastError; }
  // The errno of the latest failing system call.
  int SystemError() override { return m_systemError; }
  // For tests, which poison the last error before each call so that a failure that does not set
  // it shows.
  void SetLastError(DWORD error) override { m_lastError = error; }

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
  // Nothing to wait for: devices are opened blocking, and usblp's blocking write returns only once
  // each of its transfers completed, failing with EIO on one that failed and ENODEV once the
  // printer is gone, so nothing is queued when the last write returned. Only a handle that is not
  // open fails.
  BOOL DrainDevice(HANDLE device) override;
  // The Linux lists read the device id from sysfs: no request is taken.
  BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                       DWORD* returned, OVERLAPPED* overlapped) override;
  BOOL CloseHandle(HANDLE handle) override;
  DWORD GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                         wchar_t** filePart) override;
  // Linux takes names up to PATH_MAX bytes, and open(2) says why it refuses a longer one.
  DWORD FileNameLimit() override { return 0; }
  HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initialOwner,
                      const wchar_t* name) override;
  // No window to post to: the Linux programs hear the kernel's device events (PrinterWatch).
  HDEVNOTIFY RegisterDeviceNotificationW(HANDLE /*recipient*/, void* /*filter*/,
                                         DWORD /*flags*/) override {
    m_lastError = ERROR_CALL_NOT_IMPLEMENTED;
    return nullptr;
  }
  BOOL UnregisterDeviceNotification(HDEVNOTIFY /*notification*/) override {
    m_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }

  // What is still held, for tests: device sets, keys and descriptors opened through this object.
  std::size_t OpenObjects() const { return OpenDeviceSets() + OpenKeys() + m_descriptors.size(); }

 private:
  // The usblp nodes as the shared emulation's devices and keys, listed afresh for each set and
  // each key unless a snapshot is held: one device per node with one printer interface, whose key
  // exists only while its printer is present and holds only the port number, the N of its lpN.
  class SysfsSource final : public SetupSource {
   public:
    explicit SysfsSource(PrinterSource& printers) : m_printers(printers) {}
    DWORD ListDevices(std::vector<ListedDevice>& devices) override;
    LSTATUS OpenKey(const std::wstring& path, DWORD& token) override;
    LSTATUS FindValue(const std::wstring& path, DWORD token, const wchar_t* name,
                      RegistryValue& value) override;

   private:
    PrinterSource& m_printers;
  };

  // How the device setup and the keys answer here where the sides differ.
  static SetupRules SysfsRules();
  SetupSource& Source() override { return m_source; }

  BOOL Fail(DWORD error) {
    m_lastError = error;
    return FALSE;
  }
  BOOL FailErrno(int error);
  int Descriptor(HANDLE handle);
  HANDLE Issue(int fd);

  Roots m_roots;
  DebugOutput m_debugOutput;
  DWORD m_lastError = ERROR_SUCCESS;
  PrinterSource m_printers{m_roots};
  SysfsSource m_source{m_printers};
  int m_systemError = 0;
  std::set<int> m_descriptors;
};

}  // namespace platform::linux_os
