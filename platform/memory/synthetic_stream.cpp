// The synthetic stream: one period of a linear congruential sequence, repeated.
#include "platform/memory/synthetic_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::memory {
namespace {

// The largest prime below 64 Ki.
constexpr std::size_t kSyntheticPeriod = 65521;

const BYTE* SyntheticPattern() {
  static const auto pattern = [] {
    std::array<BYTE, kSyntheticPeriod> bytes{};
    std::uint32_t state = 0x2545F491;
    for (auto& byte : bytes) {
      state = state * 1664525U + 1013904223U;
      byte = static_cast<BYTE>(state >> 24);
    }
    return bytes;
  }();
  return pattern.data();
}

// Calls `piece(patternBytes, done, count)` for the consecutive runs of the pattern that make up
// the stream from `offset`; stops early when it gives false.
template <typename Piece>
bool ForEachSyntheticRun(ULONGLONG offset, std::size_t count, Piece piece) {
  auto position = static_cast<std::size_t>(offset % kSyntheticPeriod);
  for (std::size_t done = 0; done < count;) {
    const std::size_t run = std::min(count - done, kSyntheticPeriod - position);
    if (!piece(SyntheticPattern() + position, done, run)) return false;
    done += run;
    position = 0;
  }
  return true;
}

}  // namespace

void FillSynthetic(ULONGLONG offset, BYTE* out, std::size_t count) {
  ForEachSyntheticRun(offset, count, [out](const BYTE* pattern, std::size_t done, std::size_t run) {
    std::memcpy(out + done, pattern, run);
    return true;
  });
}

bool SameAsSynthetic(ULONGLONG offset, const BYTE* data, std::size_t count) {
  return ForEachSyntheticRun(offset, count,
                             [data](const BYTE* pattern, std::size_t done, std::size_t run) {
                               return std::memcmp(data + done, pattern, run) == 0;
                             });
}

}  // namespace platform::memory
