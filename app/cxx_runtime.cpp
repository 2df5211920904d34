// The few pieces of the C++ run-time library that the exe takes in a smaller form than the
// library's own. On i686 the linker keeps every unwind record of every library object it pulls
// in, and with it every function that record describes, so one reference to the library's piece
// brings that piece's whole object file and all it refers to: the demangler and the C library's
// printf for the terminate handler, the standard exception classes with their own string type for
// the container checks. Defined here, in an object of the exe, they are found before the library.

#include <cstdlib>
#include <exception>
#include <new>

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

// The library's own names: defined here, they take the place of its definitions.
// NOLINTBEGIN(bugprone-reserved-identifier)
namespace __gnu_cxx {

// A GUI program has no console for the library's report of an uncaught exception; the run-time's
// abort tells the user instead.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

[[noreturn]] void __throw_bad_alloc() { throw bad_alloc(); }
[[noreturn]] void __throw_bad_array_new_length() { throw bad_array_new_length(); }
[[noreturn]] void __throw_length_error(const char* what) { throw LibraryCheckFailed(what); }
[[noreturn]] void __throw_logic_error(const char* what) { throw LibraryCheckFailed(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...) {
  throw LibraryCheckFailed(format);
}

}  // namespace std
// NOLINTEND(bugprone-reserved-identifier)
