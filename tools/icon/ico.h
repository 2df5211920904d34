// The icon file container: a directory of images followed by the images.
#pragma once

#include <vector>

#include "bytes.h"

namespace icon {

struct IconEntry {
  int size;          // pixels per side, 1 to 256
  int bitsPerPixel;  // 4, 8 or 32
  Bytes data;        // a device-independent bitmap or a PNG stream
};

Bytes WriteIco(const std::vector<IconEntry>& entries);

}  // namespace icon
