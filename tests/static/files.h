// Whole-file reads for the static checks.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "formats/byte_reader.h"

namespace pe {

// Empty when the file cannot be read.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace pe
