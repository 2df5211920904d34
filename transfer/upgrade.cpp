#include "transfer/upgrade.h"

#include <cwchar>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "discovery/usbprint.h"
#include "framework/file.h"
#include "transfer/chunk.h"
#include "transfer/device_lock.h"
#include "transfer/messages.h"
#include "transfer/outcome.h"
#include "transfer/owners.h"
#include "transfer/printer_ids.h"

namespace transfer {
namespace {

constexpr std::size_t kPortNameCopyChars = 256;

[[noreturn]] void ThrowNotAsMeasured(const framework::CFile& file) {
  throw framework::CFileException(framework::CFileException::endOfFile, 0, file.GetFilePath(),
                                  kCauseNotAsMeasured);
}

// Streams `remaining` bytes of the file to the device, one write per chunk, and ends the send at
// the first chunk not written in full (a short write says nothing of what reached the printer),
// at a device that went away before its queue drained, or, before a chunk, when the front end
// asks to stop. A
// file that gives fewer bytes than its length, or more, is not what was measured (it changed, or
// its length is not its content): that is the file's error, thrown as such, never the printer's.
Outcome SendAll(platform::Platform& os, framework::CFile& file, HANDLE device, void* buffer,
                ULONGLONG remaining, MessageSink& messages) {
  const ULONGLONG total = remaining;
  messages.Progress(0, total);
  while (remaining > 0) {
    if (messages.StopRequested()) return Outcome::kStopped;
    const DWORD chunk = remaining < kChunkBytes ? static_cast<DWORD>(remaining) : kChunkBytes;
    if (file.Read(buffer, chunk) != chunk) ThrowNotAsMeasured(file);
    DWORD written = 0;
    // The write's own result is not consulted: a failed write leaves the count at 0.
    os.WriteFile(device, buffer, chunk, &written, nullptr);
    if (written != chunk) return Outcome::kSendFailed;
    remaining -= chunk;
    messages.Progress(total - remaining, total);
  }
  if (file.Read(buffer, 1) != 0) ThrowNotAsMeasured(file);
  // Once for the whole image, not per chunk: the queue then stays full while the image streams.
  if (os.DrainDevice(device) == FALSE) return Outcome::kSendFailed;
  return Outcome::kSent;
}

}  // namespace

void Upgrade(platform::Platform& os, const wchar_t* firmwarePath, MessageSink& messages) {
  if (firmwarePath == nullptr || firmwarePath[0] == L'\0') {
    messages.Tell(Outcome::kNoFile);
    return;
  }

  // The lookup's own buffer is overwritten by its next call: keep a copy.
  wchar_t portName[kPortNameCopyChars] = {};
  const wchar_t* found = discovery::FindPortName(os, kProductId, kVendorId);
  if (found != nullptr) std::wcsncpy(portName, found, kPortNameCopyChars - 1);
  if (portName[0] == L'\0') {
    messages.Tell(Outcome::kNoDevice);
    return;
  }
  UpgradePort(os, firmwarePath, portName, messages);
}

void UpgradePort(platform::Platform& os, const wchar_t* firmwarePath, const wchar_t* portName,
                 MessageSink& messages) {
  // Not consulted: an empty or stale device path fails to open below.
  wchar_t devicePath[discovery::kDevicePathChars] = {};
  discovery::FindDevicePath(os, portName, devicePath);

  // Taken before the device is opened, so that nothing of a second instance's image reaches a
  // printer that is being sent to; released after the device is closed.
  DeviceLock lock(os, devicePath);
  if (!lock.Held()) {
    messages.Tell(Outcome::kDeviceNotOpened);
    return;
  }

  HandleOwner device(os, os.CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.IsValid()) {
    messages.Tell(Outcome::kDeviceNotOpened);
    return;
  }

  framework::CFile file(os);
  if (file.Open(firmwarePath, framework::CFile::modeRead) == FALSE) {
    messages.Tell(Outcome::kFileNotOpened);
    device.Close();
    return;
  }
  // Only a file of a file system has a length that says what its reads give: a pipe or a device
  // in its place would be measured as empty, or as anything.
  if (file.GetFileType() != FILE_TYPE_DISK) {
    messages.Tell(Outcome::kFileNotOpened);
    file.Close();
    device.Close();
    return;
  }

  // 64 bits, so that a file of any size is sent whole.
  const ULONGLONG length = file.GetLength();

  HeapBlock buffer(os, os.HeapAlloc(kChunkBytes));
  if (buffer.Get() == nullptr) {
    messages.Tell(Outcome::kNoMemory);
    device.Close();
    file.Close();
    return;
  }

  // A failure is told while everything is still held; success only once it is all released.
  const Outcome sent = SendAll(os, file, device.Get(), buffer.Get(), length, messages);
  if (sent != Outcome::kSent) {
    messages.Tell(sent);
    file.Close();
    device.Close();
    buffer.Release();
    return;
  }
  buffer.Release();
  file.Close();
  device.Close();
  lock.Release();
  messages.Tell(Outcome::kSent);
}

}  // namespace transfer
