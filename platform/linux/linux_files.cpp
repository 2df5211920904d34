// Files and devices over POSIX descriptors, and named mutexes as abstract-namespace sockets.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/linux/errno_map.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/utf8.h"

namespace platform::linux_os {
namespace {

// Abstract socket names live beside every other program's: ours carry the tool's mark. As on
// Windows, a name in the "Global\" namespace is one of the machine, shared by every user's
// processes; any other name is the user's own.
constexpr char kMutexNamespace[] = "tavi_marlo.mutex";
constexpr char kGlobalPrefix[] = "Global\\";

std::string MutexAddress(const std::string& name) {
  const bool global = name.compare(0, sizeof kGlobalPrefix - 1, kGlobalPrefix) == 0;
  std::string address = std::string(kMutexNamespace) + "/" +
                        (global ? std::string("global") : std::to_string(getuid())) + "/";
  // sun_path holds 108 bytes, the leading null included; a longer name is known by its hash.
  constexpr std::size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
  if (address.size() + name.size() <= kRoom) return address + name;
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  char hex[17];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
  return address + "#" + hex;
}

}  // namespace

BOOL LinuxPlatform::FailErrno(int error) {
  m_systemError = error;
  m_lastError = ErrorFromErrno(error);
  return FALSE;
}

HANDLE LinuxPlatform::Issue(int fd) {
  m_descriptors.insert(fd);
  // Offset by one, so that no descriptor looks like a null handle.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

int LinuxPlatform::Descriptor(HANDLE handle) {
  const auto value = reinterpret_cast<std::intptr_t>(handle) - 1;
  if (value < 0 || value > INT_MAX || m_descriptors.count(static_cast<int>(value)) == 0) {
    m_lastError = ERROR_INVALID_HANDLE;
    return -1;
  }
  return static_cast<int>(value);
}

HANDLE LinuxPlatform::CreateFileW(const wchar_t* name, DWORD access, DWORD /*share*/,
                                  SECURITY_ATTRIBUTES* /*security*/, DWORD disposition,
                                  DWORD /*flags*/, HANDLE /*templateFile*/) {
  m_systemError = 0;
  if (name == nullptr || disposition != OPEN_EXISTING || (access & GENERIC_READ) == 0) {
    m_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = Utf8FromWide(name);
  const bool writable = (access & GENERIC_WRITE) != 0;
  // A file is opened without waiting, so that a FIFO in a file's place cannot hang the open;
  // reads then block as usual.
  const int mode = writable ? O_RDWR : O_RDONLY | O_NONBLOCK;
  int fd = open(path.c_str(), mode | O_NOCTTY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat status = {};
  if (fd >= 0 && !writable) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || fstat(fd, &status) < 0) {
      error = errno;
    } else if (S_ISDIR(status.st_mode)) {
      error = EISDIR;  // a folder is not a file to read, as on Windows
    }
    if (error != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    FailErrno(error);
    return INVALID_HANDLE_VALUE;
  }
  m_lastError = ERROR_SUCCESS;
  return Issue(fd);
}

BOOL LinuxPlatform::ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                             OVERLAPPED* /*overlapped*/) {
  if (read != nullptr) *read = 0;
  const int fd = Descriptor(file);
  if (fd < 0) return FALSE;
  if (buffer == nullptr && toRead != 0) return Fail(ERROR_INVALID_USER_BUFFER);
  // A disk file gives what was asked unless it ends sooner.
  DWORD total = 0;
  while (total < toRead) {
    const ssize_t got = ::read(fd, static_cast<BYTE*>(buffer) + total, toRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailErrno(errno);
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read != nullptr) *read = total;
  return TRUE;
}

BOOL LinuxPlatform::WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                              OVERLAPPED* /*overlapped*/) {
  if (written != nullptr) *written = 0;
  const int fd = Descriptor(file);
  if (fd < 0) return FALSE;
  if (buffer == nullptr && toWrite != 0) return Fail(ERROR_INVALID_USER_BUFFER);
  // As a synchronous write to a device on Windows: done only when all of it was taken, or the
  // device failed, and then nothing counts as written. A partial write goes on from where it
  // stopped. (After a signal, usblp's count leaves out the transfer still in flight, which it
  // completes later: a caller that catches signals keeps them away from its writing threads.)
  DWORD took = 0;
  while (took < toWrite) {
    const ssize_t wrote = ::write(fd, static_cast<const BYTE*>(buffer) + took, toWrite - took);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return FailErrno(errno);
    if (wrote == 0) break;  // nothing taken and no error: the caller sees the short count
    took += static_cast<DWORD>(wrote);
  }
  if (written != nullptr) *written = took;
  return TRUE;
}

BOOL LinuxPlatform::GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  const int fd = Descriptor(file);
  if (fd < 0) return FALSE;
  if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat status = {};
  if (fstat(fd, &status) < 0) return FailErrno(errno);
  size->QuadPart = static_cast<LONGLONG>(status.st_size);
  return TRUE;
}

DWORD LinuxPlatform::GetFileType(HANDLE file) {
  const int fd = Descriptor(file);
  if (fd < 0) return FILE_TYPE_UNKNOWN;
  struct stat status = {};
  if (fstat(fd, &status) < 0) {
    FailErrno(errno);
    return FILE_TYPE_UNKNOWN;
  }
  m_lastError = ERROR_SUCCESS;
  if (S_ISREG(status.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(status.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

BOOL LinuxPlatform::DrainDevice(HANDLE device) { return Descriptor(device) < 0 ? FALSE : TRUE; }

BOOL LinuxPlatform::DeviceIoControl(HANDLE device, DWORD /*code*/, void* /*in*/, DWORD /*inSize*/,
                                    void* /*out*/, DWORD /*outSize*/, DWORD* returned,
                                    OVERLAPPED* /*overlapped*/) {
  if (returned != nullptr) *returned = 0;
  if (Descriptor(device) < 0) return FALSE;
  m_lastError = ERROR_NOT_SUPPORTED;
  return FALSE;
}

BOOL LinuxPlatform::CloseHandle(HANDLE handle) {
  const int fd = Descriptor(handle);
  if (fd < 0) return FALSE;
  m_descriptors.erase(fd);
  // The descriptor is gone whatever close says; EINTR must not be retried on Linux.
  if (close(fd) < 0 && errno != EINTR) return FailErrno(errno);
  return TRUE;
}

DWORD LinuxPlatform::GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                                      wchar_t** filePart) {
  if (name == nullptr) {
    m_lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (name[0] == L'\0') {
    m_lastError = ERROR_INVALID_NAME;
    return 0;
  }
  std::wstring full = name;
  if (full[0] != L'/') {
    std::string here(PATH_MAX, '\0');
    if (getcwd(&here[0], here.size()) == nullptr) {
      FailErrno(errno);
      return 0;
    }
    here.resize(std::strlen(here.c_str()));
    full = WideFromUtf8(here) + (here == "/" ? L"" : L"/") + full;
  }
  // Too small a buffer is left alone; the result is then the capacity needed, null included.
  if (buffer == nullptr || full.size() >= capacity) return static_cast<DWORD>(full.size() + 1);
  std::wmemcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart != nullptr) {
    const std::size_t slash = full.find_last_of(L'/');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return static_cast<DWORD>(full.size());
}

HANDLE LinuxPlatform::CreateMutexW(SECURITY_ATTRIBUTES* /*security*/, BOOL /*initialOwner*/,
                                   const wchar_t* name) {
  // The socket is the mutex: bound, it holds the name until it is closed or its process ends;
  // the kernel frees it either way, so nothing is left behind and nothing is written anywhere.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailErrno(errno);
    return nullptr;
  }
  if (name == nullptr || name[0] == L'\0') {
    m_lastError = ERROR_SUCCESS;
    return Issue(fd);
  }
  const std::string address = MutexAddress(Utf8FromWide(name));
  sockaddr_un socketAddress = {};
  socketAddress.sun_family = AF_UNIX;
  std::memcpy(socketAddress.sun_path + 1, address.data(), address.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) < 0) {
    const int error = errno;
    if (error == EADDRINUSE) {
      // Held by another opener: a handle all the same, as the platform gives one to the
      // existing mutex; the caller sees the name taken and closes it.
      const HANDLE handle = Issue(fd);
      m_lastError = ERROR_ALREADY_EXISTS;
      return handle;
    }
    close(fd);
    FailErrno(error);
    return nullptr;
  }
  m_lastError = ERROR_SUCCESS;
  return Issue(fd);
}

}  // namespace platform::linux_os
