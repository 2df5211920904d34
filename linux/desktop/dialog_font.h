// The dialog's font on this desktop: measured with Pango as Windows measures a dialog's font, and
// given to the dialog's widgets by a style sheet.
#pragma once

#include "linux/desktop/dialog_layout.h"

namespace desktop {

// The style class of the dialog's window, which the style sheet applies to.
constexpr char kDialogStyleClass[] = "tavi-dialog";

// The average character width and the height of the font, as Windows takes them for a dialog.
BaseUnits MeasureBaseUnits(const DialogFont& dialogFont);

// The screen's resolution, 96 when it is not known.
double ScreenDotsPerInch();

// Gives the windows of kDialogStyleClass the font, and the template's sizes to their controls.
void StyleDialogs(const DialogFont& font);

}  // namespace desktop
