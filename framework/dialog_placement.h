// Where a dialog template places its dialog: read from the template's header, since the dialog
// manager moves a top-level dialog into the work area before the dialog sees its window.
#pragma once

#include <cstddef>

#include "platform/win32_types.h"

namespace framework {

struct TemplatePlacement {
  DWORD style = 0;
  int x = 0;  // dialog units
  int y = 0;
};

// Reads the style and position of a dialog template, classic or extended. False when the bytes
// are too few to be one.
bool ReadTemplatePlacement(const BYTE* bytes, std::size_t size, TemplatePlacement* placement);

// Where a window's top-left corner is, in screen coordinates.
struct WindowOrigin {
  long x = 0;
  long y = 0;
  bool operator==(const WindowOrigin& other) const { return x == other.x && y == other.y; }
};

// Whether the framework centres the dialog once it is initialised: its template wants it, and the
// initialisation left the window where the dialog manager had put it (which, for a dialog at 0,0,
// is the work area's corner, not the screen's).
bool CentresAfterInit(const TemplatePlacement& placement, WindowOrigin beforeInit,
                      WindowOrigin afterInit);

// A template at 0,0 that asks for no placement of its own (DS_CENTER, DS_CENTERMOUSE, DS_ABSALIGN)
// wants its dialog centred in the
// primary monitor's work area.
bool WantsCentring(const TemplatePlacement& placement);

}  // namespace framework
