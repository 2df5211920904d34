// File and device operations of the in-memory platform (see memory_files.h for what they keep of
// the platform's behaviour).
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/memory/memory_platform.h"

namespace platform::memory {
namespace {

// Handle numbers start far from 0 and from the other kinds of handle of this platform.
constexpr std::uintptr_t kFirstHandle = 0x7F1E0000;
constexpr std::uintptr_t kHandleStep = 4;

// The largest prime below 64 Ki.
constexpr std::size_t kSyntheticPeriod = 65521;

const BYTE* SyntheticPattern() {
  static const auto pattern = [] {
    std::array<BYTE, kSyntheticPeriod> bytes{};
    std::uint32_t state = 0x2545F491;
    for (auto& byte : bytes) {
      state = state * 1664525U + 1013904223U;
      byte = static_cast<BYTE>(state >> 24);
    }
    return bytes;
  }();
  return pattern.data();
}

// Calls `piece(patternBytes, done, count)` for the consecutive runs of the pattern that make up
// the stream from `offset`; stops early when it gives false.
template <typename Piece>
bool ForEachSyntheticRun(ULONGLONG offset, std::size_t count, Piece piece) {
  auto position = static_cast<std::size_t>(offset % kSyntheticPeriod);
  for (std::size_t done = 0; done < count;) {
    const std::size_t run = std::min(count - done, kSyntheticPeriod - position);
    if (!piece(SyntheticPattern() + position, done, run)) return false;
    done += run;
    position = 0;
  }
  return true;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool IsTrimmedAtEnd(wchar_t c) { return c == L'.' || c == L' '; }

HANDLE ToHandle(std::uintptr_t number) { return reinterpret_cast<HANDLE>(number); }
std::uintptr_t ToNumber(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

bool Allows(DWORD share, DWORD access) {
  return ((access & GENERIC_READ) == 0 || (share & FILE_SHARE_READ) != 0) &&
         ((access & GENERIC_WRITE) == 0 || (share & FILE_SHARE_WRITE) != 0);
}

}  // namespace

void FillSynthetic(ULONGLONG offset, BYTE* out, std::size_t count) {
  ForEachSyntheticRun(offset, count, [out](const BYTE* pattern, std::size_t done, std::size_t run) {
    std::memcpy(out + done, pattern, run);
    return true;
  });
}

bool SameAsSynthetic(ULONGLONG offset, const BYTE* data, std::size_t count) {
  return ForEachSyntheticRun(offset, count,
                             [data](const BYTE* pattern, std::size_t done, std::size_t run) {
                               return std::memcmp(data + done, pattern, run) == 0;
                             });
}

MemoryFile& FileWorld::AddFile(const std::wstring& fullPath, std::vector<BYTE> bytes) {
  MemoryFile& file = files[FullPath(fullPath)];
  file = MemoryFile{};
  file.bytes = std::move(bytes);
  return file;
}

MemoryFile& FileWorld::AddSyntheticFile(const std::wstring& fullPath, ULONGLONG length) {
  MemoryFile& file = AddFile(fullPath, {});
  file.claimedLength = length;
  return file;
}

MemoryDevice& FileWorld::AddDevice(const std::wstring& devicePath) {
  MemoryDevice& device = devices[FullPath(devicePath)];
  device = MemoryDevice{};
  return device;
}

std::wstring FileWorld::FullPath(const std::wstring& name) const {
  if (StartsWith(name, L"\\\\?\\") || StartsWith(name, L"\\\\.\\")) return name;
  std::wstring path = name;
  std::replace(path.begin(), path.end(), L'/', L'\\');

  // Split into a root ("C:" or "\\server\share") and the rest, which begins with a separator.
  const std::wstring drive = currentDirectory.substr(0, 2);
  const std::wstring currentRest = currentDirectory.substr(2);
  std::wstring root;
  std::wstring rest;
  if (StartsWith(path, L"\\\\")) {
    const auto serverEnd = path.find(L'\\', 2);
    const auto shareEnd =
        serverEnd == std::wstring::npos ? serverEnd : path.find(L'\\', serverEnd + 1);
    root = path.substr(0, shareEnd);
    rest = shareEnd == std::wstring::npos ? L"" : path.substr(shareEnd);
  } else if (path.size() >= 2 && path[1] == L':') {
    root = path.substr(0, 2);
    rest = path.substr(2);
    if (rest.empty() || rest[0] != L'\\') {
      const bool sameDrive = EqualIgnoringCase(root, drive);
      rest = (sameDrive ? currentRest : L"") + L"\\" + rest;
    }
  } else if (!path.empty() && path[0] == L'\\') {
    root = drive;
    rest = path;
  } else {
    root = drive;
    rest = currentRest + L"\\" + path;
  }

  std::vector<std::wstring> raw;
  for (std::size_t start = 0; start <= rest.size();) {
    const auto end = std::min(rest.find(L'\\', start), rest.size());
    raw.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  std::wstring& last = raw.back();
  if (last != L"." && last != L"..") {
    while (!last.empty() && IsTrimmedAtEnd(last.back())) last.pop_back();
  }
  const bool endsWithSeparator = last.empty();

  std::vector<std::wstring> segments;
  for (const auto& segment : raw) {
    if (segment.empty() || segment == L".") continue;
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }

  std::wstring full = root;
  for (const auto& segment : segments) full += L"\\" + segment;
  if (segments.empty() || endsWithSeparator) full += L"\\";
  return full;
}

HANDLE MemoryPlatform::CreateFileW(const wchar_t* name, DWORD access, DWORD share,
                                   SECURITY_ATTRIBUTES* /*security*/, DWORD disposition,
                                   DWORD /*flags*/, HANDLE templateFile) {
  const std::wstring given = name != nullptr ? name : L"";
  const std::wstring full = given.empty() ? given : files.FullPath(given);
  const auto refuse = [&](DWORD error) {
    lastError = error;
    Note(L"CreateFileW " + full + L" failed " + std::to_wstring(error));
    return INVALID_HANDLE_VALUE;
  };
  if (name == nullptr || disposition != OPEN_EXISTING || templateFile != nullptr) {
    return refuse(ERROR_INVALID_PARAMETER);
  }
  if (given.empty()) return refuse(ERROR_PATH_NOT_FOUND);

  FileWorld::OpenHandle opened;
  opened.name = full;
  opened.access = access;
  opened.share = share;
  if (const auto device = files.devices.find(full); device != files.devices.end()) {
    if (device->second.openError != ERROR_SUCCESS) return refuse(device->second.openError);
    opened.device = &device->second;
  } else if (const auto file = files.files.find(full); file != files.files.end()) {
    if (file->second.heldByOtherProgram) return refuse(ERROR_SHARING_VIOLATION);
    if ((access & GENERIC_WRITE) != 0) return refuse(ERROR_ACCESS_DENIED);
    opened.file = &file->second;
  } else {
    return refuse(ERROR_FILE_NOT_FOUND);
  }

  for (const auto& [number, other] : files.open) {
    const bool same = (opened.file != nullptr && other.file == opened.file) ||
                      (opened.device != nullptr && other.device == opened.device);
    if (same && (!Allows(other.share, access) || !Allows(share, other.access))) {
      return refuse(ERROR_SHARING_VIOLATION);
    }
  }

  const std::uintptr_t number = kFirstHandle + kHandleStep * files.handlesIssued++;
  files.open.emplace(number, opened);
  Note(L"CreateFileW " + full);
  return ToHandle(number);
}

BOOL MemoryPlatform::ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                              OVERLAPPED* overlapped) {
  if (read != nullptr) *read = 0;
  const auto entry = files.open.find(ToNumber(file));
  if (entry == files.open.end() || entry->second.mutex) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  FileWorld::OpenHandle& opened = entry->second;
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
  const int call = stored.readCalls++;
  if (call == stored.failReadAt) {
    lastError = stored.readError;
    return FALSE;
  }
  if (call == stored.shrinkAtRead) {
    if (stored.claimedLength) {
      stored.claimedLength = std::min(*stored.claimedLength, stored.shrinkToLength);
    } else if (stored.shrinkToLength < stored.bytes.size()) {
      stored.bytes.resize(static_cast<std::size_t>(stored.shrinkToLength));
    }
  }

  const ULONGLONG length = stored.Length();
  const ULONGLONG available = opened.position < length ? length - opened.position : 0;
  const DWORD count = available < toRead ? static_cast<DWORD>(available) : toRead;
  auto* out = static_cast<BYTE*>(buffer);
  if (stored.claimedLength) {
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
  const auto entry = files.open.find(ToNumber(file));
  if (entry == files.open.end() || entry->second.mutex) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  const FileWorld::OpenHandle& opened = entry->second;
  if (written == nullptr || overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  if ((opened.access & GENERIC_WRITE) == 0 || opened.device == nullptr) {
    lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }

  MemoryDevice& device = *opened.device;
  const auto call = static_cast<int>(device.writeLengths.size());
  device.writeLengths.push_back(toWrite);
  if (device.failWritesFrom >= 0 && call >= device.failWritesFrom) {
    lastError = device.writeError;
    return FALSE;
  }
  const DWORD taken =
      call == device.shortWriteAt ? std::min(device.shortWriteTakes, toWrite) : toWrite;
  const auto* bytes = static_cast<const BYTE*>(buffer);
  if (device.expectSynthetic) {
    if (!SameAsSynthetic(device.receivedCount, bytes, taken)) device.matchedSynthetic = false;
  } else if (taken > 0) {
    device.received.insert(device.received.end(), bytes, bytes + taken);
  }
  device.receivedCount += taken;
  *written = taken;
  return TRUE;
}

BOOL MemoryPlatform::GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  const auto entry = files.open.find(ToNumber(file));
  if (entry == files.open.end() || entry->second.mutex) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  const FileWorld::OpenHandle& opened = entry->second;
  if (size == nullptr) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  if (opened.device != nullptr) {
    lastError = ERROR_INVALID_FUNCTION;
    return FALSE;
  }
  if (opened.file->sizeError != ERROR_SUCCESS) {
    lastError = opened.file->sizeError;
    return FALSE;
  }
  const MemoryFile& stored = *opened.file;
  size->QuadPart =
      static_cast<LONGLONG>(stored.reportedSize ? *stored.reportedSize : stored.Length());
  return TRUE;
}

DWORD MemoryPlatform::GetFileType(HANDLE file) {
  const auto entry = files.open.find(ToNumber(file));
  if (entry == files.open.end() || entry->second.mutex) {
    lastError = ERROR_INVALID_HANDLE;
    return FILE_TYPE_UNKNOWN;
  }
  // The platform clears the last error for every answer but "unknown".
  lastError = ERROR_SUCCESS;
  const FileWorld::OpenHandle& opened = entry->second;
  return opened.device != nullptr ? FILE_TYPE_CHAR : opened.file->fileType;
}

bool FileWorld::HoldsMutex(const std::wstring& name) const {
  return std::any_of(open.begin(), open.end(), [&name](const auto& entry) {
    return entry.second.mutex && entry.second.name == name;
  });
}

HANDLE MemoryPlatform::CreateMutexW(SECURITY_ATTRIBUTES* /*security*/, BOOL initialOwner,
                                    const wchar_t* name) {
  // Unnamed mutexes and ownership at creation are not needed by the tool.
  if (name == nullptr || name[0] == L'\0' || initialOwner != FALSE) {
    lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  const bool exists = files.mutexesHeldElsewhere.count(name) != 0 || files.HoldsMutex(name);
  FileWorld::OpenHandle opened;
  opened.name = name;
  opened.mutex = true;
  const std::uintptr_t number = kFirstHandle + kHandleStep * files.handlesIssued++;
  files.open.emplace(number, opened);
  Note(L"CreateMutexW " + opened.name);
  lastError = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  return ToHandle(number);
}

BOOL MemoryPlatform::CloseHandle(HANDLE handle) {
  const auto entry = files.open.find(ToNumber(handle));
  if (entry == files.open.end()) {
    ++files.invalidCloses;
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  Note(L"CloseHandle " + entry->second.name);
  files.open.erase(entry);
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
    const bool hasName = slash != std::wstring::npos && slash + 1 < full.size();
    *filePart = hasName ? buffer + slash + 1 : nullptr;
  }
  return static_cast<DWORD>(full.size());
}

}  // namespace platform::memory
