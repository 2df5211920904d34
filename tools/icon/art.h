// The application's picture: a small printer taking in a sheet, with a download arrow.
#pragma once

#include "image.h"

namespace icon {

// Draws the picture at size x size pixels, anti-aliased, on a transparent background.
Image DrawPrinter(int size);

}  // namespace icon
