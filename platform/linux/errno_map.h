// The error codes that the portable callers test, for the errno values the POSIX calls give.
#pragma once

#include "platform/win32_types.h"

namespace platform::linux_os {

DWORD ErrorFromErrno(int error);

}  // namespace platform::linux_os
