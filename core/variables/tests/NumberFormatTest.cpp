// Numbers as the variables window shows them, against a table of exact texts.
#include "core/variables/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace qx {
namespace vars {
namespace {

TEST(FormatNumber, PlainAndExponentForms) {
  struct Case {
    double x;
    int digits;
    const char* expected;
  } cases[] = {
      {0, 15, "0"},
      {-0.0, 15, "0"},
      {0.5, 15, ".5"},
      {1500, 15, "1500"},
      {0.125, 15, ".125"},
      {-2.25, 15, "-2.25"},
      {1e20, 15, "1D+20"},
      {static_cast<float>(1e20), 6, "1E+20"},
      {static_cast<float>(0.1), 6, ".1"},
      {static_cast<float>(2.0 / 3.0), 6, ".666667"},
      {1.0 / 3.0, 15, ".333333333333333"},
      {1e-20, 15, "1D-20"},
      {-1.5e-20, 15, "-1.5D-20"},
      {0.001, 15, ".001"},
      {0.000001, 6, ".000001"},   // six places: still plain
      {0.0000001, 6, "1E-7"},     // seven places: exponent
      {100, 6, "100"},
      {123456, 6, "123456"},
      {1234567, 6, "1.23457E+6"},  // rounded to six digits, seven places
      {999999.5, 6, "1E+6"},       // rounding carries into a new digit
      {32767, 15, "32767"},
      {-32768, 15, "-32768"},
      {2147483647, 15, "2147483647"},
      {123456789012345678.0, 15, "1.23456789012346D+17"},
      {100000000000000.0, 15, "100000000000000"},   // 15 places
      {1000000000000000.0, 15, "1D+15"},            // 16 places
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.x, c.digits), c.expected) << c.x << " with " << c.digits;
  }
}

TEST(FormatNumber, NotANumberAndInfinityAreNamed) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), 15), "NaN");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), 6), "-Infinity");
}

}  // namespace
}  // namespace vars
}  // namespace qx
