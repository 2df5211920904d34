// The framework layer's logic that needs no window: the application title, the restart command
// line and the file dialogs' filter.
#include <gtest/gtest.h>

#include <string>

#include "framework/app_title.h"
#include "framework/file_filter.h"
#include "framework/restart_command.h"

namespace {

using framework::AppTitleFromModulePath;

struct TitleCase {
  const wchar_t* modulePath;
  const wchar_t* title;
  const wchar_t* helpFile;
};

class AppTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(AppTitleTest, IsTheFileNameWithoutItsExtension) {
  EXPECT_EQ(AppTitleFromModulePath(GetParam().modulePath), GetParam().title);
  EXPECT_EQ(framework::ReplaceExtension(GetParam().modulePath, L".HLP"), GetParam().helpFile);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AppTitleTest,
    ::testing::Values(
        TitleCase{L"C:\\Tools\\tavi_marlo.exe", L"tavi_marlo", L"C:\\Tools\\tavi_marlo.HLP"},
        // Only the last extension goes; dots in folders are not extensions.
        TitleCase{L"C:\\v1.2\\tavi.marlo.exe", L"tavi.marlo", L"C:\\v1.2\\tavi.marlo.HLP"},
        TitleCase{L"C:\\v1.2\\tavi", L"tavi", L"C:\\v1.2\\tavi.HLP"},
        TitleCase{L"\\\\server\\share\\固件升级.EXE", L"固件升级", L"\\\\server\\share\\固件升级.HLP"},
        TitleCase{L"Z:/unix/style/tavi_marlo.exe", L"tavi_marlo", L"Z:/unix/style/tavi_marlo.HLP"},
        TitleCase{L"tavi_marlo.exe", L"tavi_marlo", L"tavi_marlo.HLP"}));

struct ArgumentsCase {
  const wchar_t* commandLine;
  const wchar_t* arguments;
};

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, DropTheProgramName) {
  EXPECT_STREQ(framework::ArgumentsOf(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsTest,
    ::testing::Values(ArgumentsCase{L"tavi_marlo.exe", L""},
                      ArgumentsCase{L"tavi_marlo.exe  a b", L"a b"},
                      ArgumentsCase{L"\"C:\\Program Files\\tavi_marlo.exe\" /x", L"/x"},
                      ArgumentsCase{L"\"C:\\a b\\t.exe\"", L""},
                      ArgumentsCase{L"C:\\t.exe\t\"quoted arg\"", L"\"quoted arg\""},
                      ArgumentsCase{L"", L""}));

constexpr GUID kRunId = {0x0A1B2C3D, 0x4E5F, 0xABCD, {0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}};

TEST(RestartCommandLine, AppendsTheMarkerWithTheThirdGroupInLowerCase) {
  EXPECT_EQ(framework::RestartCommandLine(L"", kRunId),
            L" /RestartByRestartManager:0A1B2C3D-4E5F-abcd-EF01-23456789ABCD");
  EXPECT_EQ(framework::RestartCommandLine(L"a \"b c\"", kRunId),
            L"a \"b c\" /RestartByRestartManager:0A1B2C3D-4E5F-abcd-EF01-23456789ABCD");
}

TEST(RestartCommandLine, PadsEveryGroup) {
  const GUID small = {0x1, 0x2, 0x3, {0, 1, 2, 3, 4, 5, 6, 7}};
  EXPECT_EQ(framework::RestartCommandLine(L"", small),
            L" /RestartByRestartManager:00000001-0002-0003-0001-020304050607");
}

TEST(RestartCommandLine, IsLeftAloneWhenTheMarkerIsThere) {
  const std::wstring restarted = L"x /RestartByRestartManager:00000001-0002-0003-0001-020304050607";
  EXPECT_EQ(framework::RestartCommandLine(restarted, kRunId), restarted);
}

TEST(FileFilter, PairsNamesAndPatternsInOrder) {
  const auto entries =
      framework::ParseFileFilter(L"Firmware Files (*.acl)|*.acl|All Files (*.*)|*.*||");
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].name, L"Firmware Files (*.acl)");
  EXPECT_EQ(entries[0].pattern, L"*.acl");
  EXPECT_EQ(entries[1].name, L"All Files (*.*)");
  EXPECT_EQ(entries[1].pattern, L"*.*");
  const std::wstring classic = framework::ClassicFileFilter(entries);
  EXPECT_EQ(classic, std::wstring(L"Firmware Files (*.acl)\0*.acl\0All Files (*.*)\0*.*\0\0", 50));
}

TEST(FileFilter, StopsAtAnEmptyFieldOrAMissingPattern) {
  EXPECT_TRUE(framework::ParseFileFilter(L"").empty());
  EXPECT_TRUE(framework::ParseFileFilter(nullptr).empty());
  EXPECT_EQ(framework::ParseFileFilter(L"A|*.a||B|*.b||").size(), 1U);
  EXPECT_EQ(framework::ParseFileFilter(L"A|*.a|B").size(), 1U);
  EXPECT_EQ(framework::ParseFileFilter(L"A||").size(), 0U);
}

}  // namespace
