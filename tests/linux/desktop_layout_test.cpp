// The desktop form's reading of the compiled Windows resources: the resource file, the dialog
// template as laid out in pixels, the icon's PNG art.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/dialog_template.h"
#include "linux/desktop/dialog_layout.h"
#include "formats/resource_file.h"
#include "linux/desktop/compiled_resources.h"

namespace {

using desktop::BaseUnits;
using desktop::ControlKind;

// A decode failure is recorded as a test failure, but the default-constructed template is still
// returned so the calling test runs on.
pe::DialogTemplate MainDialog() {
  pe::DialogTemplate dialog;
  const pe::Bytes data = pe::FindInResFile(desktop::CompiledResources(), pe::kResourceDialog, 102);
  EXPECT_TRUE(pe::DecodeDialogTemplate(data, dialog));
  return dialog;
}

// One case of dialog-unit to pixel conversion: units times a base, divided by 4 across and by 8
// down, rounded to the nearest.
struct Rounding {
  int units;
  int base;
  int x;  // units * base / 4, to the nearest
  int y;  // units * base / 8, to the nearest
};
// Worked rows: 295*7/4 = 516.25 gives 516 and 295*7/8 = 258.1 gives 258; 1*6/4 = 1.5 gives 2 and
// 3*6/4 = 4.5 gives 5, so halves round up; -3*6/4 = -4.5 gives -5, so negative halves round away
// from zero.
const Rounding kRoundings[] = {
    {295, 7, 516, 258}, {107, 15, 401, 201}, {14, 15, 53, 26}, {0, 9, 0, 0},
    {1, 6, 2, 1},       {3, 6, 5, 2},        {-3, 6, -5, -2},
};

TEST(DialogUnits, RoundToTheNearestPixelAsWindowsDoes) {
  for (const Rounding& r : kRoundings) {
    // Each call gets a zero base on the axis it should not use, so reading the wrong member would
    // give 0 and fail.
    EXPECT_EQ(desktop::PixelsX(r.units, BaseUnits{r.base, 0}), r.x) << r.units << "*" << r.base;
    EXPECT_EQ(desktop::PixelsY(r.units, BaseUnits{0, r.base}), r.y) << r.units << "*" << r.base;
  }
}

TEST(CompiledResources, HoldTheDialogAndTheIconsPngArt) {
  const pe::DialogTemplate dialog = MainDialog();
  EXPECT_EQ(dialog.items.size(), 7U);
  const pe::Bytes png = pe::PngOfIconGroup(desktop::CompiledResources(), 128);
  ASSERT_GT(png.size(), 8U);
  // A PNG starts with one byte followed by the letters PNG, so bytes 1 to 3 identify the art.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // Asking for an icon group or a dialog the file lacks gives empty bytes rather than an error.
  EXPECT_TRUE(pe::PngOfIconGroup(desktop::CompiledResources(), 129).empty());
  EXPECT_TRUE(pe::FindInResFile(desktop::CompiledResources(), pe::kResourceDialog, 103).empty());
}

TEST(CompiledResources, ACutOrEmptyFileHoldsNothing) {
  const pe::Bytes& whole = desktop::CompiledResources();
  // Files cut to 0, 7 and 31 bytes must all yield a lookup that cannot decode into a dialog.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{7}, std::size_t{31}}) {
    const pe::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    pe::DialogTemplate dialog;
    EXPECT_FALSE(pe::DecodeDialogTemplate(pe::FindInResFile(cut, pe::kResourceDialog, 102), dialog))
        << keep;
  }
}

TEST(DialogLayout, EveryControlInTemplateOrderAtItsPixels) {
  const pe::DialogTemplate dialog = MainDialog();
  const BaseUnits base{7, 15};
  desktop::Layout layout;
  ASSERT_TRUE(desktop::LayoutOfTemplate(dialog, base, layout));
  EXPECT_EQ(layout.caption, "欢迎使用");
  // 516 and 201 are the kRoundings rows for 295 and 107 units at bases 7 and 15.
  EXPECT_EQ(layout.width, 516);
  EXPECT_EQ(layout.height, 201);
  struct Want {
    std::uint32_t id;
    ControlKind kind;
    const char* text;
    bool tabStop;
  };
  const Want wanted[] = {
      {1, ControlKind::kDefaultButton, "确定", true},
      {2, ControlKind::kPushButton, "退出", true},
      {1002, ControlKind::kLabelCenter, "Nimbra", false},
      {1003, ControlKind::kLabelCenter, "版本：V0.1", false},
      {1000, ControlKind::kEdit, "", true},
      {1001, ControlKind::kPushButton, "浏览文件", true},
      {1005, ControlKind::kLabelLeft, "文件路径", false},
  };
  ASSERT_EQ(layout.controls.size(), std::size(wanted));
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    const desktop::Control& c = layout.controls[i];
    const pe::DialogItem& item = dialog.items[i];
    EXPECT_EQ(c.id, wanted[i].id);
    EXPECT_EQ(c.kind, wanted[i].kind) << c.id;
    EXPECT_EQ(c.text, wanted[i].text) << c.id;
    EXPECT_EQ(c.tabStop, wanted[i].tabStop) << c.id;
    // Adding half the divisor before integer division rounds to the nearest for the non-negative
    // coordinates these items have: 10 units give (70+2)/4 = 18.
    EXPECT_EQ(c.x, (item.x * 7 + 2) / 4) << c.id;
    EXPECT_EQ(c.y, (item.y * 15 + 4) / 8) << c.id;
    EXPECT_EQ(c.width, (item.cx * 7 + 2) / 4) << c.id;
    EXPECT_EQ(c.height, (item.cy * 15 + 4) / 8) << c.id;
  }
}

TEST(DialogLayout, AControlWithoutACounterpartIsRefused) {
  pe::DialogTemplate dialog = MainDialog();
  // Changing the first item's class ordinal is enough for the whole layout to be refused.
  dialog.items[0].windowClass.ordinal = 0x83;  // a list box
  desktop::Layout layout;
  EXPECT_FALSE(desktop::LayoutOfTemplate(dialog, BaseUnits{7, 15}, layout));
}

TEST(DialogFont, TheShellFontBecomesACjkSansSerifAtItsPointSize) {
  const pe::DialogTemplate dialog = MainDialog();
  const desktop::DialogFont font = desktop::FontOfTemplate(dialog, 96.0);
  EXPECT_EQ(font.face, "WenQuanYi Micro Hei");
  EXPECT_EQ(font.pixels, 12);
  // Both sizes fit a 9-point font: 9*96/72 = 12 and 9*120/72 = 15.
  EXPECT_EQ(desktop::FontOfTemplate(dialog, 120.0).pixels, 15);
}

}  // namespace
