// The desktop form: the Windows program's dialog on a GTK 3 desktop.
#pragma once

namespace desktop {

// True when there is a display to show the dialog on.
bool OpenDisplay(int* argc, char*** argv);

// Shows the dialog until the user ends it; the process's exit status. `verbose` names the
// printer's node on stderr at each upgrade.
int RunDialog(bool verbose);

}  // namespace desktop
