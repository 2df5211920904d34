// The framework layer's logic that needs no window: the application title, the restart command
// line, the file dialogs' filter and where a dialog template places its dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/app_title.h"
#include "framework/dialog_placement.h"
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

// ReplaceExtension appends the new extension when the name has none. The "C:\\v1.2\\tavi" row
// shows this: the dot in the folder name is not taken as an extension.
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
        TitleCase{L"\\\\server\\share\\固件升级.EXE", L"固件升级",
                  L"\\\\server\\share\\固件升级.HLP"},
        TitleCase{L"Z:/unix/style/tavi_marlo.exe", L"tavi_marlo", L"Z:/unix/style/tavi_marlo.HLP"},
        TitleCase{L"tavi_marlo.exe", L"tavi_marlo", L"tavi_marlo.HLP"}));

struct ArgumentsCase {
  const wchar_t* commandLine;
  const wchar_t* arguments;
};

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// ArgumentsOf returns a wide C string, so EXPECT_STREQ compares text, not pointers. The rows show
// three things: a quoted program name may hold spaces, a tab also separates, and the whitespace
// run after the name is skipped ("  a b" gives "a b"). An empty line or a bare program name gives
// "".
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

// Each group holds letters, so the case rule is visible. The first, second and last groups come
// out in upper case and the third in lower case: 0xABCD becomes "abcd".
constexpr GUID kRunId = {
    0x0A1B2C3D, 0x4E5F, 0xABCD, {0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}};

// The marker always follows a single space, even on an empty command line, hence the leading space
// in the first expectation. Existing quoting is kept as it was.
TEST(RestartCommandLine, AppendsTheMarkerWithTheThirdGroupInLowerCase) {
  EXPECT_EQ(framework::RestartCommandLine(L"", kRunId),
            L" /RestartByRestartManager:0A1B2C3D-4E5F-abcd-EF01-23456789ABCD");
  EXPECT_EQ(framework::RestartCommandLine(L"a \"b c\"", kRunId),
            L"a \"b c\" /RestartByRestartManager:0A1B2C3D-4E5F-abcd-EF01-23456789ABCD");
}

// Every group is zero-padded to its full width. For example, 0x1 becomes "00000001", 0x2 becomes
// "0002", and byte 0 becomes "00".
TEST(RestartCommandLine, PadsEveryGroup) {
  const GUID small = {0x1, 0x2, 0x3, {0, 1, 2, 3, 4, 5, 6, 7}};
  EXPECT_EQ(framework::RestartCommandLine(L"", small),
            L" /RestartByRestartManager:00000001-0002-0003-0001-020304050607");
}

// Any marker already present stops the append, even one whose identifier differs from kRunId. A
// restarted program therefore never collects a second marker.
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
  // The explicit length 50 is needed because a wstring built from the literal alone would stop at
  // its first null. The count is 23 + 6 + 16 + 4 characters including each string's null, plus the
  // final null.
  EXPECT_EQ(classic, std::wstring(L"Firmware Files (*.acl)\0*.acl\0All Files (*.*)\0*.*\0\0", 50));
}

// Parsing ends at the first empty field. In "A|*.a||B|*.b||" the empty field after the first pair
// hides B. A name without a pattern ("A|*.a|B") is dropped. "A||" yields nothing because its
// pattern field is empty. A null filter reads like an empty one.
TEST(FileFilter, StopsAtAnEmptyFieldOrAMissingPattern) {
  EXPECT_TRUE(framework::ParseFileFilter(L"").empty());
  EXPECT_TRUE(framework::ParseFileFilter(nullptr).empty());
  EXPECT_EQ(framework::ParseFileFilter(L"A|*.a||B|*.b||").size(), 1U);
  EXPECT_EQ(framework::ParseFileFilter(L"A|*.a|B").size(), 1U);
  EXPECT_EQ(framework::ParseFileFilter(L"A||").size(), 0U);
}

TEST(FileFilter, SplitsAPatternFieldAtItsSemicolons) {
  const struct {
    const wchar_t* field;
    std::vector<std::wstring> patterns;
  } kCases[] = {
      {L"*.acl", {L"*.acl"}},
      {L"*.acl;*.bin", {L"*.acl", L"*.bin"}},
      {L"*.a;*.b;*.c", {L"*.a", L"*.b", L"*.c"}},
  };
  for (const auto& row : kCases) {
    // PatternsOf takes a name and pattern entry and splits only the pattern field at each
    // semicolon, keeping the order.
    EXPECT_EQ(framework::PatternsOf({L"Name", row.field}), row.patterns) << row.field;
  }
}

