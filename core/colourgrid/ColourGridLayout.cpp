/*
 * Maps the sixteen palette indices of the 4 x 4 colour grid to pixel rectangles, maps client
 * points back to indices, and gives the selection after a key. A cell is its slot shrunk by the
 * inset. The hit test does not divide by the rounded cell width: it scales the point's offset by
 * the column or row count over the whole inner size.
 */
#include "core/colourgrid/ColourGridLayout.h"

namespace qx {

namespace {
int Clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}
}  // namespace

GridRect ColourGridSlot(int clientWidth, int clientHeight, int index) {
  int cellWidth = (clientWidth - 2 * kGridBorder) / kGridColumns;
  int cellHeight = (clientHeight - 2 * kGridBorder) / kGridRows;
  // Row-major order, worked for 86 x 86 and index 5: the inner area is 80, cells are 20 wide,
  // column 1 and row 1, so the slot is (23, 23, 43, 43).
  int column = index % kGridColumns;
  int row = index / kGridColumns;
  GridRect slot;
  slot.left = kGridBorder + column * cellWidth;
  slot.top = kGridBorder + row * cellHeight;
  slot.right = slot.left + cellWidth;
  slot.bottom = slot.top + cellHeight;
  return slot;
}

GridRect ColourGridCell(int clientWidth, int clientHeight, int index) {
  GridRect r = ColourGridSlot(clientWidth, clientHeight, index);
  return GridRect{r.left + kGridCellInset, r.top + kGridCellInset, r.right - kGridCellInset,
                  r.bottom - kGridCellInset};
}

int ColourGridHitTest(int clientWidth, int clientHeight, int x, int y) {
  int innerWidth = clientWidth - 2 * kGridBorder;
  int innerHeight = clientHeight - 2 * kGridBorder;
  // Example at width 86 and x 23: 4 * 20 / 80 = 1. The clamp pulls points in the border or outside
  // the window onto the nearest column, and the `innerWidth > 0` test avoids dividing by zero.
  int column = innerWidth > 0
                   ? Clamp(kGridColumns * (x - kGridBorder) / innerWidth, 0, kGridColumns - 1)
                   : 0;
  int row =
      innerHeight > 0 ? Clamp(kGridRows * (y - kGridBorder) / innerHeight, 0, kGridRows - 1) : 0;
  return column + kGridColumns * row;
}

int ColourGridKeyTarget(int index, GridKey key) {
  switch (key) {
    case GridKey::Space:
    case GridKey::Right:
      // The last index wraps to the first.
      return index >= kGridCells - 1 ? 0 : index + 1;
    case GridKey::Left:
      return index <= 0 ? kGridCells - 1 : index - 1;
    case GridKey::Up:
      // In the first row Up leaves the index unchanged, just as Down does in the last row.
      return index >= kGridColumns ? index - kGridColumns : index;
    case GridKey::Down:
      return index < kGridCells - kGridColumns ? index + kGridColumns : index;
    case GridKey::Home:
      return 0;
    case GridKey::End:
      return kGridCells - 1;
  }
  // Only reached for a value outside the enumerators; the index is then kept.
  return index;
}

}  // namespace qx
