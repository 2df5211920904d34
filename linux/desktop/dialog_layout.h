// The Windows dialog template read as the desktop form lays it out: each control's kind, text,
// tab stop and place in pixels, converted from dialog units as Windows converts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialog_template.h"

namespace desktop {

enum class ControlKind { kPushButton, kDefaultButton, kEdit, kLabelLeft, kLabelCenter };

struct Control {
  std::uint32_t id = 0;
  ControlKind kind = ControlKind::kPushButton;
  std::string text;  // UTF-8
  bool tabStop = false;
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the dialog's client area
};

// The dialog font's average character width and height in pixels.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

struct Layout {
  std::string caption;  // UTF-8
  int width = 0, height = 0;
  std::vector<Control> controls;  // in the template's order, which is the tab order
};

// The font the template names, as this desktop has it: the face that stands in for it, and its
// size in pixels at `dotsPerInch`.
struct DialogFont {
  std::string face;
  int pixels = 0;
};
DialogFont FontOfTemplate(const pe::DialogTemplate& dialog, double dotsPerInch);

// Dialog units to pixels, rounded as Windows rounds them.
int PixelsX(int units, BaseUnits base);
int PixelsY(int units, BaseUnits base);

// False when the template holds a control this form has no counterpart for.
bool LayoutOfTemplate(const pe::DialogTemplate& dialog, BaseUnits base, Layout& layout);

// The caption and the controls' texts in the language spoken; the places stay the template's.
void WordLayout(Layout& layout);

}  // namespace desktop
