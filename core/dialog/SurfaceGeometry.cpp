/*
 * Implements the window-free geometry of the design surface as functions that share no state and
 * return new values instead of changing their inputs. They cover hit testing a selection against
 * its handles and frames, snapping coordinates to a grid anchored at an origin, and turning mouse
 * positions and arrow keys into moved or resized rectangles. They also cover Align and Size, the
 * place of a new control, and the index bookkeeping for Tab, deletion and Set Tab Order. Every
 * snap goes through SnapCoordinate, which builds on FloorMod so that negative offsets still round
 * down.
 */
#include "core/dialog/SurfaceGeometry.h"

#include <algorithm>

namespace qx::dlg {

namespace {
// Hit code per handle bit: left, right, top, top-left, top-right, bottom,
// bottom-left, bottom-right.
constexpr int kBitHitCodes[8] = {kHitLeft,     kHitRight,  kHitTop,        kHitTopLeft,
                                 kHitTopRight, kHitBottom, kHitBottomLeft, kHitBottomRight};

// C++ % truncates toward zero, so -3 % 8 is -3; adding m gives 5, a remainder in [0, m) for
// positive m, which makes the grid helpers round down for negative values too.
int FloorMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The first grid line strictly after v (grid from 0).
int NextGridLine(int v, int step) {
  // A value already on a grid line still moves a whole step: v = 16 or v = 17 with step 8 both
  // give 24. Without a positive step the next pixel is used.
  return step > 0 ? v - FloorMod(v, step) + step : v + 1;
}

// v rounded down to the grid (grid from 0).
int GridFloor(int v, int step) {
  return step > 0 ? v - FloorMod(v, step) : v;
}
}  // namespace

int HandleHitCode(int bit) {
  return bit >= 0 && bit < 8 ? kBitHitCodes[bit] : -1;
}

std::array<Box, 8> HandleBoxes(const Box& f, Point s) {
  // The side handles are centred: a frame 100 wide with handles 6 wide gives midX = left + 47, so
  // the top handle covers 47..53.
  const int midX = f.left + (f.Width() - s.x) / 2;
  const int midY = f.top + (f.Height() - s.y) / 2;
  auto at = [&](int x, int y) { return Box{x, y, x + s.x, y + s.y}; };
  // The order must match the bits of kBitHitCodes: bit 0 is the left side, bit 3 the top-left
  // corner, and so on, so the handle mask and HandleHitCode agree.
  return {at(f.left, midY),           at(f.right - s.x, midY),          at(midX, f.top),
          at(f.left, f.top),          at(f.right - s.x, f.top),         at(midX, f.bottom - s.y),
          at(f.left, f.bottom - s.y), at(f.right - s.x, f.bottom - s.y)};
}

DraggedEdges EdgesOf(int hitCode) {
  DraggedEdges e;
  switch (hitCode) {
    case kHitTopLeft:
      e.left = e.top = true;
      break;
    case kHitTopRight:
      e.right = e.top = true;
      break;
    case kHitBottomRight:
      e.right = e.bottom = true;
      break;
    case kHitBottomLeft:
      e.left = e.bottom = true;
      break;
    case kHitTop:
      e.top = true;
      break;
    case kHitRight:
      e.right = true;
      break;
    case kHitBottom:
      e.bottom = true;
      break;
    case kHitLeft:
      e.left = true;
      break;
    case kHitMove:
      e.left = e.top = e.right = e.bottom = true;
      break;
    default:
      break;
  }
  return e;
}

int SelectionHitCode(Point p, const std::vector<Box>& frames, int handleMask, const Box& dialogArea,
                     Point handleSize) {
  // Handles lie inside the frame, so they are tested before the frame's move test. Otherwise a
  // click on a handle would always start a move. Only a single-entry selection offers handles.
  if (frames.size() == 1) {
    std::array<Box, 8> handles = HandleBoxes(frames.front(), handleSize);
    for (int bit = 0; bit < 8; ++bit)
      if ((handleMask & (1 << bit)) && handles[static_cast<size_t>(bit)].Contains(p.x, p.y))
        return HandleHitCode(bit);
  }
  for (const Box& f : frames)
    if (f.Contains(p.x, p.y)) return kHitMove;
  if (dialogArea.Contains(p.x, p.y)) return kHitDialogBox;
  return kHitOutside;
}

int SnapCoordinate(int c, int origin, int step) {
  if (step < 1) return c;
  // Example: c = 13, origin 3, step 4 gives (10 mod 4) = 2, so the result is 11. With c = 1, (-2
  // mod 4) = 2, so the result is -1, the grid line before c.
  return c - FloorMod(c - origin, step);
}

bool LeftDragSlop(Point press, Point p) {
  // The comparisons are strict, so a mouse exactly 3 pixels away has not yet started a drag.
  return p.x < press.x - 3 || p.x > press.x + 3 || p.y < press.y - 3 || p.y > press.y + 3;
}

Point ClampInto(Point p, const Box& b) {
  // std::max keeps clamp's requirement low <= high when the box is inverted; the point then lands
  // on the left or top edge.
  return Point{std::clamp(p.x, b.left, std::max(b.left, b.right)),
               std::clamp(p.y, b.top, std::max(b.top, b.bottom))};
}

Box BoundingBox(const std::vector<Box>& boxes) {
  if (boxes.empty()) return Box{};
  Box u = boxes.front();
  for (const Box& b : boxes) {
    u.left = std::min(u.left, b.left);
    u.top = std::min(u.top, b.top);
    u.right = std::max(u.right, b.right);
    u.bottom = std::max(u.bottom, b.bottom);
  }
  return u;
}

std::vector<Box> DragRects(const DragPlan& plan, Point p) {
  std::vector<Box> out;
  out.reserve(plan.items.size());
  // Move: the press offset from the bounding box's top-left is kept, that corner is snapped, and
  // every rectangle shifts by the same delta. Example: press.x 50, all.left 30, p.x 71 gives 51,
  // which snaps to 48 with step 8 and origin 0, an offset of +18.
  p = ClampInto(p, plan.bounds);
  const int sx = plan.snapStep.x, sy = plan.snapStep.y;
  const int ox = plan.snapOrigin.x, oy = plan.snapOrigin.y;
  if (plan.hitCode == kHitMove) {
    std::vector<Box> rects;
    for (const DragItem& i : plan.items) rects.push_back(i.rect);
    Box all = BoundingBox(rects);
    int left = SnapCoordinate(p.x - (plan.press.x - all.left), ox, sx);
    int top = SnapCoordinate(p.y - (plan.press.y - all.top), oy, sy);
    for (const Box& r : rects) out.push_back(r.Offset(left - all.left, top - all.top));
    return out;
  }
  // Resize: each dragged edge jumps to the snapped mouse coordinate. If the left edge is dragged
  // past the right one, the width turns negative and the next lines push right to left + minWidth,
  // so the box does not flip.
  DraggedEdges e = EdgesOf(plan.hitCode);
  for (const DragItem& i : plan.items) {
    Box r = i.rect;
    if (e.left) r.left = SnapCoordinate(p.x, ox, sx);
    if (e.right) r.right = SnapCoordinate(p.x, ox, sx);
    if (e.top) r.top = SnapCoordinate(p.y, oy, sy);
    if (e.bottom) r.bottom = SnapCoordinate(p.y, oy, sy);
    // The minimum size is restored by moving right and bottom, even when the left or top edge was
    // dragged.
    if (r.Width() < i.minWidth) r.right = r.left + i.minWidth;
    if (r.Height() < i.minHeight) r.bottom = r.top + i.minHeight;
    out.push_back(r);
  }
  return out;
}

Point KeyStep(bool gridOn, Point gridStep, int baseX, int baseY) {
  if (gridOn) return gridStep;
  // Adding half the divisor rounds to the nearest pixel: baseX 7 gives 2 instead of 1.
  return Point{(baseX + 2) / 4, (baseY + 4) / 8};
}

Point SnapStep(bool gridOn, Point gridStep, int baseX, int baseY) {
  if (gridOn) return gridStep;
  // This truncates, unlike KeyStep: baseX 7 gives 1, and baseX below 4 gives 0, which
  // SnapCoordinate treats as no snapping.
  return Point{baseX / 4, baseY / 8};
}

Point KeyMoveOffset(const std::vector<Box>& rects, int dx, int dy, const Box& bounds,
                    Point snapOrigin, Point snapStep) {
  if (rects.empty()) return Point{};
  const Box all = BoundingBox(rects);
  Box moved = all.Offset(dx, dy);
  // The snap rounds down after the step. With step 8 and origin 0, a left edge at 16 moved by +1
  // snaps back to 16, while a move of -1 goes to 8.
  int left = SnapCoordinate(moved.left, snapOrigin.x, snapStep.x);
  int top = SnapCoordinate(moved.top, snapOrigin.y, snapStep.y);
  // Inside the bounds; when it is wider than the bounds its left edge wins.
  left = std::min(left, bounds.right - all.Width());
  left = std::max(left, bounds.left);
  top = std::min(top, bounds.bottom - all.Height());
  top = std::max(top, bounds.top);
  return Point{left - all.left, top - all.top};
}

Box KeyResize(const Box& rect, int dx, int dy, const Box& bounds, Point snapOrigin, Point snapStep,
              int minWidth, int minHeight) {
  Box r = rect;
  if (dx != 0) {
    // Only the right edge moves. It is clamped before snapping, and snapping rounds down, so it
    // stays at or inside bounds.right until the minimum width pushes it out.
    r.right = std::min(r.right + dx, bounds.right);
    r.right = SnapCoordinate(r.right, snapOrigin.x, snapStep.x);
    if (r.Width() < minWidth) r.right = r.left + minWidth;
  }
  if (dy != 0) {
    r.bottom = std::min(r.bottom + dy, bounds.bottom);
    r.bottom = SnapCoordinate(r.bottom, snapOrigin.y, snapStep.y);
    if (r.Height() < minHeight) r.bottom = r.top + minHeight;
  }
  return r;
}

std::vector<Box> AlignBoxes(const std::vector<Box>& boxes, AlignEdge edge) {
  std::vector<Box> out = boxes;
  if (boxes.size() < 2) return out;
  // The first box is the reference and is returned unchanged.
  const Box& ref = boxes.front();
  for (size_t i = 1; i < out.size(); ++i) {
    Box& b = out[i];
    switch (edge) {
      case kAlignLeft:
        b = b.Offset(ref.left - b.left, 0);
        break;
      case kAlignRight:
        b = b.Offset(ref.right - b.right, 0);
        break;
      case kAlignTop:
        b = b.Offset(0, ref.top - b.top);
        break;
      case kAlignBottom:
        b = b.Offset(0, ref.bottom - b.bottom);
        break;
    }
  }
  return out;
}

std::vector<Box> SizeBoxes(const std::vector<Box>& boxes, bool width, bool height) {
  std::vector<Box> out = boxes;
  if (boxes.size() < 2) return out;
  const Box& ref = boxes.front();
  for (size_t i = 1; i < out.size(); ++i) {
    if (width) out[i].right = out[i].left + ref.Width();
    if (height) out[i].bottom = out[i].top + ref.Height();
  }
  return out;
}

Point PlaceNewControl(const PlacementInput& in) {
  // The grid counts only when both steps are positive. Otherwise the margins are 8 and 6 pixels.
  const bool grid = in.gridOn && in.gridStep.x > 0 && in.gridStep.y > 0;
  const int mx = grid ? in.gridStep.x : 8;
  const int my = grid ? in.gridStep.y : 6;
  const int w = in.width, h = in.height;
  auto fits = [&](int x, int y) {
    return x >= 0 && y >= 0 && x + w <= in.clientWidth && y + h <= in.clientHeight;
  };
  Point start{mx, my};
  if (in.hasSelected) {
    const Box& s = in.selected;
    Point p;
    // Below a plain control the new one keeps its left edge. Inside a container it goes one grid
    // step right and two steps down from the container's top-left, rounded down to the grid.
    if (!in.selectedIsContainer) {
      p.x = s.left;
      p.y = grid ? NextGridLine(s.bottom, in.gridStep.y) : s.bottom + 6;
    } else if (grid) {
      p.x = GridFloor(s.left + in.gridStep.x, in.gridStep.x);
      p.y = GridFloor(s.top + 2 * in.gridStep.y, in.gridStep.y);
    } else {
      p.x = s.left + 8;
      p.y = s.top + 12;
    }
    if (fits(p.x, p.y)) return p;
    start = p;
  }
  // With no controls the search would find nothing, so the margin point is returned directly.
  if (in.controls.empty()) return Point{mx, my};
  Box r{start.x, start.y, start.x + w, start.y + h};
  // The search scans columns. Within a column it jumps below the first control it overlaps. When
  // the column runs past the bottom, a new column starts to the right at the top margin. When no
  // column fits, it falls back to the margin point even if that overlaps.
  for (;;) {
    while (r.bottom <= in.clientHeight) {
      const Box* hit = nullptr;
      for (const Box& c : in.controls) {
        if (r.Overlaps(c)) {
          hit = &c;
          break;
        }
      }
      if (!hit) return Point{r.left, r.top};
      int top = grid ? NextGridLine(hit->bottom, in.gridStep.y) : hit->bottom + 6;
      // Each step goes strictly downwards, so the column ends.
      if (top <= r.top) top = r.top + 1;
      r = Box{r.left, top, r.right, top + h};
    }
    int left = grid ? NextGridLine(r.right, in.gridStep.x) : r.right + 8;
    if (left + w > in.clientWidth) return Point{mx, my};
    r = Box{left, my, left + w, my + h};
  }
}

int ControlAt(const std::vector<HitItem>& items, Point p) {
  // A non-container wins at once, so a control inside a group box is found. Among containers, the
  // last in list order wins.
  int container = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].rect.Contains(p.x, p.y)) continue;
    if (!items[i].container) return static_cast<int>(i);
    container = static_cast<int>(i);
  }
  return container;
}

