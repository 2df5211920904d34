// A named lock on one printer, held while an image is sent to it, so that two instances of the
// tool never send to the same printer at once. The device's own open keeps sharing reading and
// writing, so other programs see no change.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace transfer {

// "Global\": a printer is one device of the machine, whichever session's user sends to it.
constexpr wchar_t kDeviceLockPrefix[] = L"Global\\tavi_marlo printer ";
// Object names are limited to MAX_PATH characters, the null included.
constexpr std::size_t kDeviceLockNameChars = MAX_PATH;

// The lock's name for a device path: the prefix, then the path with its letters A to Z folded to
// lower case (the platform's paths ignore case) and its backslashes as number signs (a name may
// hold none after its namespace). Cut to fit: two long paths that then share a name only refuse
// a simultaneous upgrade of the other printer, never let two images mix.
void DeviceLockName(const wchar_t* devicePath, wchar_t (&name)[kDeviceLockNameChars]);

class DeviceLock {
 public:
  // Takes the lock for `devicePath`; Held() tells whether it is this instance's.
  DeviceLock(platform::Platform& os, const wchar_t* devicePath);
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock() { Release(); }

  // False when another instance holds it, or when it could not be created (then it might).
  bool Held() const { return m_held; }
  void Release();

 private:
  platform::Platform& m_os;
  HANDLE m_mutex = nullptr;
  bool m_held = false;
};

}  // namespace transfer
