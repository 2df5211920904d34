/*
 * Compresses a byte buffer into a zlib stream holding one final deflate block coded with the fixed
 * Huffman tables. ZlibCompress runs a greedy LZ77 search over hash chains of three-byte prefixes.
 * It sends each literal or length/distance pair through LiteralOrLength and Match, which write
 * their codes through a BitWriter that appends straight into the output buffer. After the
 * end-of-block symbol the writer is flushed to a byte boundary and the Adler-32 of the input is
 * appended big-endian.
 */
#include "deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace icon {
namespace {

// Deflate distances reach at most 32768, so the chain walk stops at this distance and previous[]
// is a ring of this many slots.
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
// Enough for flat art; a longer search barely shrinks the result.
constexpr int kMaxChain = 128;
constexpr std::size_t kHashBits = 15;

// Length symbols 257 to 285 give a base length and a count of extra bits; Match picks the highest
// base not above the length.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Packs bits into bytes least significant bit first, as deflate requires; the output buffer is
// borrowed and must outlive the writer.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}

  // Extra bits and block headers go least significant bit first.
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }

  // Huffman codes go most significant bit first.
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }

  // Pads a partial byte with zero bits, so that what follows starts on a byte boundary.
  void Flush() {
    if (used_ != 0) out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }

 private:
  void Bit(std::uint32_t bit) {
    current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
    if (++used_ == 8) Flush();
  }

  Bytes& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// Fixed Huffman codes: symbols 0–143 take 8 bits from 0x30, 144–255 take 9 bits from 0x190,
// 256–279 take 7 bits from 0, and 280–287 take 8 bits from 0xC0; symbol 257 is the 7-bit code 1.
void LiteralOrLength(BitWriter& bits, std::uint32_t symbol) {
  if (symbol < 144) {
    bits.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    bits.Code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    bits.Code(symbol - 256, 7);
  } else {
    bits.Code(0xC0 + symbol - 280, 8);
  }
}

// Length 12: the scan down stops at base 11 (index 8), so symbol 265 goes out with one extra bit
// of value 1. Distance 100 stops at base 97 (code 13), written as a 5-bit code with 6 extra bits
// of value 3.
void Match(BitWriter& bits, std::size_t length, std::size_t distance) {
  std::size_t code = kLengthBase.size() - 1;
  while (kLengthBase[code] > length) --code;
  LiteralOrLength(bits, static_cast<std::uint32_t>(257 + code));
  bits.Bits(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);

  std::size_t dcode = kDistanceBase.size() - 1;
  while (kDistanceBase[dcode] > distance) --dcode;
  bits.Code(static_cast<std::uint32_t>(dcode), 5);
  bits.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[dcode]), kDistanceExtra[dcode]);
}

// Reads three bytes from at, so callers keep at + 3 within the data; the top kHashBits bits of the
// product index head.
std::uint32_t Hash(const Bytes& data, std::size_t at) {
  const std::uint32_t key = static_cast<std::uint32_t>(data[at]) << 16 |
                            static_cast<std::uint32_t>(data[at + 1]) << 8 | data[at + 2];
  return (key * 2654435761u) >> (32 - kHashBits);
}

// Both sums are reduced at every byte, so they stay below 65521 and never overflow.
std::uint32_t Adler32(const Bytes& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return b << 16 | a;
}

}  // namespace

Bytes ZlibCompress(const Bytes& data) {
  Bytes out{0x78, 0x9C};  // deflate with a 32 KiB window, default level; header check holds
  BitWriter bits(out);
  bits.Bits(1, 1);  // final block
  bits.Bits(1, 2);  // fixed Huffman codes

  // Greedy LZ77: hash chains of three-byte prefixes, positions kept one window back.
  constexpr std::size_t kNone = SIZE_MAX;
  // head holds the latest position per hash, and previous links each position to the earlier one
  // with the same hash.
  std::vector<std::size_t> head(std::size_t{1} << kHashBits, kNone);
  std::vector<std::size_t> previous(kWindow, kNone);
  auto insert = [&](std::size_t at) {
    // The last two positions have no three-byte prefix and stay out of the chains.
    if (at + kMinMatch > data.size()) return;
    const std::uint32_t h = Hash(data, at);
    previous[at % kWindow] = head[h];
    head[h] = at;
  };

  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (at + kMinMatch <= data.size()) {
      // A match may run past at into the bytes it copies, which deflate allows; limit only keeps
      // it inside the data and at most 258 long.
      const std::size_t limit = std::min(kMaxMatch, data.size() - at);
      std::size_t candidate = head[Hash(data, at)];
      for (int chain = 0; chain < kMaxChain && candidate != kNone && at - candidate <= kWindow;
           ++chain) {
        std::size_t length = 0;
        while (length < limit && data[candidate + length] == data[at + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - candidate;
          // Nothing can beat a match of full length, so the search ends.
          if (length == limit) break;
        }
        const std::size_t next = previous[candidate % kWindow];
        // A link that does not lead to an earlier position comes from a reused ring slot, so the
        // walk stops there.
        if (next == kNone || next >= candidate) break;
        candidate = next;
      }
    }
    if (bestLength >= kMinMatch) {
      Match(bits, bestLength, bestDistance);
      // Every covered position is hashed so that later searches can find it.
      for (std::size_t i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      LiteralOrLength(bits, data[at]);
      insert(at);
      ++at;
    }
  }
  // With empty input this is the only symbol, and the Adler-32 is 1.
  LiteralOrLength(bits, 256);  // end of block
  bits.Flush();
  PutBe32(out, Adler32(data));
  return out;
}

}  // namespace icon
