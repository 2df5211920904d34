// PNG encoding of an image as 8-bit RGBA (the image data compressed by zlib).
#pragma once

#include "bytes.h"
#include "image.h"

namespace icon {

// Empty when the image cannot be compressed.
Bytes EncodePng(const Image& image);

}  // namespace icon
