// A planted stack overflow under the exe's stack protector (its guard and failure from
// app/stack_protector.cpp): it prints the guard it runs with, then copies as many bytes as its
// argument says into a local array of 16. Beyond 16 the protector must end it before the copying
// function returns.
//   tavi_smash.exe LENGTH
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

extern "C" std::uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier)

namespace {

constexpr std::size_t kBuffer = 16;

__attribute__((noinline)) void Copy(const char* text, std::size_t length) {
  char buffer[kBuffer];
  std::memcpy(buffer, text, length);  // the planted fault: length is not checked
  std::fwrite(buffer, 1, length < kBuffer ? length : kBuffer, stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::printf("guard %llx\n", static_cast<unsigned long long>(__stack_chk_guard));
  std::fflush(stdout);
  char text[256];
  std::memset(text, 'x', sizeof text);
  const std::size_t length = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 0;
  Copy(text, length < sizeof text ? length : sizeof text);
  std::printf("returned\n");
  return 0;
}
