// The UTF-16 texts of compiled resources as UTF-8: what the dialog program hands the toolkit,
// which takes nothing but valid UTF-8.
#include "formats/text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/test_support.h"

namespace {

struct Utf16Case {
  const char* name;
  std::u16string text;
  std::string utf8;
};

class Utf16ToUtf8 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8, GivesValidUtf8) { EXPECT_EQ(pe::Utf8(GetParam().text), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16ToUtf8,
    ::testing::Values(
        Utf16Case{"Ascii", u"OK", "OK"}, Utf16Case{"TwoBytes", u"\u00e9", "\xc3\xa9"},
        Utf16Case{"ThreeBytes", u"\u786e\u5b9a", "\xe7\xa1\xae\xe5\xae\x9a"},
        Utf16Case{"Pair", u"\xd83d\xdda8", "\xf0\x9f\x96\xa8"},
        // Found by the UTF-16 fuzz target: a lone surrogate became the bytes of a surrogate.
        Utf16Case{"LoneHigh",
                  u"a\xd800"
                  u"b",
                  "a\xef\xbf\xbd"
                  "b"},
        Utf16Case{"LoneLow", u"a\xdc00", "a\xef\xbf\xbd"},
        Utf16Case{"HighAtEnd", u"\xd83d", "\xef\xbf\xbd"},
        Utf16Case{"TwoHighs", u"\xd83d\xd83d\xdda8", "\xef\xbf\xbd\xf0\x9f\x96\xa8"}),
    test_support::ByName());

}  // namespace
