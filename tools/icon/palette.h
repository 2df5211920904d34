// The colour tables of the 16- and 256-colour icon images.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"

namespace icon {

using Palette = std::vector<Rgb>;

// The sixteen colours every display of the paletted era had, in their customary order.
const Palette& SixteenColours();

// A 6 x 6 x 6 colour cube followed by 40 further greys.
const Palette& TwoHundredFiftySixColours();

// The index of the entry closest to a colour; ties go to the lower index.
std::uint8_t Nearest(const Palette& palette, Rgb colour);

}  // namespace icon
