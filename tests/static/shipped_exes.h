// The two builds of the program that the static checks read: the shipped i686 exe and its x64
// twin, as the native configure was told where to find them.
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
};

// Shows a build by its name where a test of both builds reports its parameter.
inline void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

extern const std::array<Build, 2> kBuilds;
const Build& I686();
const Build& X64();

// The build's exe, read once per test program. False, with a message saying what to do, when
// its build tree was not given or holds no readable exe.
bool Load(const Build& build, const pe::Image*& image, std::string& error);

}  // namespace shipped
