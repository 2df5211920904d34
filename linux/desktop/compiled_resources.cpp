#include "linux/desktop/compiled_resources.h"

#include <cstddef>
#include <cstdint>

// Written at build time from the compiled resource script.
extern const std::uint8_t kCompiledResources[];
extern const std::size_t kCompiledResourcesSize;

namespace desktop {

const pe::Bytes& CompiledResources() {
  static const pe::Bytes bytes(kCompiledResources, kCompiledResources + kCompiledResourcesSize);
  return bytes;
}

}  // namespace desktop
