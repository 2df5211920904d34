// Writes the application icon: the printer art at every size and colour depth the program ships.
//   make_icon <output.ico>
#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

#include "art.h"
#include "dib.h"
#include "ico.h"
#include "png.h"

namespace {

// One image of the icon: its side in pixels and its colour depth.
struct Format {
  int size;
  int bitsPerPixel;
};

// Paletted images for old displays first, then true colour; the largest is PNG-compressed, as
// uncompressed it would weigh 256 KiB.
constexpr std::array<Format, 13> kFormats{{{48, 4},
                                           {32, 4},
                                           {24, 4},
                                           {16, 4},
                                           {48, 8},
                                           {32, 8},
                                           {24, 8},
                                           {16, 8},
                                           {256, 32},
                                           {48, 32},
                                           {32, 32},
                                           {24, 32},
                                           {16, 32}}};
// The only side encoded as PNG, whatever its depth; every other format becomes a
// device-independent bitmap.
constexpr int kPngSize = 256;

}  // namespace

// Exits with 2 on a usage error, 1 on a failed encode or write, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <output.ico>\n");
    return 2;
  }
  std::vector<icon::IconEntry> entries;
  // Each format is drawn afresh, and the entries keep kFormats' order in the file's directory.
  for (const Format& format : kFormats) {
    const icon::Image image = icon::DrawPrinter(format.size);
    entries.push_back({format.size, format.bitsPerPixel,
                       format.size == kPngSize ? icon::EncodePng(image)
                                               : icon::EncodeDib(image, format.bitsPerPixel)});
    // EncodePng returns an empty buffer when zlib fails; this stops the program before any file is
    // opened.
    if (entries.back().data.empty()) {
      std::fprintf(stderr, "make_icon: cannot encode the %d-pixel image\n", format.size);
      return 1;
    }
  }
  const icon::Bytes file = icon::WriteIco(entries);

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Checking the stream after close also catches errors from flushing the buffered bytes.
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
