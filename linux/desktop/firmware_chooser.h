// Browse: the file chooser for the firmware image, with the Windows program's filter.
#pragma once

#include <gtk/gtk.h>

namespace desktop {

// Runs the chooser over `parent`, in the current folder; a file chosen goes into `path`.
void ChooseFirmware(GtkWindow* parent, GtkEntry* path);

}  // namespace desktop
