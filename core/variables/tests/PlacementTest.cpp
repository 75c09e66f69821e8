// The stored placement of the variables window: reading, writing and the
// desktop rule.
#include "core/variables/Placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace qx {
namespace vars {
namespace {

// Each case pairs a text with whether ParsePlacement accepts it; the expected fields are filled in
// only for accepted texts, because rejected ones skip the field checks below.
TEST(Placement, ParsesFiveWholeNumbersAndRejectsTheRest) {
  struct Case {
    const char* text;
    bool ok;
    StoredPlacement expected;
  } cases[] = {
      {"1,10,20,300,200", true, {1, 10, 20, 300, 200}},
      {"3,-40,-5,250,160", true, {3, -40, -5, 250, 160}},
      {" 1, 2, 3, 4, 5", true, {1, 2, 3, 4, 5}},
      {"1,10,20,300", false, {}},
      {"1,10,20,300,200,7", false, {}},
      {"1,10,x,300,200", false, {}},
      {"1,10,,300,200", false, {}},
      {"1,10,20,0,200", false, {}},   // no width
      {"1,10,20,300,-2", false, {}},  // no height
      {"", false, {}},
      {"1,10,20,300,99999999999", false, {}},
  };
  for (const Case& c : cases) {
    StoredPlacement p;
    EXPECT_EQ(ParsePlacement(c.text, &p), c.ok) << c.text;
    // After a rejected text nothing is asserted about `p`; only the return value is checked.
    if (!c.ok) continue;
    EXPECT_EQ(p.showState, c.expected.showState) << c.text;
    EXPECT_EQ(p.left, c.expected.left) << c.text;
    EXPECT_EQ(p.top, c.expected.top) << c.text;
    EXPECT_EQ(p.width, c.expected.width) << c.text;
    EXPECT_EQ(p.height, c.expected.height) << c.text;
  }
}

TEST(Placement, OnlyTheFirst63CharactersAreRead) {
  StoredPlacement p;
  // "1,10,20,300,2" is 13 characters and the 50 spaces bring it to 63, so the "00" starts at index
  // 63 and is never read, leaving height 2 instead of 200.
  const std::string padded = "1,10,20,300,2" + std::string(50, ' ') + "00";
  ASSERT_TRUE(ParsePlacement(padded, &p));  // the "00" lies past character 63
  EXPECT_EQ(p.height, 2);
}

// Show state 2 is written as 1, while 1 and 3 are kept; the round trip with 7 shows that state is
// also stored as 1.
TEST(Placement, FormatStoresAMinimisedWindowAsNormal) {
  EXPECT_EQ(FormatPlacement(1, 10, 20, 300, 200), "1,10,20,300,200");
  EXPECT_EQ(FormatPlacement(2, -4, 0, 200, 160), "1,-4,0,200,160");
  EXPECT_EQ(FormatPlacement(3, 0, 0, 200, 160), "3,0,0,200,160");
  StoredPlacement p;
  ASSERT_TRUE(ParsePlacement(FormatPlacement(7, 5, 6, 7, 8), &p));
  EXPECT_EQ(p.showState, 1);
}

// As the cases show, the points sit 5 pixels inside the top corners: left + 5 and left + width -
// 5, at top + 5, on an 800 by 600 desktop whose right and bottom edges are outside. Left -196 puts
// the right point at -196 + 200 - 5 = -1, and the INT_MAX row must be refused without the sums
// wrapping.
TEST(Placement, UsedWhenAPointInsideATopCornerIsOnTheDesktop) {
  const DesktopRect desktop{0, 0, 800, 600};
  struct Case {
    StoredPlacement p;
    bool on;
  } cases[] = {
      {{1, 100, 100, 200, 160}, true},
      {{1, -195, 10, 200, 160}, true},   // top-left corner off, top-right inside
      {{1, -196, 10, 200, 160}, false},  // the right point is at x = -1
      {{1, 795, 10, 200, 160}, false},   // left point at x = 800
      {{1, 794, 10, 200, 160}, true},
      {{1, 100, -5, 200, 160}, true},    // y = 0
      {{1, 100, -6, 200, 160}, false},
      {{1, 5000, 5000, 200, 160}, false},
      {{1, INT_MAX, INT_MAX, INT_MAX, 160}, false},  // no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacementOnDesktop(c.p, desktop), c.on) << c.p.left << "," << c.p.top;
  }
}

}  // namespace
}  // namespace vars
}  // namespace qx
