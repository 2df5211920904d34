// The stack protector's guard and failure, defined in the exe in place of the GCC library's:
// that one would come with the C library's error output and the library's unwinding for C code.
// Every protected frame keeps a copy of the guard and compares it before it returns.

#include <windows.h>
#include <ntsecapi.h>

#include <cstdint>

extern "C" {

// NOLINTBEGIN(bugprone-reserved-identifier,cppcoreguidelines-avoid-non-const-global-variables)
// A value whose bytes end strings (a zero, a line feed) until the seeding below replaces it with
// a random one, before the program's own code runs: the run-time's constructors come first.
std::uintptr_t __stack_chk_guard = 0xff0a0000u;

// A smashed frame: the process ends at once with the status that Windows gives a stack buffer
// overrun, running nothing of its own, since the stack it would run on is not to be trusted.
[[noreturn]] void __stack_chk_fail() {
  ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}
// NOLINTEND(bugprone-reserved-identifier,cppcoreguidelines-avoid-non-const-global-variables)
}

namespace {

__attribute__((constructor)) void SeedStackGuard() {
  ::RtlGenRandom(&__stack_chk_guard, sizeof __stack_chk_guard);
}

}  // namespace
