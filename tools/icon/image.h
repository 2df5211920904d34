// A square RGBA picture, the form in which the art is drawn before it is encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icon {

struct Rgb {
  std::uint8_t r, g, b;
};

// Straight (not premultiplied) alpha, as both the 32-bit icon images and PNG keep it.
struct Rgba {
  std::uint8_t r, g, b, a;
};

// Rows from top to bottom.
struct Image {
  int size = 0;
  std::vector<Rgba> pixels;

  const Rgba& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace icon
