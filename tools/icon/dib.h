// An icon image in the device-independent bitmap form: header, colour table, colour bits and
// the one-bit transparency (AND) mask.
#pragma once

#include "bytes.h"
#include "image.h"

namespace icon {

// bitsPerPixel is 4 or 8 (paletted; pixels under half opacity become transparent) or 32 (BGRA).
Bytes EncodeDib(const Image& image, int bitsPerPixel);

}  // namespace icon
