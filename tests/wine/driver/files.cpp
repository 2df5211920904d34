// Files and devices: holding a file open, and the bare write loop the tool is measured against.
#include <vector>

#include "commands.h"
#include "finding.h"
#include "output.h"
#include "owner.h"
#include "stopwatch.h"
#include "transfer/chunk.h"

namespace driver {

using transfer::kChunkBytes;

int Hold(const Args& args) {
  const FileHandle file(::CreateFileW(args[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Fail(L"open " + Number(::GetLastError()));
  Line(L"held=1");
  Flush();
  ::Sleep(Ms(args[1]));
  return 0;
}

namespace {

// Polls for a box owned by the dialog, as a timed click does, until told to stop: a loop timed
// with it runs under the same load as the tool's transfer timed by a click.
class Poller {
 public:
  explicit Poller(HWND dialog) : m_dialog(dialog) {
    if (m_dialog != nullptr) m_thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;
  ~Poller() {
    if (m_thread == nullptr) return;
    ::InterlockedExchange(&m_stop, 1);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* poller = static_cast<Poller*>(self);
    while (::InterlockedCompareExchange(&poller->m_stop, 0, 0) == 0) {
      WaitTop(nullptr, poller->m_dialog, Deadline(0), kClickPollMs);
      ::Sleep(kClickPollMs);
    }
    return 0;
  }

  HWND m_dialog;
  HANDLE m_thread = nullptr;
  LONG volatile m_stop = 0;
};

}  // namespace

// The same chunk size as the tool's transfer, one write each and nothing between them; with a
// caption, timed while the dialog is polled for a box as a timed click polls it.
int WriteLoop(const Args& args) {
  HWND dialog = nullptr;
  if (args.size() > 2) {
    const Deadline deadline(kDefaultWaitMs);
    dialog = WaitDialog(args[2].c_str(), deadline);
    if (dialog == nullptr) return NoDialog(deadline, args[2].c_str());
  }
  const FileHandle out(::CreateFileW(args[0].c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.Valid()) return Fail(L"device " + Number(::GetLastError()));
  const FileHandle in(::CreateFileW(args[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.Valid()) return Fail(L"file " + Number(::GetLastError()));
  std::vector<char> buffer(kChunkBytes);
  unsigned long long total = 0;
  double seconds = 0;
  {
    const Poller poller(dialog);
    const Stopwatch clock;
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(in.Get(), buffer.data(), kChunkBytes, &got, nullptr) || got == 0) break;
      DWORD written = 0;
      if (!::WriteFile(out.Get(), buffer.data(), got, &written, nullptr) || written != got) break;
      total += written;
    }
    // One wait for the device's queue before the close, as the tool makes: under Wine the host's
    // printer driver still holds the last transfer, and the close would cancel it.
    if (::GetFileType(out.Get()) == FILE_TYPE_CHAR) {
      DWORD none = 0;
      ::WriteFile(out.Get(), buffer.data(), 0, &none, nullptr);
    }
    seconds = clock.Seconds();
  }
  Line(L"bytes=" + Number(static_cast<long long>(total)));
  Line(L"seconds=" + std::to_wstring(seconds));
  return 0;
}

}  // namespace driver
