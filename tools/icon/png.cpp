/*
 * Encodes an Image as an 8-bit RGBA PNG. Each row is run through all five PNG filters, and the one
 * BestFilter scores lowest is kept. The filtered rows are joined and compressed with the zlib
 * library, then wrapped in IHDR, IDAT and IEND chunks after the signature. If zlib fails,
 * EncodePng returns an empty buffer.
 */
#include "png.h"

#include <zlib.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace icon {
namespace {

constexpr std::size_t kChannels = 4;

// zlib at its best level; empty when it fails. The committed icon is zlib's output, byte for byte.
Bytes Compress(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

// Each chunk is a big-endian payload length, a four-byte type, the payload, then the CRC-32 of
// type and payload only, which is why the CRC starts at typeStart.
void Chunk(Bytes& out, std::string_view type, const Bytes& payload) {
  PutBe32(out, static_cast<std::uint32_t>(payload.size()));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), payload.begin(), payload.end());
  PutBe32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart))));
}

// Predicts with whichever of left, up and upper-left is closest to left + up − upLeft; ties go in
// that order.
std::uint8_t Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(pb <= pc ? up : upLeft);
}

// One filtered row: the filter type byte, then the row's bytes less their prediction.
Bytes Filter(int type, const Bytes& row, const Bytes& above) {
  Bytes out{static_cast<std::uint8_t>(type)};
  for (std::size_t i = 0; i < row.size(); ++i) {
    // Neighbours are one pixel, four bytes, away. Missing ones at the left edge count as zero, and
    // the first row is filtered against a row of zeros.
    const int left = i >= kChannels ? row[i - kChannels] : 0;
    const int up = above[i];
    const int upLeft = i >= kChannels ? above[i - kChannels] : 0;
    int prediction = 0;
    switch (type) {
      case 1:
        prediction = left;
        break;
      case 2:
        prediction = up;
        break;
      case 3:
        prediction = (left + up) / 2;
        break;
      case 4:
        prediction = Paeth(left, up, upLeft);
        break;
      default:
        break;
    }
    // The subtraction wraps modulo 256, as PNG defines it.
    out.push_back(static_cast<std::uint8_t>(row[i] - prediction));
  }
  return out;
}

// The usual heuristic: per row, the filter whose output has the smallest sum of magnitudes.
Bytes BestFilter(const Bytes& row, const Bytes& above) {
  Bytes best;
  long bestScore = -1;
  for (int type = 0; type <= 4; ++type) {
    Bytes candidate = Filter(type, row, above);
    long score = 0;
    for (std::size_t i = 1; i < candidate.size(); ++i)
      score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
    if (bestScore < 0 || score < bestScore) {
      best = std::move(candidate);
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

Bytes EncodePng(const Image& image) {
  const auto size = static_cast<std::uint32_t>(image.size);
  Bytes header;
  PutBe32(header, size);
  PutBe32(header, size);
  // Colour type 6 (RGBA) is why each pixel takes kChannels, four bytes.
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace

  Bytes scanlines;
  Bytes above(size * kChannels, 0);
  for (int y = 0; y < image.size; ++y) {
    Bytes row;
    for (int x = 0; x < image.size; ++x) {
      const Rgba& p = image.At(x, y);
      row.insert(row.end(), {p.r, p.g, p.b, p.a});
    }
    const Bytes filtered = BestFilter(row, above);
    scanlines.insert(scanlines.end(), filtered.begin(), filtered.end());
    above = std::move(row);
  }

  const Bytes compressed = Compress(scanlines);
  if (compressed.empty()) return {};
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", compressed);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace icon
