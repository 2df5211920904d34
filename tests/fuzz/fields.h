// A fuzz input as fields: the bytes between NULs, so that the seeds of a target that reads several
// texts stay readable. Fields beyond the input are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size,
                                       std::size_t count) {
  std::vector<std::string> fields(count);
  std::size_t field = 0;
  for (std::size_t i = 0; i < size && field < count; ++i) {
    if (data[i] == 0) {
      ++field;
    } else {
      fields[field] += static_cast<char>(data[i]);
    }
  }
  return fields;
}

// What the target found: the input stays as a crash file, as for any other fault.
[[noreturn]] inline void Broken() { __builtin_trap(); }

}  // namespace fuzz
