// Small helpers shared by the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/memory/synthetic_stream.h"

namespace test_support {

// Test names from the cases' own names.
struct ByName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

// Bytes of the pattern that the in-memory files are made of.
inline std::vector<BYTE> Bytes(std::size_t count) {
  std::vector<BYTE> bytes(count);
  platform::memory::FillSynthetic(0, bytes.data(), count);
  return bytes;
}

}  // namespace test_support
