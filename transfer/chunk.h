// How much of the image goes to the printer in one write. The bare write loops that the tool is
// measured against write the same amount.
#pragma once

namespace transfer {

inline constexpr unsigned kChunkBytes = 64 * 1024;

}  // namespace transfer
