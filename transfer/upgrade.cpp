#include "transfer/upgrade.h"

#include <cwchar>

#include "discovery/path_lookup.h"
#include "discovery/port_lookup.h"
#include "discovery/usbprint.h"
#include "transfer/chunk.h"
#include "transfer/device_lock.h"
#include "transfer/messages.h"
#include "transfer/outcome.h"
#include "transfer/owners.h"
#include "transfer/printer_ids.h"

namespace transfer {
namespace {

constexpr std::size_t kPortNameCopyChars = 256;

// Streams `remaining` bytes of the file to the device, one write per chunk, and ends the send at
// the first chunk not written in full (a short write says nothing of what reached the printer),
// at a device that went away before its queue drained, or, before a chunk, when the front end
// asks to stop. A file that gives fewer bytes than its length, or more, is not what was measured
// (it changed, or its length is not its content): that is the file's error, never the printer's.
Outcome SendAll(platform::Platform& os, platform::ReadOnlyFile& file, HANDLE device, void* buffer,
                ULONGLONG remaining, MessageSink& messages, Result& result) {
  const ULONGLONG total = remaining;
  result.total = total;
  messages.Progress(0, total);
  const auto notAsMeasured = [&result, &file] {
    result.notAsMeasured = true;
    result.failure.name = file.FullPath().c_str();
    return Outcome::kFileError;
  };
  while (remaining > 0) {
    if (messages.StopRequested()) return Outcome::kStopped;
    const DWORD chunk = remaining < kChunkBytes ? static_cast<DWORD>(remaining) : kChunkBytes;
    DWORD read = 0;
    if (!file.Read(buffer, chunk, read, result.failure)) return Outcome::kFileError;
    if (read != chunk) return notAsMeasured();
    DWORD written = 0;
    // The write's own result is not consulted: a failed write leaves the count at 0.
    os.WriteFile(device, buffer, chunk, &written, nullptr);
    if (written != chunk) return Outcome::kSendFailed;
    remaining -= chunk;
    result.sent = total - remaining;
    messages.Progress(result.sent, total);
  }
  DWORD beyond = 0;
  if (!file.Read(buffer, 1, beyond, result.failure)) return Outcome::kFileError;
  if (beyond != 0) return notAsMeasured();
  // Once for the whole image, not per chunk: the queue then stays full while the image streams.
  if (os.DrainDevice(device) == FALSE) return Outcome::kSendFailed;
  return Outcome::kSent;
}

// Tells the front end how the run ended, and gives that.
Outcome Told(MessageSink& messages, Outcome outcome) {
  messages.Tell(outcome);
  return outcome;
}

// The run from the path lookup on; `result` takes the reason of a failure and the bytes sent. A
// failure is told at once, while everything taken so far is still held; success only once it is
// all released.
Outcome Run(platform::Platform& os, const wchar_t* firmwarePath, const wchar_t* portName,
            MessageSink& messages, Result& result) {
  // Not consulted: an empty or stale device path fails to open below.
  wchar_t devicePath[discovery::kDevicePathChars] = {};
  discovery::FindDevicePath(os, portName, devicePath);

  // Taken before the device is opened, so that nothing of a second instance's image reaches a
  // printer that is being sent to; released after the device is closed.
  DeviceLock lock(os, devicePath);
  if (!lock.Held()) return Told(messages, Outcome::kDeviceNotOpened);

  HandleOwner device(os, os.CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.IsValid()) {
    result.failure.error = os.GetLastError();
    result.failure.systemError = os.SystemError();
    result.failure.name = devicePath;
    return Told(messages, Outcome::kDeviceNotOpened);
  }

  platform::ReadOnlyFile file(os);
  if (!file.Open(firmwarePath, result.failure)) {
    result.failure.name = firmwarePath;  // as given, as it was opened
    Told(messages, Outcome::kFileNotOpened);
    device.Close();
    return Outcome::kFileNotOpened;
  }
  // Only a file of a file system has a length that says what its reads give: a pipe or a device
  // in its place would be measured as empty, or as anything.
  if (file.Type() != FILE_TYPE_DISK) {
    Told(messages, Outcome::kFileNotOpened);
    file.Close();
    device.Close();
    return Outcome::kFileNotOpened;
  }

  // 64 bits, so that a file of any size is sent whole. A file error is not told: its words are
  // the result's, once everything is released.
  ULONGLONG length = 0;
  if (!file.Length(length, result.failure)) return Outcome::kFileError;

  HeapBlock buffer(os, os.HeapAlloc(kChunkBytes));
  if (buffer.Get() == nullptr) {
    Told(messages, Outcome::kNoMemory);
    device.Close();
    file.Close();
    return Outcome::kNoMemory;
  }

  const Outcome sent = SendAll(os, file, device.Get(), buffer.Get(), length, messages, result);
  if (sent == Outcome::kFileError) return sent;
  if (sent != Outcome::kSent) {
    Told(messages, sent);
    file.Close();
    device.Close();
    buffer.Release();
    return sent;
  }
  buffer.Release();
  file.Close();
  device.Close();
  lock.Release();
  return Told(messages, Outcome::kSent);
}

}  // namespace

Result Upgrade(platform::Platform& os, const wchar_t* firmwarePath, MessageSink& messages) {
  Result result;
  if (firmwarePath == nullptr || firmwarePath[0] == L'\0') {
    result.outcome = Told(messages, Outcome::kNoFile);
    return result;
  }

  // The lookup's own buffer is overwritten by its next call: keep a copy.
  wchar_t portName[kPortNameCopyChars] = {};
  const wchar_t* found = discovery::FindPortName(os, kProductId, kVendorId);
  if (found != nullptr) std::wcsncpy(portName, found, kPortNameCopyChars - 1);
  result.outcome = portName[0] == L'\0' ? Told(messages, Outcome::kNoDevice)
                                        : Run(os, firmwarePath, portName, messages, result);
  return result;
}

Result UpgradePort(platform::Platform& os, const wchar_t* firmwarePath, const wchar_t* portName,
                   MessageSink& messages) {
  Result result;
  result.outcome = Run(os, firmwarePath, portName, messages, result);
  return result;
}

}  // namespace transfer