// Template headers, little-endian as in the resource section: the extended header's own fields,
// then the fields both kinds share.
std::vector<BYTE> TemplateHeader(bool extended, DWORD style, std::int16_t x, std::int16_t y) {
  std::vector<BYTE> bytes;
  // put writes the low count bytes of value, least significant first. For example, y = -4 cast to
  // WORD is 0xFFFC and is written as FC FF.
  const auto put = [&bytes](DWORD value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  // The extended header puts version, signature 0xFFFF, help id, extended style and style (16
  // bytes) before the shared fields. The classic header has only style and extended style (8
  // bytes).
  if (extended) {
    put(1, 2);       // version
    put(0xFFFF, 2);  // signature
    put(0, 4);       // help id
    put(0, 4);       // extended style
    put(style, 4);
  } else {
    put(style, 4);
    put(0, 4);  // extended style
  }
  // The shared fields are item count, x, y, width and height. The placement tests vary only style,
  // x and y.
  put(7, 2);  // items
  put(static_cast<WORD>(x), 2);
  put(static_cast<WORD>(y), 2);
  put(295, 2);
  put(107, 2);
  return bytes;
}

std::vector<BYTE> ExtendedTemplate(DWORD style, std::int16_t x, std::int16_t y) {
  return TemplateHeader(true, style, x, y);
}

std::vector<BYTE> ClassicTemplate(DWORD style, std::int16_t x, std::int16_t y) {
  return TemplateHeader(false, style, x, y);
}

TEST(DialogPlacement, OnlyATemplateAtTheOriginWithoutPlacementStylesIsCentred) {
  constexpr DWORD kToolStyle = 0x90CA00C8;  // the tool's dialog: no placement style
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    bool centred;
  } cases[] = {
      {"extended at 0,0", ExtendedTemplate(kToolStyle, 0, 0), true},
      {"classic at 0,0", ClassicTemplate(kToolStyle, 0, 0), true},
      {"extended at 10,0", ExtendedTemplate(kToolStyle, 10, 0), false},
      {"extended at 0,-4", ExtendedTemplate(kToolStyle, 0, -4), false},
      {"classic at 3,5", ClassicTemplate(kToolStyle, 3, 5), false},
      {"centred by the dialog manager", ExtendedTemplate(kToolStyle | 0x0800, 0, 0), false},
      {"centred on the mouse", ExtendedTemplate(kToolStyle | 0x1000, 0, 0), false},
      {"in screen coordinates", ClassicTemplate(kToolStyle | 0x01, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    framework::TemplatePlacement placement;
    // Both kinds of header must parse. WantsCentring then holds only for x = 0, y = 0 with none of
    // the style bits the last three rows add.
    ASSERT_TRUE(framework::ReadTemplatePlacement(c.bytes.data(), c.bytes.size(), &placement));
    EXPECT_EQ(framework::WantsCentring(placement), c.centred);
  }
}

TEST(DialogPlacement, CentresWhereTheInitialisationLeftTheWindowAlone) {
  framework::TemplatePlacement atOrigin;  // 0,0 and no placement style
  framework::TemplatePlacement placed;
  placed.x = 20;
  framework::TemplatePlacement centredByManager;
  centredByManager.style = 0x0800;
  using Origin = framework::WindowOrigin;
  const struct {
    const char* name;
    framework::TemplatePlacement placement;
    Origin before;
    Origin after;
    bool centred;
  } cases[] = {
      {"work area at the screen's corner", atOrigin, {0, 0}, {0, 0}, true},
      // A taskbar at the top and on the left: the dialog manager moved the dialog there.
      {"work area away from the corner", atOrigin, {64, 48}, {64, 48}, true},
      {"moved by the initialisation", atOrigin, {64, 48}, {300, 200}, false},
      {"moved to the corner by the initialisation", atOrigin, {64, 48}, {0, 0}, false},
      {"placed by its template", placed, {94, 48}, {94, 48}, false},
      {"centred by the dialog manager", centredByManager, {500, 400}, {500, 400}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // CentresAfterInit holds only when the template wants centring and the origin after
    // initialisation equals the one before, wherever that is. Any move by the initialisation, even
    // to 0,0, keeps the window where it was put.
    EXPECT_EQ(framework::CentresAfterInit(c.placement, c.before, c.after), c.centred);
  }
}

// The reader needs the header only through y: 16 + 2 + 2 + 2 = 22 bytes for the extended kind and
// 8 + 2 + 2 + 2 = 14 for the classic one. One byte less is rejected, and width and height are not
// required.
TEST(DialogPlacement, TooFewBytesAreNoTemplate) {
  const std::vector<BYTE> extended = ExtendedTemplate(0, 0, 0);
  const std::vector<BYTE> classic = ClassicTemplate(0, 0, 0);
  framework::TemplatePlacement placement;
  EXPECT_FALSE(framework::ReadTemplatePlacement(nullptr, 0, &placement));
  EXPECT_FALSE(framework::ReadTemplatePlacement(extended.data(), 21, &placement));
  EXPECT_TRUE(framework::ReadTemplatePlacement(extended.data(), 22, &placement));
  EXPECT_FALSE(framework::ReadTemplatePlacement(classic.data(), 13, &placement));
  EXPECT_TRUE(framework::ReadTemplatePlacement(classic.data(), 14, &placement));
}

}  // namespace
