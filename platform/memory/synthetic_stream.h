// Deterministic contents for files too large to store: the byte at each offset of a stream. The
// pattern's period is a prime, so no two 64 KiB chunks of a stream begin alike.
#pragma once

#include <cstddef>

#include "platform/win32_types.h"

namespace platform::memory {

void FillSynthetic(ULONGLONG offset, BYTE* out, std::size_t count);
bool SameAsSynthetic(ULONGLONG offset, const BYTE* data, std::size_t count);

}  // namespace platform::memory
