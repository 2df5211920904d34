// The few pieces of the C++ run-time library that the exe takes in a smaller form than the
// library's own. On i686 the linker keeps every unwind record of every library object it pulls
// in, and with it every function that record describes, so one reference to the library's piece
// brings that piece's whole object file and all it refers to: the demangler and the C library's
// printf for the terminate handler, the standard exception classes with their own string type for
// the container checks. Defined here, in an object of the exe, they are found before the library.
//
// An exe built without exceptions (the console program) takes more of them from here: the
// library's operator new, its static-initialisation guards and its function wrapper's failure all
// throw, and one throw brings the whole unwinder. There a failure that would have thrown ends the
// process as an uncaught exception would.

#include <cstdlib>
#include <exception>
#include <new>

#if !__cpp_exceptions
#include <windows.h>

#include <chrono>
#endif

#if __cpp_exceptions
namespace {

// What a failed container check throws: an exception like any other, with the library's text.
class LibraryCheckFailed final : public std::exception {
 public:
  explicit LibraryCheckFailed(const char* what) noexcept : m_what(what) {}
  const char* what() const noexcept override { return m_what; }

 private:
  const char* m_what;
};

}  // namespace
#endif

// The library's own names: defined here, they take the place of its definitions.
// NOLINTBEGIN(bugprone-reserved-identifier)
namespace __gnu_cxx {

// A GUI program has no console for the library's report of an uncaught exception; the run-time's
// abort tells the user instead.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

#if __cpp_exceptions
[[noreturn]] void __throw_bad_alloc() { throw bad_alloc(); }
[[noreturn]] void __throw_bad_array_new_length() { throw bad_array_new_length(); }
[[noreturn]] void __throw_length_error(const char* what) { throw LibraryCheckFailed(what); }
[[noreturn]] void __throw_logic_error(const char* what) { throw LibraryCheckFailed(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...) {
  throw LibraryCheckFailed(format);
}
#else
// The clocks as the library reads them on Windows, both from the system's time to the
// microsecond, without its object's unwinding.
namespace {

long long MicrosecondsSince1970() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // 100-nanosecond ticks since 1601; 1970 came 11,644,473,600 seconds later.
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<long long>(ticks / 10) - 11'644'473'600'000'000LL;
}

}  // namespace

chrono::system_clock::time_point chrono::system_clock::now() noexcept {
  return time_point(chrono::microseconds(MicrosecondsSince1970()));
}

chrono::steady_clock::time_point chrono::steady_clock::now() noexcept {
  return time_point(chrono::microseconds(MicrosecondsSince1970()));
}

[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_length_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_logic_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char* /*format*/, ...) { std::abort(); }
[[noreturn]] void __throw_bad_function_call() { std::abort(); }
#endif

}  // namespace std

#if !__cpp_exceptions
// NOLINTBEGIN(misc-new-delete-overloads,cert-dcl54-cpp,hicpp-no-malloc,cppcoreguidelines-no-malloc)
// No new handler is ever set: memory that cannot be had is the end, as an uncaught bad_alloc is.
void* operator new(std::size_t size) {
  void* const block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) std::abort();
  return block;
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
// NOLINTEND(misc-new-delete-overloads,cert-dcl54-cpp,hicpp-no-malloc,cppcoreguidelines-no-malloc)

// A local static's guard: its first byte tells the value made, its second that a thread is making
// it. The others wait for that thread, as the library's guard has them wait; the programs make
// few such values, once, so waiting by yielding costs nothing worth a lock.
extern "C" {

int __cxa_guard_acquire(unsigned char* guard) {
  for (;;) {
    if (__atomic_load_n(&guard[0], __ATOMIC_ACQUIRE) != 0) return 0;
    unsigned char idle = 0;
    if (__atomic_compare_exchange_n(&guard[1], &idle, 1, false, __ATOMIC_ACQUIRE,
                                    __ATOMIC_RELAXED)) {
      if (__atomic_load_n(&guard[0], __ATOMIC_ACQUIRE) == 0) return 1;
      __atomic_store_n(&guard[1], 0, __ATOMIC_RELEASE);
      return 0;
    }
    ::SwitchToThread();
  }
}

void __cxa_guard_release(unsigned char* guard) {
  __atomic_store_n(&guard[0], 1, __ATOMIC_RELEASE);
  __atomic_store_n(&guard[1], 0, __ATOMIC_RELEASE);
}

void __cxa_guard_abort(unsigned char* guard) { __atomic_store_n(&guard[1], 0, __ATOMIC_RELEASE); }
}
#endif
// NOLINTEND(bugprone-reserved-identifier)
