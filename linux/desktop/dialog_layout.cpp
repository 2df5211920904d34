/*
 * Turns a decoded Windows dialog template into a pixel layout: FontOfTemplate picks face and pixel
 * size, PixelsX and PixelsY convert dialog units with the measured base units, LayoutOfTemplate
 * maps each item to a control of a known kind, and WordLayout then replaces the caption and
 * control texts with their translations.
 */
#include "linux/desktop/dialog_layout.h"

#include <cmath>

#include "formats/text.h"
#include "linux/language/language.h"

namespace desktop {
namespace {

// Style bits as the template stores them: the tab-stop bit, and the type fields of buttons and
// static controls with their push, default push, left and centred values.
constexpr std::uint32_t kTabStop = 0x00010000;
constexpr std::uint32_t kButtonTypeMask = 0x0F;
constexpr std::uint32_t kPushButton = 0x00;
constexpr std::uint32_t kDefaultPushButton = 0x01;
constexpr std::uint32_t kStaticTypeMask = 0x1F;
constexpr std::uint32_t kStaticLeft = 0x00;
constexpr std::uint32_t kStaticCenter = 0x01;

// The dialog's logical font has no CJK glyphs of its own on this desktop: a CJK-capable
// sans-serif stands in for it.
struct FontStandIn {
  const char16_t* templateFace;
  const char* face;
};
// Typefaces the template may name and the face used for each here; any other name keeps
// kFallbackFace.
constexpr FontStandIn kFontStandIns[] = {
    {u"MS Shell Dlg", "WenQuanYi Micro Hei"},
    {u"MS Shell Dlg 2", "WenQuanYi Micro Hei"},
};
constexpr char kFallbackFace[] = "WenQuanYi Micro Hei";

// Rounds to nearest, halves away from zero, with the product in long long so it cannot overflow
// int: 50 * 7 / 4 gives (350 + 2) / 4 = 88, and -50 * 7 / 4 gives -88.
int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

DialogFont FontOfTemplate(const pe::DialogTemplate& dialog, double dotsPerInch) {
  DialogFont font{kFallbackFace, 0};
  for (const FontStandIn& standIn : kFontStandIns) {
    if (dialog.typeface == standIn.templateFace) font.face = standIn.face;
  }
  // Points to pixels at 72 points per inch: 9 points at 96 dots is 12 pixels; 8 points is 10.67,
  // rounded to 11.
  font.pixels = static_cast<int>(std::lround(dialog.pointSize * dotsPerInch / 72.0));
  return font;
}

// Horizontal units are quarters of base.x, vertical ones eighths of base.y: with base 7 by 16, 4
// units across is 7 pixels and 8 units down is 16.
int PixelsX(int units, BaseUnits base) { return MulDiv(units, base.x, 4); }
int PixelsY(int units, BaseUnits base) { return MulDiv(units, base.y, 8); }

bool LayoutOfTemplate(const pe::DialogTemplate& dialog, BaseUnits base, Layout& layout) {
  // Cleared first so no controls of an earlier layout remain; a false return keeps the controls
  // added before the failing item.
  layout = Layout();
  layout.caption = pe::Utf8(dialog.title);
  layout.width = PixelsX(dialog.cx, base);
  layout.height = PixelsY(dialog.cy, base);
  for (const pe::DialogItem& item : dialog.items) {
    Control control;
    control.id = item.id;
    control.text = pe::Utf8(item.title.name);
    control.tabStop = (item.style & kTabStop) != 0;
    control.x = PixelsX(item.x, base);
    control.y = PixelsY(item.y, base);
    control.width = PixelsX(item.cx, base);
    control.height = PixelsY(item.cy, base);
    const std::string windowClass = pe::ClassName(item.windowClass);
    if (windowClass == "Button" && (item.style & kButtonTypeMask) == kPushButton) {
      control.kind = ControlKind::kPushButton;
    } else if (windowClass == "Button" && (item.style & kButtonTypeMask) == kDefaultPushButton) {
      control.kind = ControlKind::kDefaultButton;
    } else if (windowClass == "Edit") {
      control.kind = ControlKind::kEdit;
    } else if (windowClass == "Static" && (item.style & kStaticTypeMask) == kStaticLeft) {
      control.kind = ControlKind::kLabelLeft;
    } else if (windowClass == "Static" && (item.style & kStaticTypeMask) == kStaticCenter) {
      control.kind = ControlKind::kLabelCenter;
    } else {
      // Any other class, or a button or static style outside these kinds, fails the whole layout
      // instead of dropping that control.
      return false;
    }
    layout.controls.push_back(control);
  }
  return true;
}

void WordLayout(Layout& layout) {
  layout.caption = cli::Tr(layout.caption.c_str());
  for (Control& control : layout.controls) {
    // An empty text is no text to look up: it would find the catalogue's header.
    if (!control.text.empty()) control.text = cli::Tr(control.text.c_str());
  }
}

}  // namespace desktop
