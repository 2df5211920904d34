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

// A template at 0,0 that asks for no placement of its own (DS_CENTER, DS_CENTERMOUSE, DS_ABSALIGN)
// wants its dialog centred in the
// primary monitor's work area.
bool WantsCentring(const TemplatePlacement& placement);

}  // namespace framework
