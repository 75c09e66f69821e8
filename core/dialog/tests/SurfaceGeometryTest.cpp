// Geometry of the design surface: handles, hit codes, snapping, drags, key moves,
// Align and Size, the place of a new control, control hit tests and tab order.
#include "core/dialog/SurfaceGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::dlg {
namespace {

// Boxes and points are compared as strings, so a failing EXPECT_EQ prints all the coordinates at
// once.
std::string Str(const Box& b) {
  return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
         std::to_string(b.right) + "," + std::to_string(b.bottom) + ")";
}
std::string Str(Point p) {
  return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Handles are 5×5 and lie inside the frame: the right ones end at right 110, and the bottom ones
// end at bottom 60. A middle handle starts at (a+b-5)/2 rounded down: (20+60-5)/2 = 37.5 gives 37,
// and (10+110-5)/2 gives 57. The index order is left, right, top, top-left, top-right, bottom,
// bottom-left, bottom-right.
TEST(SurfaceGeometry, HandleBoxesSitInsideTheFrameAtCornersAndMiddles) {
  const Box frame{10, 20, 110, 60};
  std::array<Box, 8> h = HandleBoxes(frame, Point{5, 5});
  const Box expected[8] = {{10, 37, 15, 42}, {105, 37, 110, 42}, {57, 20, 62, 25},
                           {10, 20, 15, 25}, {105, 20, 110, 25}, {57, 55, 62, 60},
                           {10, 55, 15, 60}, {105, 55, 110, 60}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Str(expected[i]), Str(h[i])) << "bit " << i;
}

// Mask 255 enables all eight handles. Mask 162 is bits 1, 5 and 7, which are the right, bottom and
// bottom-right handles, so (11,11) on the top-left handle falls through to a move. A point inside
// the dialog box but in no frame gives kHitDialogBox. A point outside the dialog box gives
// kHitOutside.
TEST(SurfaceGeometry, HitCodes) {
  const Box frame{10, 10, 60, 40};
  const Box dialog{0, 0, 200, 150};
  const Point hs{5, 5};
  struct Case {
    Point p;
    std::vector<Box> frames;
    int mask;
    int code;
  } cases[] = {
      {{11, 11}, {frame}, 255, kHitTopLeft},
      {{58, 11}, {frame}, 255, kHitTopRight},
      {{58, 38}, {frame}, 255, kHitBottomRight},
      {{11, 38}, {frame}, 255, kHitBottomLeft},
      {{35, 11}, {frame}, 255, kHitTop},
      {{58, 25}, {frame}, 255, kHitRight},
      {{35, 38}, {frame}, 255, kHitBottom},
      {{11, 25}, {frame}, 255, kHitLeft},
      {{30, 25}, {frame}, 255, kHitMove},
      {{100, 100}, {frame}, 255, kHitDialogBox},
      {{300, 100}, {frame}, 255, kHitOutside},
      // The dialog box offers only right, bottom and bottom-right.
      {{11, 11}, {frame}, 162, kHitMove},
      {{58, 38}, {frame}, 162, kHitBottomRight},
      // Several selected: no handles.
      {{11, 11}, {frame, Box{100, 100, 120, 120}}, 255, kHitMove},
      {{110, 110}, {frame, Box{100, 100, 120, 120}}, 255, kHitMove},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, SelectionHitCode(c.p, c.frames, c.mask, dialog, hs)) << Str(c.p);
}

// Bit 3 (top-left) gives 0 and bit 7 (bottom-right) gives 2, so bit order and hit-code order
// differ. Any bit past 7 gives -1. A move drags all four edges together, and a hit on the dialog
// box drags none.
TEST(SurfaceGeometry, HandleBitsMapToHitCodesAndEdges) {
  const int codes[8] = {7, 5, 4, 0, 1, 6, 3, 2};
  for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(codes[bit], HandleHitCode(bit));
  EXPECT_EQ(-1, HandleHitCode(8));
  DraggedEdges e = EdgesOf(kHitBottomLeft);
  EXPECT_TRUE(e.left && e.bottom && !e.right && !e.top);
  e = EdgesOf(kHitMove);
  EXPECT_TRUE(e.left && e.bottom && e.right && e.top);
  e = EdgesOf(kHitDialogBox);
  EXPECT_FALSE(e.left || e.bottom || e.right || e.top);
}

// With origin 4 and step 5 the lines are …, -1, 4, 9, 14. So 17 goes down to 14, 14 stays, and 3
// goes to -1 below the origin. -7 goes to -10, which shows rounding toward minus infinity, not
// toward zero. Steps 0 and 1 leave the value unchanged.
TEST(SurfaceGeometry, SnapGoesToTheGridLineAtOrBefore) {
  struct Case {
    int c, origin, step, expected;
  } cases[] = {{17, 4, 5, 14}, {14, 4, 5, 14}, {3, 4, 5, -1},
               {17, 4, 0, 17}, {17, 4, 1, 17}, {-7, 0, 5, -10}};
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, SnapCoordinate(c.c, c.origin, c.step)) << c.c << " step " << c.step;
}

// Each axis may move up to 3 pixels without starting a drag: (53,47) is 3 off in both axes and
// gives false. A move of 4 on either axis starts a drag.
TEST(SurfaceGeometry, DragSlopIsThreePixels) {
  EXPECT_FALSE(LeftDragSlop({50, 50}, {53, 47}));
  EXPECT_TRUE(LeftDragSlop({50, 50}, {54, 50}));
  EXPECT_TRUE(LeftDragSlop({50, 50}, {50, 46}));
}

TEST(SurfaceGeometry, DragMovesResizesSnapsAndClamps) {
  DragPlan move;
  move.hitCode = kHitMove;
  move.items = {{Box{10, 10, 40, 30}}, {Box{50, 20, 70, 60}}};
  move.bounds = Box{0, 0, 200, 100};
  move.press = Point{15, 15};
  DragPlan snapped = move;
  snapped.snapStep = Point{5, 5};
  snapped.snapOrigin = Point{2, 2};
  DragPlan resize;
  resize.hitCode = kHitBottomRight;
  resize.items = {{Box{10, 10, 40, 30}, 12, 12}};
  resize.bounds = Box{0, 0, 200, 100};
  resize.press = Point{40, 30};
  DragPlan left = resize;
  left.hitCode = kHitLeft;
  struct Case {
    const DragPlan* plan;
    Point p;
    std::vector<Box> expected;
  } cases[] = {
      // Both move by the same amount.
      {&move, {25, 20}, {Box{20, 15, 50, 35}, Box{60, 25, 80, 65}}},
      // The mouse is clamped into the bounds first.
      {&move, {-50, -50}, {Box{-5, -5, 25, 15}, Box{35, 5, 55, 45}}},
      // The bounding top-left goes to the grid line at or before it.
      {&snapped, {29, 23}, {Box{22, 17, 52, 37}, Box{62, 27, 82, 67}}},
      {&resize, {80, 90}, {Box{10, 10, 80, 90}}},
      // The minimum size pushes the right and bottom edges out.
      {&resize, {12, 12}, {Box{10, 10, 22, 22}}},
      {&left, {35, 77}, {Box{35, 10, 47, 30}}},
      {&resize, {500, 500}, {Box{10, 10, 200, 100}}},
  };
  // Each case compares every returned box in item order.
  for (const Case& c : cases) {
    std::vector<Box> got = DragRects(*c.plan, c.p);
    ASSERT_EQ(c.expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(Str(c.expected[i]), Str(got[i])) << "mouse " << Str(c.p) << " item " << i;
  }
}

// Without the grid a key step is one dialog unit rounded: 6/4 = 1.5 gives 2, 13/8 gives 2, 7/4
// gives 2 and 11/8 = 1.375 gives 1. SnapStep instead rounds down: 3/4 and 7/8 give 0. With the
// grid on, both return the grid step.
TEST(SurfaceGeometry, KeySteps) {
  // Grid off: one dialog unit rounded; baseX 6 gives 2 pixels.
  EXPECT_EQ("(2,2)", Str(KeyStep(false, {9, 8}, 6, 13)));
  EXPECT_EQ("(2,1)", Str(KeyStep(false, {9, 8}, 7, 11)));
  EXPECT_EQ("(9,8)", Str(KeyStep(true, {9, 8}, 6, 13)));
  EXPECT_EQ("(1,1)", Str(SnapStep(false, {9, 8}, 6, 13)));
  EXPECT_EQ("(0,0)", Str(SnapStep(false, {9, 8}, 3, 7)));
  EXPECT_EQ("(9,8)", Str(SnapStep(true, {9, 8}, 6, 13)));
}

// The offset is found for the union of the boxes and shared by all of them. In the snapped case
// the union's top-left (20,40) moves to (10,40). On a grid of 10 from (5,25), 10 goes down to 5
// and 40 goes down to 35, so the offset is (-15,-5). The clamps stop the left edge at 5 and the
// union's bottom, 70, at 225.
TEST(SurfaceGeometry, KeyMoveSnapsAndStaysInBounds) {
  const Box bounds{5, 25, 255, 225};
  const std::vector<Box> two = {Box{20, 40, 50, 60}, Box{60, 45, 80, 70}};
  struct Case {
    int dx, dy;
    Point step;
    Point expected;
  } cases[] = {
      {-2, 0, {1, 1}, {-2, 0}},
      {0, 2, {1, 1}, {0, 2}},
      // Snapped to the grid from the bounds' corner: 20-10=10 -> 10, 40+0.
      {-10, 0, {10, 10}, {-15, -5}},
      // Kept inside the bounds.
      {-100, 0, {1, 1}, {-15, 0}},
      {0, 500, {1, 1}, {0, 155}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(c.expected), Str(KeyMoveOffset(two, c.dx, c.dy, bounds, {5, 25}, c.step)))
        << c.dx << "," << c.dy;
}

// Only the right or bottom edge moves. Right 140 is cut to the bound 100. Bottom -20 is raised to
// top plus minimum height: 10 + 12 = 22. Right 47 on a grid of 5 from 0 goes down to 45.
TEST(SurfaceGeometry, KeyResizeMovesTheRightOrBottomEdge) {
  const Box bounds{0, 0, 100, 100};
  const Box r{10, 10, 40, 30};
  struct Case {
    int dx, dy;
    Point step;
    Box expected;
  } cases[] = {
      {2, 0, {1, 1}, {10, 10, 42, 30}},    {0, -2, {1, 1}, {10, 10, 40, 28}},
      {100, 0, {1, 1}, {10, 10, 100, 30}}, {0, -50, {1, 1}, {10, 10, 40, 22}},  // minimum height 12
      {7, 0, {5, 5}, {10, 10, 45, 30}},                                         // 47 snapped to 45
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(c.expected), Str(KeyResize(r, c.dx, c.dy, bounds, {0, 0}, c.step, 12, 12)));
}

// The first box stays as it is, and each later box keeps its size while the chosen edge takes the
// first box's value. Sizing copies the first box's width (50) and/or height (20) and keeps the
// top-left.
TEST(SurfaceGeometry, AlignAndSizeFollowTheFirstEntry) {
  const std::vector<Box> boxes = {Box{50, 50, 100, 70}, Box{10, 10, 30, 20}};
  struct Case {
    AlignEdge edge;
    Box expected;
  } cases[] = {{kAlignLeft, {50, 10, 70, 20}},
               {kAlignRight, {80, 10, 100, 20}},
               {kAlignTop, {10, 50, 30, 60}},
               {kAlignBottom, {10, 60, 30, 70}}};
  for (const Case& c : cases) {
    std::vector<Box> got = AlignBoxes(boxes, c.edge);
    EXPECT_EQ(Str(boxes[0]), Str(got[0]));
    EXPECT_EQ(Str(c.expected), Str(got[1])) << "edge " << c.edge;
  }
  EXPECT_EQ(Str(Box{10, 10, 60, 20}), Str(SizeBoxes(boxes, true, false)[1]));
  EXPECT_EQ(Str(Box{10, 10, 30, 30}), Str(SizeBoxes(boxes, false, true)[1]));
  EXPECT_EQ(Str(Box{10, 10, 60, 30}), Str(SizeBoxes(boxes, true, true)[1]));
  EXPECT_EQ(1u, AlignBoxes({Box{1, 2, 3, 4}}, kAlignLeft).size());
}

// The default place is the margins (8,6). Below a selection the top is its bottom plus 6 (29 gives
// 35). Inside a container the offset is (8,12). With a grid of (7,8) the top below becomes 32, the
// first multiple of 8 past 29, and the inside place (28,42) goes down to (21,40). In the free
// case, (8,6) overlaps a control ending at 29 and then one ending at 40, which gives 46.
TEST(SurfaceGeometry, PlacementOfANewControl) {
  PlacementInput base;
  base.clientWidth = 240;
  base.clientHeight = 170;
  base.width = 68;
  base.height = 23;
  struct Case {
    const char* what;
    PlacementInput in;
    Point expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty dialog box: the margins", base, {8, 6}});
  PlacementInput below = base;
  below.hasSelected = true;
  below.selected = Box{164, 6, 232, 29};
  below.controls = {below.selected};
  cases.push_back({"below the selected button, 6 pixels lower", below, {164, 35}});
  PlacementInput inside = base;
  inside.hasSelected = true;
  inside.selected = Box{20, 30, 132, 111};
  inside.selectedIsContainer = true;
  inside.controls = {inside.selected};
  cases.push_back({"inside the group box", inside, {28, 42}});
  PlacementInput gridBelow = below;
  gridBelow.gridOn = true;
  gridBelow.gridStep = Point{7, 8};
  cases.push_back({"first grid line strictly below", gridBelow, {164, 32}});
  PlacementInput gridInside = inside;
  gridInside.gridOn = true;
  gridInside.gridStep = Point{7, 8};
  cases.push_back({"inside, rounded down to the grid", gridInside, {21, 40}});
  PlacementInput free = base;
  free.controls = {Box{8, 6, 76, 29}, Box{0, 30, 100, 40}};
  cases.push_back({"down the column past each overlap", free, {8, 46}});
  PlacementInput column = base;
  column.controls = {Box{0, 0, 80, 170}};
  cases.push_back({"a new column right of the first", column, {84, 6}});
  PlacementInput full = base;
  full.controls = {Box{0, 0, 240, 170}};
  cases.push_back({"no room: the margins even though it overlaps", full, {8, 6}});
  PlacementInput noFit = below;
  noFit.selected = Box{8, 150, 76, 165};
  noFit.controls = {noFit.selected, Box{8, 6, 76, 29}};
  cases.push_back({"below does not fit: searched from there", noFit, {84, 6}});
  for (const Case& c : cases) EXPECT_EQ(Str(c.expected), Str(PlaceNewControl(c.in))) << c.what;
}

// At (25,25) items 1 and 2 both contain the point, and 1 is returned, ahead of the containers 0
// and 3. At (45,45) only containers hold the point, and 3 is chosen over 0. A point in no item
// gives -1.
TEST(SurfaceGeometry, ControlAtPrefersNonContainers) {
  const std::vector<HitItem> items = {{Box{0, 0, 100, 100}, true},
                                      {Box{10, 10, 30, 30}, false},
                                      {Box{20, 20, 40, 40}, false},
                                      {Box{5, 5, 50, 50}, true}};
  EXPECT_EQ(1, ControlAt(items, {25, 25}));
  EXPECT_EQ(2, ControlAt(items, {35, 35}));
  EXPECT_EQ(3, ControlAt(items, {45, 45}));
  EXPECT_EQ(0, ControlAt(items, {80, 80}));
  EXPECT_EQ(-1, ControlAt(items, {120, 80}));
}

// Stepping past either end wraps around. After a deletion the search goes forward from the index
// to the first entry not marked and wraps to the front: for (2, {f,f,t,t}) nothing later is kept,
// so the result is 0.
TEST(SurfaceGeometry, TabWrapsAndDeletionMovesOn) {
  EXPECT_EQ(2, NextListIndex(1, 4, true));
  EXPECT_EQ(0, NextListIndex(3, 4, true));
  EXPECT_EQ(3, NextListIndex(0, 4, false));
  EXPECT_EQ(1, NextListIndex(2, 4, false));
  EXPECT_EQ(3, IndexAfterDeletion(1, {false, true, true, false}));
  EXPECT_EQ(0, IndexAfterDeletion(2, {false, false, true, true}));
  EXPECT_EQ(3, IndexAfterDeletion(2, {false, true, true, false, true}));
}

TEST(SurfaceGeometry, TabOrderClicksReorderTheList) {
  // Clicking C, A, B on the list D, A, B, C gives D, C, A, B.
  std::vector<char> list = {'D', 'A', 'B', 'C'};
  int n = -1;
  // The lambda finds the clicked entry by a linear search, so the character must be in the list,
  // and it moves the entry only when TabOrderClick returns a target.
  auto click = [&](char c, bool shift = false) {
    int b = 0;
    while (list[static_cast<size_t>(b)] != c) ++b;
    int to = TabOrderClick(n, b, shift);
    if (to >= 0) MoveEntry(list, b, to);
  };
  // The expected results fit this trace. With n at -1, clicking C at 3 moves nothing and sets n to
  // 3. A at 1 lies before n, so it moves to 3, giving DBCA. B then moves to 3, giving DCAB.
  click('C');
  click('A');
  click('B');
  EXPECT_EQ("DCAB", std::string(list.begin(), list.end()));
  EXPECT_EQ(3, n);
  // Shift sets the position only; then a click further on takes the next place.
  list = {'D', 'A', 'B', 'C', 'E'};
  n = -1;
  click('A', true);
  EXPECT_EQ(1, n);
  click('E');
  EXPECT_EQ("DAEBC", std::string(list.begin(), list.end()));
  EXPECT_EQ(2, n);
  // A control before the position moves to it.
  click('A');
  EXPECT_EQ(
      "DEAB"
      "C",
      std::string(list.begin(), list.end()));
  EXPECT_EQ(2, n);
}

}  // namespace
}  // namespace qx::dlg
