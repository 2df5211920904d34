#include "transfer/device_lock.h"

#include "platform/fold_az.h"

namespace transfer {

void DeviceLockName(const wchar_t* devicePath, wchar_t (&name)[kDeviceLockNameChars]) {
  std::size_t length = 0;
  const auto put = [&name, &length](wchar_t c) {
    if (length + 1 < kDeviceLockNameChars) name[length++] = c;
  };
  for (const wchar_t* c = kDeviceLockPrefix; *c != L'\0'; ++c) put(*c);
  for (const wchar_t* c = devicePath; c != nullptr && *c != L'\0'; ++c) {
    put(*c == L'\\' ? L'#' : platform::FoldAZ(*c));
  }
  name[length] = L'\0';
}

DeviceLock::DeviceLock(platform::Platform& os, const wchar_t* devicePath) : m_os(os) {
  wchar_t name[kDeviceLockNameChars];
  DeviceLockName(devicePath, name);
  // The mutex is never waited on: its existence is the lock. It lives while any instance holds a
  // handle to it, so an instance that ends for any reason gives the lock up.
  m_mutex = m_os.CreateMutexW(nullptr, FALSE, name);
  m_held = m_mutex != nullptr && m_os.GetLastError() != ERROR_ALREADY_EXISTS;
}

void DeviceLock::Release() {
  if (m_mutex == nullptr) return;
  m_os.CloseHandle(m_mutex);
  m_mutex = nullptr;
  m_held = false;
}

}  // namespace transfer
