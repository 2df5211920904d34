// The application icon as the program ships it: group 128 with these images, in this order.
#pragma once

#include <array>

namespace expected {

struct IconImage {
  int size;
  int bitsPerPixel;
  bool png;
};

constexpr int kIconGroup = 128;

constexpr std::array<IconImage, 13> kIconImages{{{48, 4, false},
                                                 {32, 4, false},
                                                 {24, 4, false},
                                                 {16, 4, false},
                                                 {48, 8, false},
                                                 {32, 8, false},
                                                 {24, 8, false},
                                                 {16, 8, false},
                                                 {256, 32, true},
                                                 {48, 32, false},
                                                 {32, 32, false},
                                                 {24, 32, false},
                                                 {16, 32, false}}};

// The directory's colour count: the palette's size below 256 colours, else 0.
constexpr int ColourCount(const IconImage& image) {
  return image.bitsPerPixel < 8 ? 1 << image.bitsPerPixel : 0;
}

}  // namespace expected
