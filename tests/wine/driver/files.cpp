// Files and devices: holding a file open, and the bare write loop the tool is measured against.
#include <vector>

#include "commands.h"
#include "output.h"
#include "owner.h"
#include "stopwatch.h"

namespace driver {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;

}  // namespace

int Hold(const Args& args) {
  const FileHandle file(::CreateFileW(args[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Fail(L"open " + Number(::GetLastError()));
  Line(L"held=1");
  Flush();
  ::Sleep(Ms(args[1]));
  return 0;
}

// The same chunk size as the tool's transfer, one write each.
int WriteLoop(const Args& args) {
  const FileHandle out(::CreateFileW(args[0].c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.Valid()) return Fail(L"device " + Number(::GetLastError()));
  const FileHandle in(::CreateFileW(args[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.Valid()) return Fail(L"file " + Number(::GetLastError()));
  std::vector<char> buffer(kChunkBytes);
  const Stopwatch clock;
  unsigned long long total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(in.Get(), buffer.data(), kChunkBytes, &got, nullptr) || got == 0) break;
    DWORD written = 0;
    if (!::WriteFile(out.Get(), buffer.data(), got, &written, nullptr) || written != got) break;
    total += written;
  }
  const double seconds = clock.Seconds();
  Line(L"bytes=" + Number(static_cast<long long>(total)));
  Line(L"seconds=" + std::to_wstring(seconds));
  return 0;
}

}  // namespace driver
