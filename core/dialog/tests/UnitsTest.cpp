/*
 * Tests integer scaling, dialog-unit conversion and string filling. MulDiv is checked against a
 * table of rounding, sign, division-by-zero and overflow cases, and ScaleClamped is checked for
 * how it differs at the extremes. DialogUnits with its default bases must give back every unit
 * value after a trip through pixels. The string tests check placeholder filling and the lookup of
 * dialog strings by id.
 */
#include <climits>

#include <gtest/gtest.h>

#include "core/dialog/DialogStrings.h"
#include "core/dialog/DialogUnits.h"

namespace {

using qx::dlg::DialogUnits;
using qx::dlg::MulDiv;
using qx::dlg::ScaleClamped;

// Each case gives a, b, c and the expected value of a*b/c.
struct MulDivCase {
  int a, b, c, expected;
};

class MulDivTable : public ::testing::TestWithParam<MulDivCase> {};

// Halves go away from zero, and other fractions go to the nearest integer. A zero divisor gives
// -1, and so does a quotient outside int. INT_MAX squared over INT_MAX passes only because the
// product is held in 64 bits.
TEST_P(MulDivTable, RoundsHalvesAwayFromZeroWith64BitProduct) {
  const MulDivCase& k = GetParam();
  EXPECT_EQ(k.expected, MulDiv(k.a, k.b, k.c)) << k.a << " * " << k.b << " / " << k.c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MulDivTable,
    ::testing::Values(MulDivCase{1, 6, 4, 2},                           // 1.5 -> 2
                      MulDivCase{3, 6, 4, 5},                           // 4.5 -> 5
                      MulDivCase{-1, 6, 4, -2},                         // -1.5 -> -2
                      MulDivCase{2, 4, 6, 1},                           // 1.33 -> 1
                      MulDivCase{5, 4, 6, 3},                           // 3.33 -> 3
                      MulDivCase{4, 4, 6, 3},                           // 2.67 -> 3
                      MulDivCase{3, 1, -2, -2},                         // -1.5 -> -2
                      MulDivCase{-3, -1, -2, -2},                       // 3 / -2 = -1.5 -> -2
                      MulDivCase{0, 7, 3, 0}, MulDivCase{5, 5, 0, -1},  // division by zero
                      MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},   // product needs 62 bits
                      MulDivCase{INT_MAX, 2, 1, -1},                    // overflow
                      MulDivCase{INT_MIN, 1, 1, INT_MIN},
                      MulDivCase{INT_MIN, 1, -1, -1},  // 2^31 does not fit
                      MulDivCase{1000000, 1000000, 3, -1},
                      MulDivCase{1000000, 1000000, 1000000, 1000000}));

// Where MulDiv would give -1 on overflow, this saturates: INT_MAX·6/4 gives INT_MAX. A zero
// divisor gives 0, not -1.
TEST(Units, ClampedScalingNeverGivesMinusOneForLargeValues) {
  EXPECT_EQ(INT_MAX, ScaleClamped(INT_MAX, 6, 4));
  EXPECT_EQ(INT_MIN, ScaleClamped(INT_MIN, 6, 4));
  EXPECT_EQ(0, ScaleClamped(5, 5, 0));
  EXPECT_EQ(2, ScaleClamped(1, 6, 4));
}

// Every unit value from -500 to 5000 must come back unchanged after a trip through pixels. With
// bases 6 and 13, 45·6/4 = 67.5 gives 68 and 14·13/8 = 22.75 gives 23.
TEST(Units, DialogUnitsSurviveTheWayThroughPixelsWithDefaultBases) {
  DialogUnits u;  // 6, 13
  for (int v = -500; v <= 5000; ++v) {
    ASSERT_EQ(v, u.ToUnitsX(u.ToPixelsX(v))) << v;
    ASSERT_EQ(v, u.ToUnitsY(u.ToPixelsY(v))) << v;
  }
  EXPECT_EQ(68, u.ToPixelsX(45));  // 67.5 -> 68
  EXPECT_EQ(23, u.ToPixelsY(14));  // 22.75 -> 23
}

TEST(Strings, PlaceholdersAreFilledOncePerPass) {
  using qx::dlg::FillPlaceholders;
  // %1 and %2 take the arguments in order. Text put in from an argument is not scanned again, so
  // the "%2" from argument 1 stays. With no arguments %1 becomes empty, and a % with no digit
  // after it stays. An unknown id gives an empty string.
  EXPECT_EQ("a X b Y c", FillPlaceholders("a %1 b %2 c", {"X", "Y"}));
  // Text from an argument is not scanned again.
  EXPECT_EQ("%2 and y", FillPlaceholders("%1 and %2", {"%2", "y"}));
  EXPECT_EQ("x  100%", FillPlaceholders("x %1 100%", {}));
  EXPECT_EQ("Syntax error while parsing this line:\n\nFoo bar\n\nDo you wish to continue?",
            FillPlaceholders(qx::dlg::DialogString(qx::dlg::kIdsSyntaxError), {"Foo", "bar"}));
  EXPECT_STREQ("<Expression>", qx::dlg::DialogString(1050));
  EXPECT_STREQ("", qx::dlg::DialogString(12345));
}

}  // namespace
