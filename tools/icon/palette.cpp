/*
 * Builds each of the two colour tables once, on its first call, and finds the entry closest to a
 * colour.
 */
#include "palette.h"

namespace icon {

const Palette& SixteenColours() {
  static const Palette palette{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  return palette;
}

const Palette& TwoHundredFiftySixColours() {
  static const Palette palette = [] {
    Palette colours;
    // Channel steps of 51 span 0 to 255 in six levels, giving 216 entries.
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) {
          colours.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                             static_cast<std::uint8_t>(b * 51)});
        }
      }
    }
    // Greys between the cube's own, so that the shaded body keeps a smooth ramp.
    for (int i = 1; colours.size() < 256; ++i) {
      // The loop runs for i from 1 to 40: i=1 gives level 6, and i=40 gives 248.
      const auto level = static_cast<std::uint8_t>(i * 255 / 41);
      colours.push_back({level, level, level});
    }
    return colours;
  }();
  return palette;
}

// Uses squared Euclidean distance in RGB. The strict comparison keeps the first of equal entries,
// and an empty palette yields 0.
std::uint8_t Nearest(const Palette& palette, Rgb colour) {
  std::size_t best = 0;
  int bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].r - colour.r;
    const int dg = palette[i].g - colour.g;
    const int db = palette[i].b - colour.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace icon