int NextListIndex(int index, int count, bool forward) {
  if (count <= 0) return -1;
  // Out-of-range indexes wrap: with count 5, forward from 4 or -1 gives 0, and backward from 0 or
  // 5 gives 4.
  if (forward) return index < 0 || index + 1 >= count ? 0 : index + 1;
  return index <= 0 || index >= count ? count - 1 : index - 1;
}

int IndexAfterDeletion(int first, const std::vector<bool>& deleted) {
  const int count = static_cast<int>(deleted.size());
  if (count == 0) return -1;
  int i = first;
  // At most count entries are checked, starting after first and wrapping. Entry 0 is returned if
  // every entry is flagged.
  for (int steps = 0; steps < count; ++steps) {
    i = i + 1 >= count ? 0 : i + 1;
    if (!deleted[static_cast<size_t>(i)]) return i;
  }
  return 0;
}

int TabOrderClick(int& n, int b, bool shift) {
  // Shift sets n to b without moving anything. A first click (n == -1) sets n to 1 and moves b to
  // 1. A click before n moves b to n. A click beyond n + 1 moves b to ++n: with n = 3 and b = 7, n
  // becomes 4 and 4 is returned. Clicking n + 1 only advances n.
  if (shift) {
    n = b;
    return -1;
  }
  if (n == -1) {
    n = 1;
    return b == 1 ? -1 : 1;
  }
  if (b < n) return n;
  if (b > n + 1) {
    ++n;
    return n;
  }
  if (b == n + 1) n = b;
  return -1;
}

}  // namespace qx::dlg
