// The console exe's formatter against the C library's, for the forms the programs' texts use.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "windows/small_format.h"

namespace {

int Ours(char* out, std::size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = wincli::FormatInto(out, capacity, format, arguments);
  va_end(arguments);
  return length;
}

// Both formatters' texts and lengths for one format, into a buffer of `capacity` bytes.
void ExpectSame(std::size_t capacity, const char* format, ...) {
  va_list mine;
  va_list theirs;
  va_start(mine, format);
  va_copy(theirs, mine);
  char ours[128] = "untouched";
  char library[128] = "untouched";
  const int ourLength = wincli::FormatInto(ours, capacity, format, mine);
  const int libraryLength = std::vsnprintf(library, capacity, format, theirs);
  va_end(theirs);
  va_end(mine);
  SCOPED_TRACE(format);
  EXPECT_EQ(ourLength, libraryLength);
  EXPECT_EQ(std::string(ours), std::string(library));
}

TEST(SmallFormat, WritesWhatTheLibraryWrites) {
  const std::size_t room = 128;
  ExpectSame(room, "plain text, no conversion");
  ExpectSame(room, "%s (%s) %%", "USB001", "\\\\?\\usb#vid_0525");
  ExpectSame(room, "%zu of %zu printers", std::size_t{3}, std::size_t{12});
  ExpectSame(room, "%llu / %llu bytes", 0ULL, 18446744073709551615ULL);
  ExpectSame(room, "%d %d %i %u", -2147483647 - 1, 0, 42, 4294967295U);
  ExpectSame(room, "%03u|%3u%%|%-4u|%02d", 7U, 100U, 5U, 9);
  ExpectSame(room, "%llu:%02llu:%02llu", 1ULL, 2ULL, 59ULL);
  ExpectSame(room, "%04d-%02d-%02dT%02d:%02d:%02dZ", 2026, 12, 17, 20, 40, 0);
  ExpectSame(room, "\\\\u%04x %X %lx", 0x1fU, 0xABCU, 0xdeadbeefUL);
  ExpectSame(room, "%.1f %s|%.0f %s|%.1f|%5.1f|%-6.1f|", 1.25, "MiB", 2.5, "B", 99.95, 3.0, 0.04);
  ExpectSame(room, "%.0f %.0f %.0f %.1f", 0.5, 1.5, 1023.4, 1048575.99);
  ExpectSame(room, "%c%c %.3s %5s|%-5s|", 'o', 'k', "abcdef", "ab", "cd");
  ExpectSame(room, "%*d|%-*d|", 4, 12, 3, 7);
}

// A short buffer gets what fits and its null; the length is the whole text's.
TEST(SmallFormat, CutsToTheBufferAndCountsTheWhole) {
  ExpectSame(6, "%s and %zu", "twelve", std::size_t{12});
  ExpectSame(1, "%s", "anything");
  char none[1] = {'x'};
  EXPECT_EQ(Ours(none, 0, "%d", 42), 2);
  EXPECT_EQ(none[0], 'x') << "nothing is written into no room";
  char room[8];
  EXPECT_EQ(Ours(room, sizeof room, "%q"), -1) << "an unknown conversion";
}

}  // namespace
