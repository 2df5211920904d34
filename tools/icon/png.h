// PNG encoding of an image as 8-bit RGBA.
#pragma once

#include "bytes.h"
#include "image.h"

namespace icon {

Bytes EncodePng(const Image& image);

}  // namespace icon
