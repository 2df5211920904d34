// The builds that the static checks read: the shipped i686 exes (the dialog and the console
// program) and their x64 twins, as the native configure was told where to find them.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "pe_image.h"

namespace shipped {

struct Build {
  const char* name;      // for test names
  const char* variable;  // the cache variable that locates its build tree
  const char* path;      // empty when the variable was not set
  std::uint16_t machine;
  std::uint16_t magic;
  std::uint16_t dllCharacteristics;
  std::uint16_t subsystem;
  // The system DLLs it loads on first use (null: no more).
  std::array<const char*, 2> delayLoaded;
};

// Shows a build by its name where a test of both builds reports its parameter.
inline void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

// The dialog's i686 and x64 builds, then the console program's.
extern const std::array<Build, 4> kBuilds;
const Build& I686();
const Build& X64();
const Build& ConsoleI686();

// The build's exe, read once per test program. False, with a message saying what to do, when
// its build tree was not given or holds no readable exe.
bool Load(const Build& build, const pe::Image*& image, std::string& error);

}  // namespace shipped
