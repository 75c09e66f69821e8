/*
 * Reads and writes the window placement string and tests a stored rectangle against the desktop.
 * ParsePlacement splits at commas and parses each field strictly with ParseField. FormatPlacement
 * writes the same five fields. PlacementOnDesktop probes two points near the top edge.
 */
#include "core/variables/Placement.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qx {
namespace vars {

namespace {

// strtol accepts leading whitespace and a sign. Trailing spaces are skipped, and any other
// character after the digits, or an empty field, fails.
bool ParseField(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Cleared so that ERANGE reflects only this call.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  while (*end == ' ') ++end;
  // long can be wider than int, so values outside int are rejected here as well.
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool Inside(const DesktopRect& r, long long x, long long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

bool ParsePlacement(const std::string& text, StoredPlacement* placement) {
  // Only the first 63 characters are parsed, so a longer string is cut, possibly in the middle of
  // its last field.
  const std::string value = text.substr(0, 63);
  int fields[5] = {};
  size_t start = 0;
  for (int k = 0; k < 5; ++k) {
    const size_t comma = value.find(',', start);
    // There must be exactly four commas. Each of the first four fields needs one after it, and the
    // fifth must have none, so "1,2,3,4,5,6" fails.
    if ((k < 4) != (comma != std::string::npos)) return false;
    const std::string field =
        value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!ParseField(field, &fields[k])) return false;
    start = comma + 1;
  }
  // Only the size must be positive; left and top may be negative.
  if (fields[3] <= 0 || fields[4] <= 0) return false;
  placement->showState = fields[0];
  placement->left = fields[1];
  placement->top = fields[2];
  placement->width = fields[3];
  placement->height = fields[4];
  return true;
}

std::string FormatPlacement(int showCommand, int left, int top, int width, int height) {
  // SW_SHOWMINIMIZED, SW_MINIMIZE and SW_SHOWMINNOACTIVE come back as normal.
  if (showCommand == 2 || showCommand == 6 || showCommand == 7) showCommand = 1;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d", showCommand, left, top, width, height);
  return buffer;
}

bool PlacementOnDesktop(const StoredPlacement& p, const DesktopRect& desktop) {
  // Widened to long long so that left + width - 5 cannot overflow int. For example, left -100 and
  // width 200 on a desktop of 0,0,1920,1080: (-95,5) is off the desktop but (95,5) is on it, so
  // the placement is used.
  const long long left = p.left, top = p.top;
  return Inside(desktop, left + 5, top + 5) || Inside(desktop, left + p.width - 5, top + 5);
}

}  // namespace vars
}  // namespace qx
