#pragma once
// Dialog units <-> pixels. baseX is the pixel width of 4 horizontal dialog units,
// baseY the pixel height of 8 vertical ones, as measured by the design surface.
#include <cstdint>

namespace qx::dlg {

// The Win32 MulDiv operation: a * b / c with a 64-bit product, rounded to the
// nearest integer with halves away from zero; -1 when c is 0 or the result does
// not fit into 32 bits.
int MulDiv(int a, int b, int c);

// Like MulDiv, but a result beyond the 32-bit range is clamped to it (and c == 0
// gives 0). Coordinates go through this so that an absurd number in a dialog text
// can never turn into -1 and change the meaning of a rectangle.
int ScaleClamped(int a, int b, int c);

struct DialogUnits {
  int baseX = 6;   // pixels per 4 horizontal dialog units, > 0
  int baseY = 13;  // pixels per 8 vertical dialog units, > 0

  int ToPixelsX(int units) const { return ScaleClamped(units, baseX, 4); }
  int ToPixelsY(int units) const { return ScaleClamped(units, baseY, 8); }
  int ToUnitsX(int pixels) const { return ScaleClamped(pixels, 4, baseX); }
  int ToUnitsY(int pixels) const { return ScaleClamped(pixels, 8, baseY); }
};

}  // namespace qx::dlg
