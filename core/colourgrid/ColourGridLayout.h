#pragma once
// Geometry and keyboard rules of the colour grid control: sixteen palette
// cells in 4 columns and 4 rows inside a 3-pixel border.
namespace qx {

constexpr int kGridColumns = 4;
constexpr int kGridRows = 4;
constexpr int kGridCells = kGridColumns * kGridRows;
constexpr int kGridBorder = 3;     // pixels between the client edge and the slots
constexpr int kGridCellInset = 2;  // pixels between a slot and the cell drawn in it

struct GridRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The slot of palette index `index` (0..15) in a client area of the given size:
// the inner area (client less the border) divided into equal columns and rows
// by integer division.
GridRect ColourGridSlot(int clientWidth, int clientHeight, int index);
// The rectangle a cell is drawn in: its slot shrunk by 2 pixels on every side.
GridRect ColourGridCell(int clientWidth, int clientHeight, int index);

// The index under a client point. The point is measured from the inner area's
// corner, so a point inside a drawn cell selects that cell; points in the border
// or outside the window go to the nearest column and row. A client area with no
// inner width or height maps everything to column or row 0.
int ColourGridHitTest(int clientWidth, int clientHeight, int x, int y);

enum class GridKey { Space, Right, Left, Up, Down, Home, End };

// The selection after a key: Space and Right go to the next index (15 wraps to
// 0), Left to the previous one (0 wraps to 15), Up and Down move a row unless
// already in the first or last row, Home selects 0 and End 15.
int ColourGridKeyTarget(int index, GridKey key);

}  // namespace qx
