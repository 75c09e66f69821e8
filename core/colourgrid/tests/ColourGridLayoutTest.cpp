#include "core/colourgrid/ColourGridLayout.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(ColourGridLayout, SlotsAndCells) {
  struct Case {
    int width, height, index;
    GridRect slot;
  } cases[] = {
      {86, 86, 0, {3, 3, 23, 23}},    {86, 86, 5, {23, 23, 43, 43}},
      {86, 86, 15, {63, 63, 83, 83}}, {50, 30, 7, {36, 9, 47, 15}},  // 44/4 = 11, 24/4 = 6
      {51, 33, 12, {3, 21, 14, 27}},  // 45/4 = 11, 27/4 = 6: the remainder stays unused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GridRect slot = ColourGridSlot(c.width, c.height, c.index);
    EXPECT_EQ(c.slot.left, slot.left);
    EXPECT_EQ(c.slot.top, slot.top);
    EXPECT_EQ(c.slot.right, slot.right);
    EXPECT_EQ(c.slot.bottom, slot.bottom);
    GridRect cell = ColourGridCell(c.width, c.height, c.index);
    EXPECT_EQ(slot.left + 2, cell.left);
    EXPECT_EQ(slot.top + 2, cell.top);
    EXPECT_EQ(slot.right - 2, cell.right);
    EXPECT_EQ(slot.bottom - 2, cell.bottom);
  }
}

TEST(ColourGridLayout, HitTest) {
  struct Case {
    int width, height, x, y, index;
  } cases[] = {
      {86, 86, 3, 3, 0},    // first pixel of slot 0
      {86, 86, 22, 22, 0},  // last pixel of slot 0, inside the drawn cell's frame
      {86, 86, 23, 3, 1},   // first pixel of slot 1
      {86, 86, 23, 23, 5},    {86, 86, 0, 0, 0},  // border corners go to the corner cells
      {86, 86, 85, 0, 3},     {86, 86, 0, 85, 12},
      {86, 86, 85, 85, 15},   {86, 86, 1, 40, 4},  // left border: first column, row under the point
      {86, 86, 84, 50, 11},                        // right border: last column
      {86, 86, 40, 1, 1},                          // top border: first row
      {86, 86, 60, 84, 14},                        // bottom border: last row
      {86, 86, -40, 200, 12},                      // outside the window (captured mouse)
      {50, 30, 47, 26, 15},   {6, 6, 3, 3, 0},     // no inner area: nothing to divide by
      {2, 40, 1, 39, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
    EXPECT_EQ(c.index, ColourGridHitTest(c.width, c.height, c.x, c.y));
  }
}

TEST(ColourGridLayout, EveryCellCentreHitsItsOwnIndex) {
  for (int width : {86, 57, 120}) {
    for (int i = 0; i < kGridCells; ++i) {
      GridRect cell = ColourGridCell(width, 70, i);
      EXPECT_EQ(i, ColourGridHitTest(width, 70, (cell.left + cell.right) / 2,
                                     (cell.top + cell.bottom) / 2))
          << width << " " << i;
    }
  }
}

TEST(ColourGridLayout, Keys) {
  struct Case {
    int from;
    GridKey key;
    int to;
  } cases[] = {
      {3, GridKey::Right, 4},  {4, GridKey::Left, 3},   {15, GridKey::Right, 0},
      {15, GridKey::Space, 0}, {7, GridKey::Space, 8},  {0, GridKey::Left, 15},
      {2, GridKey::Up, 2},     {6, GridKey::Up, 2},     {13, GridKey::Down, 13},
      {9, GridKey::Down, 13},  {11, GridKey::Home, 0},  {4, GridKey::End, 15},
      {0, GridKey::Up, 0},     {15, GridKey::Down, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.to, ColourGridKeyTarget(c.from, c.key)) << c.from << " key " << int(c.key);
  }
}

}  // namespace
}  // namespace qx
