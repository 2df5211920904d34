/*
 * Encodes an Image as the bitmap part of an icon entry: a 40-byte info header, a colour table at 4
 * and 8 bits, then every colour row followed by every mask row. Both parts run bottom row first,
 * and each row is padded to four bytes. Paletted pixels are mapped with Nearest, and 32-bit pixels
 * are copied as BGRA.
 */
#include "dib.h"

#include "palette.h"

namespace icon {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint8_t kOpaque = 128;  // paletted images keep pixels from this alpha up

// Rows are padded to a multiple of 32 bits: 24 pixels at 4 bits take 12 bytes, and their mask
// takes 4.
std::size_t RowBytes(int width, int bitsPerPixel) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// ORs value into a zeroed row. At 4 bits, x=2 lands in the high nibble of byte 1 (shift 4) and x=3
// in its low nibble (shift 0).
void SetBits(Bytes& row, int x, int bitsPerPixel, std::uint32_t value) {
  const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel);
  const int shift =
      8 - bitsPerPixel - static_cast<int>(bit % 8);  // leftmost pixel in the high bits
  row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (value << shift));
}

}  // namespace

Bytes EncodeDib(const Image& image, int bitsPerPixel) {
  const int size = image.size;
  const Palette* palette = nullptr;
  if (bitsPerPixel == 4) palette = &SixteenColours();
  if (bitsPerPixel == 8) palette = &TwoHundredFiftySixColours();

  const std::size_t colourRow = RowBytes(size, bitsPerPixel);
  const std::size_t maskRow = RowBytes(size, 1);
  const auto bitsSize =
      static_cast<std::uint32_t>((colourRow + maskRow) * static_cast<std::size_t>(size));

  Bytes out;
  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, static_cast<std::uint32_t>(size));
  PutLe32(out, static_cast<std::uint32_t>(2 * size));  // colour bits and mask, stacked
  PutLe16(out, 1);                                     // planes
  PutLe16(out, static_cast<std::uint32_t>(bitsPerPixel));
  PutLe32(out, 0);  // uncompressed
  PutLe32(out, bitsSize);
  PutLe32(out, 0);  // no preferred resolution
  PutLe32(out, 0);
  PutLe32(out, 0);  // the full colour table
  PutLe32(out, 0);
  if (palette != nullptr) {
    for (const Rgb& c : *palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  }

  Bytes colours;
  Bytes mask;
  for (int y = size - 1; y >= 0; --y) {  // bottom row first
    Bytes colourBits(colourRow, 0);
    Bytes maskBits(maskRow, 0);
    for (int x = 0; x < size; ++x) {
      const Rgba& p = image.At(x, y);
      if (palette == nullptr) {
        const std::size_t at = static_cast<std::size_t>(x) * 4;
        colourBits[at] = p.b;
        colourBits[at + 1] = p.g;
        colourBits[at + 2] = p.r;
        colourBits[at + 3] = p.a;
        // 32-bit images keep alpha in the colour bits; the mask bit is set only where alpha is
        // zero.
        if (p.a == 0) SetBits(maskBits, x, 1, 1);
      } else if (p.a >= kOpaque) {
        SetBits(colourBits, x, bitsPerPixel, Nearest(*palette, {p.r, p.g, p.b}));
      } else {
        SetBits(maskBits, x, 1, 1);  // colour index 0 (black) under a set mask bit: transparent
      }
    }
    colours.insert(colours.end(), colourBits.begin(), colourBits.end());
    mask.insert(mask.end(), maskBits.begin(), maskBits.end());
  }
  out.insert(out.end(), colours.begin(), colours.end());
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

}  // namespace icon
