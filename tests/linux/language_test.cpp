// Which language the Linux programs speak for a user's locale settings, with catalogues
// installed for some languages: Chinese for any Chinese locale, a catalogue's language where one
// is asked for, English for the rest, C and POSIX included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "linux/language/language.h"
#include "tests/unit/test_support.h"

namespace {

// Each case gives the four locale settings, the catalogues the installed check reports, and the
// language that Choose must return; the name is only there to label the case in test output.
struct Case {
  std::string name;
  language::Wishes wishes;  // LC_ALL, LC_MESSAGES, LANG, LANGUAGE
  std::set<std::string> installed;
  std::string spoken;
};
// gtest calls PrintTo to show a parameter, so a failing case prints its name instead of a dump of
// the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Neither set holds "zh_CN", yet the Chinese cases expect "zh_CN", so Chinese is spoken with no
// catalogue reported. German and Taiwanese Chinese are spoken only where their set lists them.
const std::set<std::string> kEnglishOnly = {"en"};
const std::set<std::string> kGermanToo = {"en", "de"};

// Example: for LanguageListSkipsWhatHasNoCatalogue, LANGUAGE is "fr:zh_CN"; "fr" has no catalogue
// in kEnglishOnly, so it is passed over and "zh_CN" is taken. The same LANGUAGE list is dropped
// under plain "C" but honoured under "C.UTF-8".
const Case kCases[] = {
    {"ChineseLocale", {"", "", "zh_CN.UTF-8", ""}, kEnglishOnly, "zh_CN"},
    {"SingaporeChinese", {"", "", "zh_SG.UTF-8", ""}, kEnglishOnly, "zh_CN"},
    {"TaiwanChineseUntilTranslated", {"", "", "zh_TW.UTF-8", ""}, kEnglishOnly, "zh_CN"},
    {"HongKongChineseUntilTranslated", {"", "", "zh_HK.UTF-8", ""}, kEnglishOnly, "zh_CN"},
    {"TaiwanChineseOnceTranslated", {"", "", "zh_TW.UTF-8", ""}, {"en", "zh_TW"}, "zh_TW"},
    {"AmericanEnglish", {"", "", "en_US.UTF-8", ""}, kEnglishOnly, "en"},
    {"CUtf8", {"", "", "C.UTF-8", ""}, kEnglishOnly, "en"},
    {"PlainC", {"", "", "C", ""}, kEnglishOnly, "en"},
    {"Posix", {"", "", "POSIX", ""}, kEnglishOnly, "en"},
    {"NothingSet", {"", "", "", ""}, kEnglishOnly, "en"},
    {"NoCatalogueForFrench", {"", "", "fr_FR.UTF-8", ""}, kEnglishOnly, "en"},
    {"GermanWithItsCatalogue", {"", "", "de_DE.UTF-8", ""}, kGermanToo, "de"},
    {"LanguageListPutsChineseFirst", {"", "", "en_US.UTF-8", "zh_CN:en"}, kEnglishOnly, "zh_CN"},
    {"LanguageListPutsEnglishFirst", {"", "", "zh_CN.UTF-8", "en:zh_CN"}, kEnglishOnly, "en"},
    {"LanguageListSkipsWhatHasNoCatalogue",
     {"", "", "fr_FR.UTF-8", "fr:zh_CN"},
     kEnglishOnly,
     "zh_CN"},
    {"LanguageListOfNoneKnown", {"", "", "zh_CN.UTF-8", "fr:it"}, kEnglishOnly, "en"},
    {"LanguageListIgnoredInTheCLocale", {"", "", "C", "zh_CN"}, kEnglishOnly, "en"},
    {"LanguageListHonouredInCUtf8", {"", "", "C.UTF-8", "zh_CN"}, kEnglishOnly, "zh_CN"},
    {"LcAllOverLang", {"en_US.UTF-8", "", "zh_CN.UTF-8", ""}, kEnglishOnly, "en"},
    {"LcAllCOverChineseLang", {"C", "", "zh_CN.UTF-8", ""}, kEnglishOnly, "en"},
    {"LcMessagesOverLang", {"", "zh_CN.UTF-8", "en_US.UTF-8", ""}, kEnglishOnly, "zh_CN"},
    {"LcAllOverLcMessages", {"en_US.UTF-8", "zh_CN.UTF-8", "", ""}, kEnglishOnly, "en"},
    {"ChineseWithModifier", {"", "", "zh_CN.GB18030@stroke", ""}, kEnglishOnly, "zh_CN"},
    {"GermanByLanguageAlone", {"", "", "de_AT.UTF-8", ""}, kGermanToo, "de"},
};

class ChooseTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseTest, SpeaksTheFirstLanguageAskedForThatItCan) {
  const Case& c = GetParam();
  // The check matches names exactly. So for GermanByLanguageAlone, "de_AT" is not in the set, and
  // Choose must fall back to the bare "de" to get the expected answer.
  EXPECT_EQ(language::Choose(c.wishes,
                             [&c](const std::string& name) { return c.installed.count(name) > 0; }),
            c.spoken);
}

INSTANTIATE_TEST_SUITE_P(Locales, ChooseTest, ::testing::ValuesIn(kCases), test_support::ByName());

// Where the catalogues are: share/locale beside the folder of the program, as installed.
TEST(CatalogueFolderTest, IsShareLocaleBesideTheProgramsFolder) {
  // The folder depends on where the test binary lies, so only its ending is checked. The ASSERT
  // keeps the unsigned subtraction below from wrapping to a huge start, on which substr would
  // throw.
  const std::string folder = language::CatalogueFolder();
  ASSERT_GE(folder.size(), std::string("/share/locale").size());
  EXPECT_EQ(folder.substr(folder.size() - std::string("/share/locale").size()), "/share/locale");
}

TEST(FormatTest, FormatsAsPrintfDoes) {
  // A mix of conversions, including unsigned long long, must format as printf does. A
  // 5000-character result must come back whole, and an empty result must be empty.
  EXPECT_EQ(cli::Format("%s: %d / %llu", "USB001", 3, 70000ULL), "USB001: 3 / 70000");
  EXPECT_EQ(cli::Format("%s", std::string(5000, 'x').c_str()).size(), 5000U);
  EXPECT_EQ(cli::Format("%s", ""), "");
}

}  // namespace
