// What every icon directory entry, in the file or in the exe, must say of its image.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "expected_icon.h"
#include "formats/icon_directory.h"

inline void ExpectEntryDescribes(const pe::IconDirectoryEntry& entry,
                                 const expected::IconImage& image) {
  EXPECT_EQ(entry.width, image.size);
  EXPECT_EQ(entry.height, image.size);
  EXPECT_EQ(entry.colourCount, expected::ColourCount(image));
  EXPECT_EQ(entry.planes, 1);
  EXPECT_EQ(entry.bitsPerPixel, image.bitsPerPixel);
}

inline std::string ImageName(std::size_t index, const expected::IconImage& image) {
  return "image " + std::to_string(index) + ": " + std::to_string(image.size) + " px, " +
         std::to_string(image.bitsPerPixel) + " bpp";
}
