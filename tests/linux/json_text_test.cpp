// Texts as JSON strings, as --list --json writes them: what a strict reader takes back. The texts
// come from sysfs and file names, so any bytes.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct JsonCase {
  const char* name;
  std::string text;
  std::string json;
};

class JsonTextTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonTextTest, WritesAStringAStrictReaderTakes) {
  EXPECT_EQ(cli::JsonText(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTextTest,
    ::testing::Values(JsonCase{"Plain", "USB001", "\"USB001\""},
                      JsonCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      JsonCase{"ControlCharacters", std::string("\n\t\x01\x1f", 4),
                               "\"\\u000a\\u0009\\u0001\\u001f\""},
                      JsonCase{"Utf8StaysAsItIs", "\xe5\x9b\xba\xe4\xbb\xb6 \xf0\x9f\x96\xa8",
                               "\"\xe5\x9b\xba\xe4\xbb\xb6 \xf0\x9f\x96\xa8\""},
                      // Found by the JSON fuzz target: bytes that are not UTF-8 went out as they
                      // were, and the document was not JSON.
                      JsonCase{"LoneContinuationByte", "\xb8", "\"\xef\xbf\xbd\""},
                      JsonCase{"Latin1Name", "\xe9t\xe9", "\"\xef\xbf\xbdt\xef\xbf\xbd\""},
                      JsonCase{"OverlongSlash", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
                      JsonCase{"EncodedSurrogate", "\xed\xa0\x80",
                               "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                      JsonCase{"CutSequence", "a\xe5\x9b", "\"a\xef\xbf\xbd\xef\xbf\xbd\""}),
    [](const ::testing::TestParamInfo<JsonCase>& test) { return std::string(test.param.name); });

}  // namespace
