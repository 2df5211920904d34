// File and device operations of the in-memory platform (see memory_files.h for what they keep of
// the platform's behaviour).
#include <algorithm>
#include <cstring>

#include "platform/memory/full_path.h"
#include "platform/memory/memory_platform.h"
#include "platform/memory/synthetic_stream.h"

namespace platform::memory {
namespace {

// True when an open's share mode admits the access that another asks for: each of read and write
// that is asked must be shared. FILE_SHARE_READ admits GENERIC_READ but not
// GENERIC_READ|GENERIC_WRITE.
bool Allows(DWORD share, DWORD access) {
  return ((access & GENERIC_READ) == 0 || (share & FILE_SHARE_READ) != 0) &&
         ((access & GENERIC_WRITE) == 0 || (share & FILE_SHARE_WRITE) != 0);
}

}  // namespace

MemoryFile& FileWorld::AddFile(const std::wstring& fullPath, std::vector<BYTE> bytes) {
  // operator[] creates the entry or reuses it. Resetting it to a default MemoryFile drops the
  // failure settings and counts of any earlier file of that name.
  MemoryFile& file = files[FullPath(fullPath)];
  file = MemoryFile{};
  file.bytes = std::move(bytes);
  return file;
}

MemoryFile& FileWorld::AddSyntheticFile(const std::wstring& fullPath, ULONGLONG length) {
  // The stored bytes stay empty, and claimedLength makes Length and ReadFile use synthetic bytes.
  MemoryFile& file = AddFile(fullPath, {});
  file.claimedLength = length;
  return file;
}

MemoryDevice& FileWorld::AddDevice(const std::wstring& devicePath) {
  // Device paths go through FullPath too, and names beginning "\\?\" or "\\.\" come back
  // unchanged.
  MemoryDevice& device = devices[FullPath(devicePath)];
  device = MemoryDevice{};
  return device;
}

std::wstring FileWorld::FullPath(const std::wstring& name) const {
  return FullPathOf(name, currentDirectory);
}

HANDLE MemoryPlatform::CreateFileW(const wchar_t* name, DWORD access, DWORD share,
                                   SECURITY_ATTRIBUTES* /*security*/, DWORD disposition,
                                   DWORD /*flags*/, HANDLE templateFile) {
  const std::wstring given = name != nullptr ? name : L"";
  // The full form is computed before any check, so refusals are journaled under it as well.
  const std::wstring full = given.empty() ? given : files.FullPath(given);
  const auto refuse = [&](DWORD error) {
    lastError = error;
    Note(L"CreateFileW " + full + L" failed " + std::to_wstring(error));
    return INVALID_HANDLE_VALUE;
  };
  // Only opening existing objects without a template file is modelled, and anything else is an
  // invalid parameter.
  if (name == nullptr || disposition != OPEN_EXISTING || templateFile != nullptr) {
    return refuse(ERROR_INVALID_PARAMETER);
  }
  if (given.empty()) return refuse(ERROR_PATH_NOT_FOUND);

  OpenHandle opened;
  opened.name = full;
  opened.access = access;
  opened.share = share;
  // Devices are looked up first, so a name present in both maps opens the device.
  if (const auto device = files.devices.find(full); device != files.devices.end()) {
    if (device->second.openError != ERROR_SUCCESS) return refuse(device->second.openError);
    opened.device = &device->second;
  } else if (const auto file = files.files.find(full); file != files.files.end()) {
    if (file->second.heldByOtherProgram) return refuse(ERROR_SHARING_VIOLATION);
    // Files are read-only, so write access is refused before sharing is considered.
    if ((access & GENERIC_WRITE) != 0) return refuse(ERROR_ACCESS_DENIED);
    opened.file = &file->second;
  } else {
    return refuse(ERROR_FILE_NOT_FOUND);
  }

  // Each handle already open on the same file or device must share what the new open asks, and the
  // new share mode must admit what that handle holds. Either failure refuses with a sharing
  // violation. Mutex handles have neither file nor device, so they never match.
  for (const auto& [number, other] : files.handles.open) {
    const bool same = (opened.file != nullptr && other.file == opened.file) ||
                      (opened.device != nullptr && other.device == opened.device);
    if (same && (!Allows(other.share, access) || !Allows(share, other.access))) {
      return refuse(ERROR_SHARING_VIOLATION);
    }
  }

  Note(L"CreateFileW " + full);
  return files.handles.Issue(opened);
}

OpenHandle* MemoryPlatform::StreamOf(HANDLE handle) {
  // Unknown handles and mutex handles both come back null, and both set ERROR_INVALID_HANDLE.
  OpenHandle* const opened = files.handles.Stream(handle);
  if (opened == nullptr) lastError = ERROR_INVALID_HANDLE;
  return opened;
}

BOOL MemoryPlatform::ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                              OVERLAPPED* overlapped) {
  // Cleared before any check, so every failing call reports zero bytes read.
  if (read != nullptr) *read = 0;
  OpenHandle* const stream = StreamOf(file);
  if (stream == nullptr) return FALSE;
  OpenHandle& opened = *stream;
  // Overlapped reads are not modelled.
  if (read == nullptr || overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  if ((opened.access & GENERIC_READ) == 0) {
    lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  // A printer has nothing to say.
  if (opened.device != nullptr) return TRUE;

  MemoryFile& stored = *opened.file;
  // Counts each call that gets this far, failing ones included, over all handles on this file.
  const int call = stored.readCalls++;
  if (call == stored.failReadAt) {
    lastError = stored.readError;
    return FALSE;
  }
  // Shrinking happens before the length is taken, so this very read already sees the shorter file.
  // A claimed length can only shrink, and stored bytes are cut only when shrinkToLength is below
  // their size.
  if (call == stored.shrinkAtRead) {
    if (stored.claimedLength) {
      stored.claimedLength = std::min(*stored.claimedLength, stored.shrinkToLength);
    } else if (stored.shrinkToLength < stored.bytes.size()) {
      stored.bytes.resize(static_cast<std::size_t>(stored.shrinkToLength));
    }
  }

  const ULONGLONG length = stored.Length();
  // A position past the end, which a shrink can cause, reads nothing and succeeds, as at end of
  // file.
  const ULONGLONG available = opened.position < length ? length - opened.position : 0;
  // With length 100, position 90 and toRead 64, available is 10, count is 10, and the position
  // becomes 100.
  const DWORD count = available < toRead ? static_cast<DWORD>(available) : toRead;
  auto* out = static_cast<BYTE*>(buffer);
  if (stored.claimedLength) {
    // Synthetic bytes are filled from the current position, so no content is stored.
    FillSynthetic(opened.position, out, count);
  } else if (count > 0) {
    std::memcpy(out, stored.bytes.data() + opened.position, count);
  }
  opened.position += count;
  *read = count;
  return TRUE;
}

BOOL MemoryPlatform::WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                               OVERLAPPED* overlapped) {
  if (written != nullptr) *written = 0;
  const OpenHandle* const stream = StreamOf(file);
  if (stream == nullptr) return FALSE;
  const OpenHandle& opened = *stream;
  if (written == nullptr || overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // Only devices take writes.
  if ((opened.access & GENERIC_WRITE) == 0 || opened.device == nullptr) {
    lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }

  MemoryDevice& device = *opened.device;
  // The call number is the count of earlier writes. Every call is recorded here, including those
  // that then fail.
  const auto call = static_cast<int>(device.writeLengths.size());
  device.writeLengths.push_back(toWrite);
  // -1 turns this off. Failing writes take nothing and leave receivedCount unchanged.
  if (device.failWritesFrom >= 0 && call >= device.failWritesFrom) {
    lastError = device.writeError;
    return FALSE;
  }
  // At the chosen call, a request for 4096 bytes with shortWriteTakes 100 reports 100 written. The
  // caller must send the rest itself.
  const DWORD taken =
      call == device.shortWriteAt ? std::min(device.shortWriteTakes, toWrite) : toWrite;
  const auto* bytes = static_cast<const BYTE*>(buffer);
  if (device.expectSynthetic) {
    // Bytes are checked against the stream at offset receivedCount. One mismatch clears
    // matchedSynthetic for good.
    if (!SameAsSynthetic(device.receivedCount, bytes, taken)) device.matchedSynthetic = false;
  } else if (taken > 0) {
    device.received.insert(device.received.end(), bytes, bytes + taken);
  }
  // Advances in both modes, so it is always the stream offset of the next write.
  device.receivedCount += taken;
  *written = taken;
  return TRUE;
}

BOOL MemoryPlatform::GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  const OpenHandle* const stream = StreamOf(file);
  if (stream == nullptr) return FALSE;
  const OpenHandle& opened = *stream;
  if (size == nullptr) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // Devices have no size.
  if (opened.device != nullptr) {
    lastError = ERROR_INVALID_FUNCTION;
    return FALSE;
  }
  if (opened.file->sizeError != ERROR_SUCCESS) {
    lastError = opened.file->sizeError;
    return FALSE;
  }
  const MemoryFile& stored = *opened.file;
  // reportedSize, when set, overrides the real length.
  size->QuadPart =
      static_cast<LONGLONG>(stored.reportedSize ? *stored.reportedSize : stored.Length());
  return TRUE;
}

DWORD MemoryPlatform::GetFileType(HANDLE file) {
  const OpenHandle* const opened = StreamOf(file);
  if (opened == nullptr) return FILE_TYPE_UNKNOWN;
  // The platform clears the last error for every answer but "unknown".
  lastError = ERROR_SUCCESS;
  // Devices answer as character devices, and files answer their configured type.
  return opened->device != nullptr ? FILE_TYPE_CHAR : opened->file->fileType;
}

BOOL MemoryPlatform::DrainDevice(HANDLE device) {
  const OpenHandle* const opened = StreamOf(device);
  if (opened == nullptr) return FALSE;
  // A file is no device: nothing to wait for.
  if (opened->device == nullptr) return TRUE;
  Note(L"DrainDevice " + opened->name);
  MemoryDevice& drained = *opened->device;
  // The count of prior writes is recorded even when the drain then fails.
  drained.drainedAfterWrites.push_back(drained.writeLengths.size());
  if (drained.drainError == ERROR_SUCCESS) return TRUE;
  lastError = drained.drainError;
  return FALSE;
}

BOOL MemoryPlatform::DeviceIoControl(HANDLE device, DWORD code, void* /*in*/, DWORD /*inSize*/,
                                     void* out, DWORD outSize, DWORD* returned,
                                     OVERLAPPED* overlapped) {
  if (returned != nullptr) *returned = 0;
  const OpenHandle* const opened = StreamOf(device);
  if (opened == nullptr) return FALSE;
  // Journaled before the argument checks, so failing requests appear as well.
  Note(L"DeviceIoControl " + opened->name);
  if (returned == nullptr || overlapped != nullptr || (out == nullptr && outSize > 0)) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // Only the 1284 id request on a device that has an id is answered.
  if (opened->device == nullptr || code != IOCTL_USBPRINT_GET_1284_ID ||
      opened->device->ieee1284Id.empty()) {
    lastError = ERROR_INVALID_FUNCTION;
    return FALSE;
  }
  const std::string& id = opened->device->ieee1284Id;
  // The answer is two big-endian length bytes, which count themselves, followed by the id without
  // a terminator. A 20-byte id gives length 22, with answer[0] 0 and answer[1] 22.
  const std::size_t length = id.size() + 2;
  // The length must fit in two bytes and in the caller's buffer. When either fails, nothing is
  // written.
  if (length > 0xFFFF || length > outSize) {
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return FALSE;
  }
  auto* answer = static_cast<BYTE*>(out);
  answer[0] = static_cast<BYTE>(length >> 8);
  answer[1] = static_cast<BYTE>(length & 0xFF);
  std::memcpy(answer + 2, id.data(), id.size());
  *returned = static_cast<DWORD>(length);
  return TRUE;
}

HANDLE MemoryPlatform::CreateMutexW(SECURITY_ATTRIBUTES* /*security*/, BOOL initialOwner,
                                    const wchar_t* name) {
  // Unnamed mutexes and ownership at creation are not needed by the tool.
  if (name == nullptr || name[0] == L'\0' || initialOwner != FALSE) {
    lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // Exists when another process holds the name, or when a handle of this world already holds a
  // mutex of exactly that name.
  const bool exists = files.mutexesHeldElsewhere.count(name) != 0 || files.handles.HoldsMutex(name);
  OpenHandle opened;
  opened.name = name;
  opened.mutex = true;
  Note(L"CreateMutexW " + opened.name);
  // Creation succeeds either way, and only the last error tells a new mutex from an existing one.
  // Callers must read it before any other call changes it.
  lastError = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  return files.handles.Issue(opened);
}

BOOL MemoryPlatform::CloseHandle(HANDLE handle) {
  std::wstring name;
  // Close hands back the handle's name for the journal. Unknown and already closed handles fail.
  if (!files.handles.Close(handle, name)) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  Note(L"CloseHandle " + name);
  return TRUE;
}

DWORD MemoryPlatform::GetFullPathNameW(const wchar_t* name, DWORD capacity, wchar_t* buffer,
                                       wchar_t** filePart) {
  if (name == nullptr) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (name[0] == L'\0') {
    lastError = ERROR_INVALID_NAME;
    return 0;
  }
  const std::wstring full = files.FullPath(name);
  // Too small a buffer is left alone; the result is then the capacity needed, null included.
  if (buffer == nullptr || full.size() >= capacity) return static_cast<DWORD>(full.size() + 1);
  std::copy(full.begin(), full.end(), buffer);
  buffer[full.size()] = L'\0';
  if (filePart != nullptr) {
    const auto slash = full.find_last_of(L'\\');
    // A full path ending in a backslash, such as "C:\", has no file part.
    const bool hasName = slash != std::wstring::npos && slash + 1 < full.size();
    *filePart = hasName ? buffer + slash + 1 : nullptr;
  }
  // On success, the count excludes the terminating null.
  return static_cast<DWORD>(full.size());
}

}  // namespace platform::memory
