// The box that tells how an upgrade ended, over the dialog.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "transfer/outcome.h"

namespace desktop {

// Shows `text` (UTF-8) modally until the user confirms it: the command's messages warn, as on
// Windows; a file error is the error box that the Windows framework shows for it.
void ShowOutcomeBox(GtkWindow* parent, transfer::Outcome outcome, const std::string& text);

}  // namespace desktop
