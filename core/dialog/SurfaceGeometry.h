#pragma once
// Geometry of the design surface without windows: selection handles and hit codes,
// snapping to the grid, drags, arrow-key moves and sizes, Align and Size, the place
// of a new control, hit testing of controls, and the Set Tab Order moves.
//
// Rectangles here are edges (left, top, right, bottom) in one pixel coordinate
// system chosen by the caller (the view uses its client coordinates).
#include <array>
#include <cstddef>
#include <vector>

namespace qx::dlg {

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // True when the two share at least one pixel.
  bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  Box Offset(int dx, int dy) const { return Box{left + dx, top + dy, right + dx, bottom + dy}; }
  Box Grown(int dx, int dy) const { return Box{left - dx, top - dy, right + dx, bottom + dy}; }
  bool operator==(const Box& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Box& o) const { return !(*this == o); }
};

struct Point {
  int x = 0;
  int y = 0;
};

// Hit codes of the selection. 0..7 are the resize handles.
enum HitCode : int {
  kHitTopLeft = 0,
  kHitTopRight = 1,
  kHitBottomRight = 2,
  kHitBottomLeft = 3,
  kHitTop = 4,
  kHitRight = 5,
  kHitBottom = 6,
  kHitLeft = 7,
  kHitOutside = 8,    // outside the selection and outside the dialog box
  kHitDialogBox = 9,  // in the dialog box, not on a selected element
  kHitMove = 10,      // on a selected element
};

// The hit code of handle bit i (0..7 of the handle mask); -1 outside.
int HandleHitCode(int bit);

// The eight handle boxes inside a frame rectangle, indexed by handle bit: each is
// `size.x` wide and `size.y` high, at a corner or the middle of a side.
std::array<Box, 8> HandleBoxes(const Box& frame, Point size);

// Which edges a hit code drags.
struct DraggedEdges {
  bool left = false, top = false, right = false, bottom = false;
};
DraggedEdges EdgesOf(int hitCode);

// The hit code of a point. `frames` are the selection entries' frame rectangles,
// first entry first; with exactly one entry its handles offered by `handleMask` are
// tested before anything else. `dialogArea` is the dialog box's client area.
int SelectionHitCode(Point p, const std::vector<Box>& frames, int handleMask, const Box& dialogArea,
                     Point handleSize);

// c - ((c - origin) mod step), the mod rounding down, so every value goes to the
// grid line at or before it; a step below 1 leaves c alone.
int SnapCoordinate(int c, int origin, int step);

// True once the mouse has left the box of +-3 pixels around the press point.
bool LeftDragSlop(Point press, Point p);

// Clamps a point into a rectangle (right and bottom edges included).
Point ClampInto(Point p, const Box& bounds);

// One element taking part in a drag.
struct DragItem {
  Box rect;
  int minWidth = 0;
  int minHeight = 0;
};

// A move (kHitMove) or a resize (0..7, one element) in progress.
struct DragPlan {
  int hitCode = kHitMove;
  std::vector<DragItem> items;
  Box bounds;        // the mouse is clamped into it
  Point snapOrigin;  // origin of the snap grid
  Point snapStep;    // 0 = no snapping in that direction
  Point press;       // the press point (already clamped)
};

// The elements' rectangles for the mouse at `p` (clamped into the bounds first):
// a move puts the bounding rectangle's top-left at p minus the press offset, then
// snapped, and offsets every rectangle the same; a resize puts the dragged edges
// of the single element at p, snapped, then pushes the right or bottom edge out to
// keep the minimum size.
std::vector<Box> DragRects(const DragPlan& plan, Point p);

// The bounding rectangle of several (empty list: an empty box).
Box BoundingBox(const std::vector<Box>& boxes);

// One arrow-key step: the grid step with the grid on, else one dialog unit rounded.
Point KeyStep(bool gridOn, Point gridStep, int baseX, int baseY);

// The snap step of the selection: the grid step with the grid on, else whole dialog
// units (baseX / 4, baseY / 8 pixels).
Point SnapStep(bool gridOn, Point gridStep, int baseX, int baseY);

// Arrow keys: the offset that moves all `rects` by (dx, dy), their bounding
// rectangle's top-left snapped and kept inside `bounds`.
Point KeyMoveOffset(const std::vector<Box>& rects, int dx, int dy, const Box& bounds,
                    Point snapOrigin, Point snapStep);

// Shift+arrow keys on one element: the right edge moves by dx (or the bottom by dy),
// is clamped to the bounds, snapped, and the minimum size holds.
Box KeyResize(const Box& rect, int dx, int dy, const Box& bounds, Point snapOrigin, Point snapStep,
              int minWidth, int minHeight);

enum AlignEdge : int { kAlignLeft, kAlignRight, kAlignTop, kAlignBottom };
// Every rectangle after the first (the reference) moved, keeping its size, so that
// the edge equals the reference's. Fewer than two: unchanged.
std::vector<Box> AlignBoxes(const std::vector<Box>& boxes, AlignEdge edge);
// Every rectangle after the first gets the first one's width and/or height, keeping
// its top-left corner.
std::vector<Box> SizeBoxes(const std::vector<Box>& boxes, bool width, bool height);

// The place of a new control.
struct PlacementInput {
  int clientWidth = 0;  // the dialog box's client area, from (0, 0)
  int clientHeight = 0;
  int width = 0;  // the new control's size
  int height = 0;
  bool gridOn = false;
  Point gridStep;  // pixels
  // The single selected element when it is a control (not the dialog box).
  bool hasSelected = false;
  Box selected;
  bool selectedIsContainer = false;
  // The controls of the list (dialog box excepted), in list order, client coordinates.
  std::vector<Box> controls;
};
// Top-left of the new control in dialog box client coordinates.
Point PlaceNewControl(const PlacementInput& in);

// The control under a point: the first entry (list order) that contains it and is
// not a container; else the last container that contains it; else -1. Indexes are
// positions in `boxes`.
struct HitItem {
  Box rect;
  bool container = false;
};
int ControlAt(const std::vector<HitItem>& items, Point p);

// Tab / Shift+Tab: the next (previous) index of a list of `count` entries, wrapping.
int NextListIndex(int index, int count, bool forward);

// After deleting the entries flagged in `deleted` (index 0 never is), the index in
// the old list of the element that becomes the selection: the one after `first`,
// moving on past deleted ones and wrapping to entry 0.
int IndexAfterDeletion(int first, const std::vector<bool>& deleted);

// Set Tab Order. A click on the control at list index b with next tab position n:
// returns the index b moves to (-1: no move) and updates n.
int TabOrderClick(int& n, int b, bool shift);
// Takes the entry at `from` out of the list and inserts it at `to`.
template <typename T>
void MoveEntry(std::vector<T>& list, int from, int to) {
  if (from < 0 || to < 0 || from >= static_cast<int>(list.size()) ||
      to >= static_cast<int>(list.size()) || from == to)
    return;
  T item = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(item));
}

}  // namespace qx::dlg
