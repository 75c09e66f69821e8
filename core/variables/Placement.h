#pragma once
// The variables window's stored placement: "show,left,top,width,height" in
// the settings file, and the rule that decides whether a stored rectangle
// can be used on the present desktop.
#include <string>

namespace qx {
namespace vars {

struct StoredPlacement {
  int showState = 1;  // a minimised window is stored as 1 (normal)
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct DesktopRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// Reads "%d,%d,%d,%d,%d" (at most 63 characters are looked at). False when a
// field is missing or not a whole number, or the size is not positive.
bool ParsePlacement(const std::string& text, StoredPlacement* placement);

// Writes "%d,%d,%d,%d,%d"; a minimised show command (2, 6 or 7) is stored as 1.
std::string FormatPlacement(int showCommand, int left, int top, int width, int height);

// A stored rectangle is used when the point 5 pixels inside its top-left or
// its top-right corner lies on the desktop.
bool PlacementOnDesktop(const StoredPlacement& placement, const DesktopRect& desktop);

}  // namespace vars
}  // namespace qx
