// The committed icon: the generator redraws it byte for byte, and it holds the thirteen images.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "expected_icon.h"
#include "icon_checks.h"
#include "files.h"
#include "formats/icon_directory.h"

namespace {

const std::string kCommittedIcon = TAVI_SOURCE_DIR "/res/tavi_marlo.ico";

// The BITMAPINFOHEADER size that every bitmap image's data starts with.
constexpr std::uint32_t kInfoHeaderSize = 40;

// Big-endian, as PNG stores lengths and sizes; the caller makes sure at + 3 lies inside bytes.
std::uint32_t Be32(const pe::Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(IconFile, GeneratorRedrawsTheCommittedIcon) {
  const std::string drawn = testing::TempDir() + "tavi_marlo_redrawn.ico";
  // Clears a file left by an earlier run, so a generator that writes nothing cannot pass on stale
  // bytes.
  std::remove(drawn.c_str());
  std::string program = TAVI_MAKE_ICON;
  std::string output = drawn;
  // posix_spawn takes mutable argument strings, hence the copies.
  char* argv[] = {program.data(), output.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << program;
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A crash or a nonzero exit fails here, before any comparison.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " failed";

  const pe::Bytes redrawn = pe::ReadFile(drawn);
  const pe::Bytes committed = pe::ReadFile(kCommittedIcon);
  // Removed before the checks, so a failing comparison leaves no file behind.
  std::remove(drawn.c_str());
  ASSERT_FALSE(redrawn.empty());
  EXPECT_TRUE(redrawn == committed)
      << "res/tavi_marlo.ico (" << committed.size() << " bytes) is not what the generator draws ("
      << redrawn.size() << " bytes); rewrite it with: cmake --build build/native --target icon";
}

TEST(IconFile, HoldsTheThirteenImages) {
  const pe::Bytes file = pe::ReadFile(kCommittedIcon);
  std::vector<pe::IconDirectoryEntry> entries;
  ASSERT_TRUE(pe::DecodeIconFile(file, entries)) << kCommittedIcon;
  // Entries are matched with kIconImages by position, so the order of the images in the file is
  // checked too.
  ASSERT_EQ(entries.size(), expected::kIconImages.size());

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const pe::IconDirectoryEntry& entry = entries[i];
    const expected::IconImage& image = expected::kIconImages[i];
    SCOPED_TRACE(ImageName(i, image));
    ExpectEntryDescribes(entry, image);

    // A fresh reader for each image, so its Ok reflects only this image's slice.
    pe::ByteReader in(file);
    const pe::Bytes data = in.Slice(entry.offset, entry.bytes);
    ASSERT_TRUE(in.Ok()) << "image data outside the file";
    if (image.png) {
      // Signature, then IHDR first: 256 x 256, 8 bits per channel, RGBA.
      ASSERT_GE(data.size(), 33u);
      EXPECT_EQ(pe::Bytes(data.begin(), data.begin() + 8),
                (pe::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
      EXPECT_EQ(Be32(data, 8), 13u);
      EXPECT_EQ(std::string(data.begin() + 12, data.begin() + 16), "IHDR");
      EXPECT_EQ(Be32(data, 16), static_cast<std::uint32_t>(image.size));
      EXPECT_EQ(Be32(data, 20), static_cast<std::uint32_t>(image.size));
      EXPECT_EQ(data[24], 8);
      EXPECT_EQ(data[25], 6);
      continue;
    }
    // A bitmap header over colour bits and mask, stacked (hence twice the height).
    pe::ByteReader header(data);
    EXPECT_EQ(header.U32(0), kInfoHeaderSize);
    EXPECT_EQ(header.U32(4), static_cast<std::uint32_t>(image.size));
    EXPECT_EQ(header.U32(8), static_cast<std::uint32_t>(2 * image.size));
    EXPECT_EQ(header.U16(12), 1);
    EXPECT_EQ(header.U16(14), image.bitsPerPixel);
    EXPECT_EQ(header.U32(16), 0u);  // uncompressed
    // Four bytes per palette colour: 4 bpp gives 64 bytes, 8 bpp gives 1024, 32 bpp none.
    const std::size_t palette = image.bitsPerPixel <= 8 ? 4u << image.bitsPerPixel : 0;
    // Rows are padded to whole 32-bit words: 24 pixels at 4 bpp are 96 bits, so 12 bytes, and the
    // 24-bit mask row takes 4.
    const auto stride = [](int bits) { return (static_cast<std::size_t>(bits) + 31) / 32 * 4; };
    const std::size_t rows = static_cast<std::size_t>(image.size) *
                             (stride(image.size * image.bitsPerPixel) + stride(image.size));
    // For 48 px at 32 bpp: colour rows of 192 bytes and mask rows of 8, so 40 + 0 + 48 x 200 =
    // 9640.
    EXPECT_EQ(data.size(), kInfoHeaderSize + palette + rows);
  }
}

}  // namespace
