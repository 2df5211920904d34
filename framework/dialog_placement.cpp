/*
 * Reads a dialog template's style and its x, y from fixed header offsets, telling the two header
 * forms apart by the 0xFFFF signature in the second word. It then decides whether the framework
 * centres the dialog. All fields are little-endian.
 */
#include "framework/dialog_placement.h"

#include <cstdint>

namespace framework {
namespace {

constexpr WORD kExtendedSignature = 0xFFFF;
// Extended: version, signature, help id, extended style, style, item count, x, y.
constexpr std::size_t kExtendedStyleAt = 12;
constexpr std::size_t kExtendedXAt = 18;
// Classic: style, extended style, item count, x, y.
constexpr std::size_t kClassicStyleAt = 0;
constexpr std::size_t kClassicXAt = 10;

DWORD Dword(const BYTE* at) {
  return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
         static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}
WORD Word(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
// Coordinates are signed 16-bit values, so 0xFFF6 reads as -10.
int Short(const BYTE* at) { return static_cast<std::int16_t>(Word(at)); }

}  // namespace

bool ReadTemplatePlacement(const BYTE* bytes, std::size_t size, TemplatePlacement* placement) {
  if (bytes == nullptr || size < 4) return false;
  // In a classic template, this word is the high half of the style.
  const bool extended = Word(bytes + 2) == kExtendedSignature;
  const std::size_t styleAt = extended ? kExtendedStyleAt : kClassicStyleAt;
  const std::size_t xAt = extended ? kExtendedXAt : kClassicXAt;
  // The shortest header that holds x and y is 22 bytes in the extended form and 14 in the classic
  // form.
  if (size < xAt + 4) return false;
  placement->style = Dword(bytes + styleAt);
  placement->x = Short(bytes + xAt);
  placement->y = Short(bytes + xAt + 2);
  return true;
}

bool WantsCentring(const TemplatePlacement& placement) {
  return placement.x == 0 && placement.y == 0 &&
         (placement.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;
}

bool CentresAfterInit(const TemplatePlacement& placement, WindowOrigin beforeInit,
                      WindowOrigin afterInit) {
  // A window that OnInitDialog moved keeps its new place, because only an unchanged origin leads
  // to centring.
  return WantsCentring(placement) && beforeInit == afterInit;
}

}  // namespace framework
