// Number text, conversions and operator results that the scripts rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "core/interp/Value.h"

namespace qx::interp {
namespace {

// One row of the FormatNumber table: the value, the number of significant digits asked for and the
// exact text expected.
struct NumberCase {
  double x;
  int digits;
  const char* text;
};

TEST(ValueText, FormatNumber) {
  // Plain decimal text is used until the decimal exponent reaches the digit count; from there the
  // result is mantissa, "E", sign and at least two exponent digits. For example, 1e14 with 15
  // digits stays plain and 1e15 becomes "1E+15", and 123456789 with 7 digits rounds to
  // "1.234568E+08".
  const NumberCase cases[] = {
      {0, 15, "0"},
      {1500, 15, "1500"},
      {0.125, 15, "0.125"},
      {-2.5, 15, "-2.5"},
      {1e20, 15, "1E+20"},
      {1.5e-20, 15, "1.5E-20"},
      {0.1, 7, "0.1"},
      {1.0 / 3, 7, "0.3333333"},
      {123456789, 7, "1.234568E+08"},
      {1e15, 15, "1E+15"},
      {1e14, 15, "100000000000000"},
      {0.0001, 15, "0.0001"},
  };
  // The streamed value names the failing case in the test output.
  for (const NumberCase& c : cases) EXPECT_EQ(c.text, FormatNumber(c.x, c.digits)) << c.x;
  // Currency is passed as a scaled integer of ten-thousandths: 125000 gives "12.5", and -1 gives
  // "-0.0001" with no exponent form.
  EXPECT_EQ("12.5", FormatCurrency(125000));
  EXPECT_EQ("-0.0001", FormatCurrency(-1));
  EXPECT_EQ("7", FormatCurrency(70000));
}

TEST(ValueConvert, StorageConversionsAndTheirErrors) {
  // -32768.4 rounds to -32768, which still fits an Integer, whereas 32767.5 on the next line
  // rounds past 32767 and must raise a ScriptError.
  EXPECT_EQ(-32768, ConvertForStorage(Value::dbl(-32768.4), TypeRef{BaseType::Integer}).i);
  EXPECT_THROW(ConvertForStorage(Value::dbl(32767.5), TypeRef{BaseType::Integer}), ScriptError);
  EXPECT_THROW(ConvertForStorage(Value::dbl(1e300), TypeRef{BaseType::Long}), ScriptError);
  // NaN cannot be rounded to any whole number, so it fails the Long conversion like an
  // out-of-range value.
  EXPECT_THROW(ConvertForStorage(Value::dbl(NAN), TypeRef{BaseType::Long}), ScriptError);
  EXPECT_THROW(ConvertForStorage(Value::dbl(1e300), TypeRef{BaseType::Single}), ScriptError);
  EXPECT_THROW(ConvertForStorage(Value::dbl(1e300), TypeRef{BaseType::Currency}), ScriptError);
  // The surrounding blanks are accepted and the result is again in ten-thousandths: 1.5 becomes
  // 15000. Trailing non-numeric text such as "1.5x" is rejected.
  EXPECT_EQ(15000, ConvertForStorage(Value::str(" 1.5 "), TypeRef{BaseType::Currency}).i);
  EXPECT_THROW(ConvertForStorage(Value::str("1.5x"), TypeRef{BaseType::Double}), ScriptError);
  // A fixed-length string is padded with blanks to its declared length, here 3.
  EXPECT_EQ("ab ", ConvertForStorage(Value::str("ab"), TypeRef{BaseType::FixedString, 3}).s);
  EXPECT_EQ("2.5", ConvertForStorage(Value::dbl(2.5), TypeRef{BaseType::String}).s);
  EXPECT_EQ(Kind::Null, ConvertForStorage(Value::null(), TypeRef{}).kind);
  EXPECT_THROW(ConvertForStorage(Value::integer(1), TypeRef{BaseType::Object}), ScriptError);
  double out = 0;
  // "&H" introduces hexadecimal, and "D" works as an exponent letter like "E": -1.5D2 is -150.
  EXPECT_TRUE(IsNumericText("&HFF", &out));
  EXPECT_EQ(255, out);
  EXPECT_TRUE(IsNumericText("-1.5D2", &out));
  EXPECT_EQ(-150, out);
  // An empty text, an exponent with no digits and a lone point are not numbers.
  EXPECT_FALSE(IsNumericText("", &out));
  EXPECT_FALSE(IsNumericText("1e", &out));
  EXPECT_FALSE(IsNumericText(".", &out));
}

TEST(ValueOps, ResultKindsAndOverflow) {
  // Integer with Integer stays Integer, the wider operand decides the kind otherwise, and / always
  // gives Double.
  EXPECT_EQ(Kind::Integer, ApplyBinary(BinOp::Add, Value::integer(1), Value::integer(2)).kind);
  EXPECT_EQ(Kind::Long, ApplyBinary(BinOp::Add, Value::integer(1), Value::longInt(2)).kind);
  EXPECT_EQ(Kind::Double, ApplyBinary(BinOp::Div, Value::integer(1), Value::integer(2)).kind);
  // Currency times an integer kind stays Currency, but any Double operand makes the result Double.
  EXPECT_EQ(Kind::Currency,
            ApplyBinary(BinOp::Mul, Value::currency(10000), Value::integer(3)).kind);
  EXPECT_EQ(Kind::Double, ApplyBinary(BinOp::Mul, Value::currency(10000), Value::dbl(3)).kind);
  // Integer results that do not fit their type widen instead of failing.
  Value wide = ApplyBinary(BinOp::Add, Value::integer(32767), Value::integer(1));
  EXPECT_EQ(Kind::Long, wide.kind);
  EXPECT_EQ(32768, wide.i);
  // INT32_MAX times 2 does not fit a Long, so the result becomes a Double, 4294967294.
  wide = ApplyBinary(BinOp::Mul, Value::longInt(INT32_MAX), Value::longInt(2));
  EXPECT_EQ(Kind::Double, wide.kind);
  EXPECT_EQ(4294967294.0, wide.d);
  EXPECT_EQ(Kind::Double,
            ApplyBinary(BinOp::IntDiv, Value::longInt(INT32_MIN), Value::longInt(-1)).kind);
  // Negating -32768 gives 32768, which needs a Long.
  EXPECT_EQ(Kind::Long, ApplyNegate(Value::integer(-32768)).kind);
  // Operands of \ and Mod must fit a Long.
  EXPECT_THROW(ApplyBinary(BinOp::Mod, Value::dbl(3e9), Value::integer(2)), ScriptError);
  // A negative base with a fractional exponent has no real result, and 10^400 overflows a Double;
  // both raise errors instead of returning NaN or infinity.
  EXPECT_THROW(ApplyBinary(BinOp::Pow, Value::dbl(-8), Value::dbl(0.5)), ScriptError);
  EXPECT_THROW(ApplyBinary(BinOp::Pow, Value::dbl(10), Value::dbl(400)), ScriptError);
  // A comparison with Null yields Null, while concatenation treats Null as an empty string.
  EXPECT_EQ(Kind::Null, ApplyBinary(BinOp::Eq, Value::null(), Value::integer(1)).kind);
  EXPECT_EQ("x", ApplyBinary(BinOp::Concat, Value::null(), Value::str("x")).s);
  // An uninitialised Value compares equal to "", and true is -1.
  EXPECT_EQ(-1, ApplyBinary(BinOp::Eq, Value(), Value::str("")).i);
  // "B" (66) sorts before "a" (97) because the comparison uses byte values, not case-folded text.
  EXPECT_EQ(-1, ApplyBinary(BinOp::Lt, Value::str("B"), Value::str("a")).i);  // binary order
  try {
    // Mod by zero must raise the division-by-zero error number specifically, not just any
    // ScriptError.
    ApplyBinary(BinOp::Mod, Value::integer(1), Value::integer(0));
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(kErrDivByZero, e.number);
  }
}

}  // namespace
}  // namespace qx::interp
