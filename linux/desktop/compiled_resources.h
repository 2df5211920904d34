// The Windows program's resources, compiled from the same script and built into the dialog program.
#pragma once

#include "formats/byte_reader.h"

namespace desktop {

const pe::Bytes& CompiledResources();

}  // namespace desktop
