// The console program's files by any name the system takes: the platform with no file-name limit
// of its own, where a name whose full form is MAX_PATH characters or more is opened in its long
// form (\\?\C:\..., \\?\UNC\server\share\...), which the system takes up to 32767 characters.
// Errors still name the file by its full form, as the user knows it.
#pragma once

#include <string>

#include "platform/forwarding_platform.h"

namespace wincli {

// The long form of a full path: \\?\ before a drive's path, \\?\UNC\ in place of a UNC path's
// leading \\; a path that has its long or device form already, and any other, as it is.
std::wstring LongForm(const std::wstring& fullPath);

class LongPaths final : public platform::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  DWORD FileNameLimit() override { return 0; }
  HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) override;
};

// The firmware file opened for reading by several sends at once (--all, the station): an open
// that shares with no one is made to share reading, so that writers are still kept out while the
// image is read, and the other sends' opens of it are not refused.
class SharedReads final : public platform::ForwardingPlatform {
 public:
  explicit SharedReads(platform::Platform& inner) : ForwardingPlatform(inner) {}

  HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) override {
    if (access == GENERIC_READ && share == 0) share = FILE_SHARE_READ;
    return ForwardingPlatform::CreateFileW(name, access, share, security, disposition, flags,
                                           templateFile);
  }
};

}  // namespace wincli
