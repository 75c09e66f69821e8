/*
 * Builds and combines run-time values: factory functions make a value of each kind, conversions
 * turn a scalar into a double, Long, Integer, scaled Currency or text, and ApplyBinary,
 * ApplyNegate and ApplyNot evaluate operators. ApplyBinary handles Integer and Long pairs directly
 * and otherwise hands work to Arithmetic, IntegerDivision, Bitwise or Compare, which choose a
 * result type by ranking the operand kinds and rely on the conversions. Every error goes through
 * Fail, which throws ScriptError carrying the number and its text. The only shared state is a
 * per-thread cap on string length, which concatenation checks.
 */
#include "core/interp/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qx::interp {

Value Value::integer(int64_t v) {
  Value r;
  r.kind = Kind::Integer;
  r.i = v;
  return r;
}
Value Value::longInt(int64_t v) {
  Value r;
  r.kind = Kind::Long;
  r.i = v;
  return r;
}
Value Value::single(double v) {
  Value r;
  r.kind = Kind::Single;
  // Rounding through float keeps a Single at float precision, so 0.1 is held as 0.100000001490116…
  // rather than the double nearest 0.1.
  r.d = static_cast<double>(static_cast<float>(v));
  return r;
}
Value Value::dbl(double v) {
  Value r;
  r.kind = Kind::Double;
  r.d = v;
  return r;
}
// Takes the amount already multiplied by 10000: 1.5 is passed as 15000.
Value Value::currency(int64_t scaled) {
  Value r;
  r.kind = Kind::Currency;
  r.i = scaled;
  return r;
}
Value Value::str(std::string v) {
  Value r;
  r.kind = Kind::String;
  r.s = std::move(v);
  return r;
}
Value Value::null() {
  Value r;
  r.kind = Kind::Null;
  return r;
}
// Nothing is an Object-kind value with no other data.
Value Value::nothing() {
  Value r;
  r.kind = Kind::Object;
  return r;
}
Value Value::missing() {
  Value r;
  r.kind = Kind::Missing;
  return r;
}

namespace {

// One template serves both const and non-const arrays; decltype gives Value* or const Value*.
// Offsets are column-major: with bounds (1,3),(0,1) and indexes {2,1}, offset = (2-1)*1 + (1-0)*3
// = 4.
template <typename Data>
auto ElementAt(Data& a, const int* indexes, size_t count) -> decltype(&a.elements[0]) {
  // A wrong number of indexes is treated like an index out of range.
  if (count != a.bounds.size()) return nullptr;
  size_t offset = 0, stride = 1;
  for (size_t k = 0; k < count; ++k) {
    int lo = a.bounds[k].first, hi = a.bounds[k].second;
    if (indexes[k] < lo || indexes[k] > hi) return nullptr;
    offset += static_cast<size_t>(indexes[k] - lo) * stride;
    stride *= static_cast<size_t>(hi - lo + 1);
  }
  // Guards against an elements vector shorter than the bounds imply.
  if (offset >= a.elements.size()) return nullptr;
  return &a.elements[offset];
}

// Currency keeps four decimal places as an integer count of ten-thousandths.
constexpr double kCurrencyScale = 10000.0;
// Currency range: the amount times 10000 fits a signed 64-bit integer.
constexpr double kCurrencyLimit = 9.2233720368547e14;

}  // namespace

Value* ArrayData::at(const int* indexes, size_t count) {
  return ElementAt(*this, indexes, count);
}

Value* ArrayData::at(const std::vector<int>& indexes) {
  return ElementAt(*this, indexes.data(), indexes.size());
}
const Value* ArrayData::at(const std::vector<int>& indexes) const {
  return ElementAt(*this, indexes.data(), indexes.size());
}

// Unknown numbers give an empty text, so ScriptError can still be built for them.
const char* RunErrorText(int number) {
  switch (number) {
    case kErrIllegalCall:
      return "Illegal function call";
    case kErrOverflow:
      return "Overflow";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrSubscript:
      return "Subscript out of range";
    case kErrDivByZero:
      return "Division by zero";
    case kErrTypeMismatch:
      return "Type mismatch";
    case kErrStringSpace:
      return "Out of string space";
    case kErrStackSpace:
      return "Out of stack space";
    case kErrObjectNotSet:
      return "Object variable not set";
    case kErrInvalidNull:
      return "Invalid use of Null";
    case kErrArgNotOptional:
      return "Argument not optional";
    case kErrStatementLimit:
      return "Statement limit reached";
    case kErrAssertion:
      return "Assertion failed";
    default:
      return "";
  }
}

// Never returns; callers rely on this to leave switch cases without a return.
void Fail(int number) {
  throw ScriptError(number, RunErrorText(number));
}

namespace {
// Per thread, starting at the maximum, so a limit one run sets does not change other threads.
thread_local size_t tStringLimit = kMaxStringLength;
}  // namespace

size_t StringLimit() {
  return tStringLimit;
}

// The limit is clamped: asking for 1 << 30 stores 1 << 24. The old value is returned so the caller
// can restore it.
size_t SetStringLimit(size_t limit) {
  size_t old = tStringLimit;
  tStringLimit = std::min(limit, kMaxStringLength);
  return old;
}

// Trims spaces and tabs, then accepts either &H hex or a plain decimal; "  -1.5D3 " yields -1500.
bool IsNumericText(const std::string& text, double* out) {
  size_t p = 0, n = text.size();
  while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
  size_t e = n;
  while (e > p && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (p == e) return false;
  std::string body = text.substr(p, e - p);
  if (body.size() > 2 && body[0] == '&' && (body[1] == 'H' || body[1] == 'h')) {
    // At most eight hex digits; the value is read unsigned, so "&HFFFFFFFF" gives 4294967295, not
    // -1.
    if (body.size() > 10) return false;
    uint64_t v = 0;
    for (size_t k = 2; k < body.size(); ++k) {
      char c = body[k];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return false;
      v = v * 16 + static_cast<uint64_t>(digit);
    }
    if (out) *out = static_cast<double>(v);
    return true;
  }
  // Only plain decimal forms: sign, digits, point, exponent (E or D).
  size_t k = 0;
  // body is not empty here, since p < e was checked.
  if (body[k] == '+' || body[k] == '-') ++k;
  size_t digits = 0;
  while (k < body.size() && isdigit(static_cast<unsigned char>(body[k]))) ++k, ++digits;
  if (k < body.size() && body[k] == '.') {
    ++k;
    while (k < body.size() && isdigit(static_cast<unsigned char>(body[k]))) ++k, ++digits;
  }
  // Needs a digit before or after the point: "5." and ".5" pass, "." and "+" fail.
  if (digits == 0) return false;
  if (k < body.size() && (body[k] == 'e' || body[k] == 'E' || body[k] == 'd' || body[k] == 'D')) {
    // strtod does not read a D exponent, so it is rewritten as e.
    body[k] = 'e';
    ++k;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    size_t expDigits = 0;
    while (k < body.size() && isdigit(static_cast<unsigned char>(body[k]))) ++k, ++expDigits;
    // An exponent mark needs digits after it: "1E" fails.
    if (expDigits == 0) return false;
  }
  // Any trailing character rejects the text, e.g. "12abc".
  if (k != body.size()) return false;
  double v = std::strtod(body.c_str(), nullptr);
  // Text such as "1E999" overflows to infinity and is not numeric.
  if (!std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

// Currency is unscaled by 10000; text goes through IsNumericText and fails with 13 when not
// numeric; Null gives 94; Object, Missing, Record and Array give 13.
double ToDouble(const Value& v) {
  switch (v.kind) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
    case Kind::Long:
      return static_cast<double>(v.i);
    case Kind::Currency:
      return static_cast<double>(v.i) / kCurrencyScale;
    case Kind::Single:
    case Kind::Double:
      return v.d;
    case Kind::String: {
      double out = 0;
      if (!IsNumericText(v.s, &out)) Fail(kErrTypeMismatch);
      return out;
    }
    case Kind::Null:
      Fail(kErrInvalidNull);
    default:
      Fail(kErrTypeMismatch);
  }
}

namespace {

// Rounds before the range check, half to even: 2.5 gives 2, 3.5 gives 4; infinity and NaN are
// overflow.
int64_t RoundToRange(double x, double lo, double hi) {
  if (!std::isfinite(x)) Fail(kErrOverflow);
  double r = std::nearbyint(x);  // the default rounding mode: half to even
  if (r < lo || r > hi) Fail(kErrOverflow);
  return static_cast<int64_t>(r);
}

}  // namespace

int64_t ToLong(const Value& v) {
  if (v.kind == Kind::Integer || v.kind == Kind::Long) {
    if (v.i < INT32_MIN || v.i > INT32_MAX) Fail(kErrOverflow);
    return v.i;
  }
  return RoundToRange(ToDouble(v), INT32_MIN, INT32_MAX);
}

// Narrows the Long result: 40000 fails with overflow 6.
int64_t ToInteger(const Value& v) {
  int64_t x = ToLong(v);
  if (x < INT16_MIN || x > INT16_MAX) Fail(kErrOverflow);
  return x;
}

// Integer kinds scale exactly. Others are range-checked before scaling so x * 10000 fits int64,
// then rounded: 1.23456 becomes 12346.
int64_t ToCurrencyScaled(const Value& v) {
  if (v.kind == Kind::Currency) return v.i;
  if (v.kind == Kind::Integer || v.kind == Kind::Long) return v.i * 10000;
  double x = ToDouble(v);
  if (!std::isfinite(x) || std::fabs(x) >= kCurrencyLimit) Fail(kErrOverflow);
  return static_cast<int64_t>(std::nearbyint(x * kCurrencyScale));
}

// Traced for 1234.5 with 7 digits: "%.6e" gives 1.234500e+03, mant "12345", e 4, width 5, so the
// output is "1234.5". For 1.5e20 with 15 digits width is 21, giving "1.5E+20"; 0.00125 gives
// "0.00125".
std::string FormatNumber(double x, int digits) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
  if (x == 0) return "0";
  char buf[64];
  // d.ddddde±xx with `digits` significant digits.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(x));
  std::string mant;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exp10 = std::atoi(p + 1);  // x = 0.mant * 10^(exp10+1)
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  int e = exp10 + 1;  // position of the decimal point
  int n = static_cast<int>(mant.size());
  std::string out = x < 0 ? "-" : "";
  // Digits the plain form needs: leading zeros after the point when e < 0, otherwise the larger of
  // integer digits and mantissa digits.
  int width = e < 0 ? n - e : std::max(e, n);
  if (width > digits) {
    out += mant[0];
    if (n > 1) out += "." + mant.substr(1);
    out += 'E';
    out += exp10 < 0 ? "-" : "+";
    // The exponent has at least two digits, as in 1E-05.
    std::snprintf(buf, sizeof buf, "%02d", std::abs(exp10));
    out += buf;
    return out;
  }
  if (e <= 0) {
    out += "0." + std::string(static_cast<size_t>(-e), '0') + mant;
  } else if (e >= n) {
    out += mant + std::string(static_cast<size_t>(e - n), '0');
  } else {
    out += mant.substr(0, static_cast<size_t>(e)) + "." + mant.substr(static_cast<size_t>(e));
  }
  return out;
}

// The magnitude is negated as unsigned so INT64_MIN still works. Fraction zeros are dropped:
// -12345 gives "-1.2345", 15000 gives "1.5", 20000 gives "2".
std::string FormatCurrency(int64_t scaled) {
  uint64_t mag = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out = scaled < 0 ? "-" : "";
  out += std::to_string(mag / 10000);
  uint64_t frac = mag % 10000;
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

// Integer and Long print plainly, Single with 7 significant digits, Double with 15.
std::string ToText(const Value& v) {
  switch (v.kind) {
    case Kind::Empty:
      return "";
    case Kind::Integer:
    case Kind::Long:
      return std::to_string(v.i);
    case Kind::Single:
      return FormatNumber(v.d, 7);
    case Kind::Double:
      return FormatNumber(v.d, 15);
    case Kind::Currency:
      return FormatCurrency(v.i);
    case Kind::String:
      return v.s;
    case Kind::Null:
      Fail(kErrInvalidNull);
    default:
      Fail(kErrTypeMismatch);
  }
}

bool ToBool(const Value& v) {
  if (v.kind == Kind::Null) return false;
  if (v.kind == Kind::Integer || v.kind == Kind::Long || v.kind == Kind::Currency) return v.i != 0;
  return ToDouble(v) != 0;
}

// Variant, and Record falling through to the default, start as Empty; String * n starts as n
// spaces.
Value DefaultValue(const TypeRef& t) {
  switch (t.base) {
    case BaseType::Integer:
      return Value::integer(0);
    case BaseType::Long:
      return Value::longInt(0);
    case BaseType::Single:
      return Value::single(0);
    case BaseType::Double:
      return Value::dbl(0);
    case BaseType::Currency:
      return Value::currency(0);
    case BaseType::String:
      return Value::str("");
    case BaseType::FixedString:
      return Value::str(std::string(static_cast<size_t>(t.fixedLength), ' '));
    case BaseType::Object:
      return Value::nothing();
    default:
      return Value();
  }
}

// A record passes only into storage of the same record type; arrays never pass here.
Value ConvertForStorage(const Value& v, const TypeRef& t) {
  if (v.kind == Kind::Array || v.kind == Kind::Record) {
    if (t.base == BaseType::Record && v.kind == Kind::Record && v.record &&
        v.record->recordId == t.recordId)
      return v;
    Fail(kErrTypeMismatch);
  }
  switch (t.base) {
    case BaseType::Integer:
      return Value::integer(ToInteger(v));
    case BaseType::Long:
      return Value::longInt(ToLong(v));
    case BaseType::Single: {
      double x = ToDouble(v);
      // Finite values beyond float range are overflow rather than becoming infinite.
      if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max()) Fail(kErrOverflow);
      return Value::single(x);
    }
    case BaseType::Double:
      return Value::dbl(ToDouble(v));
    case BaseType::Currency:
      return Value::currency(ToCurrencyScaled(v));
    case BaseType::String:
      return Value::str(ToText(v));
    case BaseType::FixedString: {
      std::string s = ToText(v);
      // Cuts or pads to the fixed length: "abc" into String * 5 is "abc  ", "abcdef" is "abcde".
      s.resize(static_cast<size_t>(t.fixedLength), ' ');
      return Value::str(std::move(s));
    }
    // Variant storage keeps any scalar as is, Null and Missing included.
    case BaseType::Variant:
      if (v.kind == Kind::Missing) return v;
      return v;
    case BaseType::Object:
      if (v.kind != Kind::Object) Fail(kErrTypeMismatch);
      return v;
    case BaseType::Record:
      Fail(kErrTypeMismatch);
  }
  Fail(kErrTypeMismatch);
}

namespace {

// Rank of a numeric kind for the result of arithmetic.
int Rank(Kind k) {
  // Ranks: Empty and Integer 1, Long 2, Single 3, Double and String 4, Currency 5; other kinds are
  // type mismatch.
  switch (k) {
    case Kind::Empty:
    case Kind::Integer:
      return 1;
    case Kind::Long:
      return 2;
    case Kind::Single:
      return 3;
    case Kind::Double:
    case Kind::String:
      return 4;
    case Kind::Currency:
      return 5;
    default:
      Fail(kErrTypeMismatch);
  }
}

// An integer result in the narrowest type of at least `rank` that holds it: an Integer
// result that does not fit becomes a Long, a Long one a Double. Storing it into a variable
// of a narrower type is what reports the overflow.
Value FitInteger(int64_t x, int rank) {
  // 30000 + 30000 at rank 1 gives the Long 60000.
  if (rank == 1 && x >= INT16_MIN && x <= INT16_MAX) return Value::integer(x);
  if (x >= INT32_MIN && x <= INT32_MAX) return Value::longInt(x);
  return Value::dbl(static_cast<double>(x));
}

// Rank 3 stays Single within float range; every other rank gives Double.
Value FitFloat(double x, int rank) {
  if (!std::isfinite(x)) Fail(kErrOverflow);
  if (rank == 3) {
    if (std::fabs(x) > std::numeric_limits<float>::max()) Fail(kErrOverflow);
    return Value::single(x);
  }
  return Value::dbl(x);
}

// Currency combined with Single, Double or String computes as Double; otherwise the higher rank
// wins, so Integer + Double is rank 4.
Value Arithmetic(BinOp op, const Value& a, const Value& b) {
  int ra = Rank(a.kind), rb = Rank(b.kind);
  int rank;
  if (ra == 5 || rb == 5)
    rank = (ra == 3 || ra == 4 || rb == 3 || rb == 4) ? 4 : 5;
  else
    rank = std::max(ra, rb);
  if (rank <= 2 && (op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul)) {
    // Both operands are Empty, Integer or Long here, so with values in the Long range the 64-bit
    // result cannot overflow.
    int64_t x = a.i, y = b.i;  // Empty holds 0
    int64_t r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
    return FitInteger(r, rank);
  }
  // Currency sums stay in scaled integers so no precision is lost.
  if (rank == 5 && (op == BinOp::Add || op == BinOp::Sub)) {
    int64_t x = ToCurrencyScaled(a), y = ToCurrencyScaled(b), r;
    if (op == BinOp::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
      Fail(kErrOverflow);
    return Value::currency(r);
  }
  double x = ToDouble(a), y = ToDouble(b);
  switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: {
      double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
      // Currency products go through double and are rescaled: 1.5@ * 2 gives 30000 scaled.
      if (rank == 5) {
        if (!std::isfinite(r) || std::fabs(r) >= kCurrencyLimit) Fail(kErrOverflow);
        return Value::currency(static_cast<int64_t>(std::nearbyint(r * kCurrencyScale)));
      }
      return FitFloat(r, rank);
    }
    case BinOp::Div:
      if (y == 0) Fail(kErrDivByZero);
      // Division gives Single only when Single is the widest operand; Integer 7 / 2 gives the
      // Double 3.5.
      return FitFloat(x / y, rank == 3 && ra != 4 && rb != 4 ? 3 : 4);
    case BinOp::Pow: {
      double r = std::pow(x, y);
      // A NaN result such as (-8) ^ (1/3) is illegal call 5.
      if (std::isnan(r)) Fail(kErrIllegalCall);
      return FitFloat(r, 4);
    }
    default:
      break;
  }
  return Value();
}

Value IntegerDivision(BinOp op, const Value& a, const Value& b) {
  int rank = (Rank(a.kind) == 1 && Rank(b.kind) == 1) ? 1 : 2;
  int64_t x = ToLong(a), y = ToLong(b);
  if (y == 0) Fail(kErrDivByZero);
  int64_t r = op == BinOp::IntDiv ? x / y : x % y;
  return FitInteger(r, rank);
}

// Operands convert to the Long range; two Integer or Empty operands give an Integer, whose 16-bit
// truncation loses nothing since both were 16-bit.
Value Bitwise(BinOp op, const Value& a, const Value& b) {
  bool bothInteger = (a.kind == Kind::Integer || a.kind == Kind::Empty) &&
                     (b.kind == Kind::Integer || b.kind == Kind::Empty);
  int64_t x = ToLong(a), y = ToLong(b);
  int32_t r;
  switch (op) {
    case BinOp::And:
      r = static_cast<int32_t>(x & y);
      break;
    case BinOp::Or:
      r = static_cast<int32_t>(x | y);
      break;
    default:
      r = static_cast<int32_t>(x ^ y);
      break;
  }
  return bothInteger ? Value::integer(static_cast<int16_t>(r)) : Value::longInt(r);
}

// Two strings compare byte by byte, case-sensitive. Empty equals "" and is below any other string.
// Otherwise comparison is numeric, so "10" > 9 is true and a non-numeric string against a number
// fails with 13.
int Compare(const Value& a, const Value& b) {
  bool sa = a.kind == Kind::String, sb = b.kind == Kind::String;
  if (sa && sb) {
    int c = a.s.compare(b.s);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if ((sa && b.kind == Kind::Empty) || (sb && a.kind == Kind::Empty)) {
    const std::string& s = sa ? a.s : b.s;
    int c = s.empty() ? 0 : 1;
    return sa ? c : -c;
  }
  // The bool from a.i > b.i converts to 1 or 0.
  if (a.kind == Kind::Currency && b.kind == Kind::Currency) return a.i < b.i ? -1 : a.i > b.i;
  double x = ToDouble(a), y = ToDouble(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// True is -1, all bits set, so the bitwise ApplyNot turns True into False.
Value Truth(bool b) {
  return Value::integer(b ? -1 : 0);
}

// Empty and Null pass; Array, Record, Object and Missing are type mismatch.
void CheckOperand(const Value& v) {
  if (v.kind == Kind::Array || v.kind == Kind::Record || v.kind == Kind::Object ||
      v.kind == Kind::Missing)
    Fail(kErrTypeMismatch);
}

}  // namespace

// Operators outside the fast path (Div, IntDiv, Mod, Pow, Concat, And, Or, Xor) fall through to
// the general path.
Value ApplyBinary(BinOp op, const Value& a, const Value& b) {
  // Integers and Longs: the common case of loops and counters, without conversions.
  if ((a.kind == Kind::Integer || a.kind == Kind::Long) &&
      (b.kind == Kind::Integer || b.kind == Kind::Long)) {
    int rank = (a.kind == Kind::Long || b.kind == Kind::Long) ? 2 : 1;
    switch (op) {
      case BinOp::Add:
        return FitInteger(a.i + b.i, rank);
      case BinOp::Sub:
        return FitInteger(a.i - b.i, rank);
      case BinOp::Mul:
        return FitInteger(a.i * b.i, rank);
      case BinOp::Eq:
        return Truth(a.i == b.i);
      case BinOp::Ne:
        return Truth(a.i != b.i);
      case BinOp::Lt:
        return Truth(a.i < b.i);
      case BinOp::Gt:
        return Truth(a.i > b.i);
      case BinOp::Le:
        return Truth(a.i <= b.i);
      case BinOp::Ge:
        return Truth(a.i >= b.i);
      default:
        break;
    }
  }
  // Concatenation treats Null as "" unless both sides are Null; numbers become their text, so 1 &
  // 2 is "12". The length limit is checked before building the result.
  if (op == BinOp::Concat) {
    CheckOperand(a);
    CheckOperand(b);
    if (a.kind == Kind::Null && b.kind == Kind::Null) return Value::null();
    std::string r = (a.kind == Kind::Null ? "" : ToText(a));
    std::string tail = (b.kind == Kind::Null ? "" : ToText(b));
    if (r.size() + tail.size() > StringLimit()) Fail(kErrStringSpace);
    r += tail;
    return Value::str(std::move(r));
  }
  CheckOperand(a);
  CheckOperand(b);
  // Null propagates through every remaining operator, comparisons too: Null = Null yields Null.
  if (a.kind == Kind::Null || b.kind == Kind::Null) return Value::null();
  switch (op) {
    case BinOp::Add:
      // Only two strings concatenate with +; "1" + 2 goes numeric, rank 4, giving the Double 3.
      if (a.kind == Kind::String && b.kind == Kind::String) {
        if (a.s.size() + b.s.size() > StringLimit()) Fail(kErrStringSpace);
        return Value::str(a.s + b.s);
      }
      return Arithmetic(op, a, b);
    case BinOp::Sub:
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Pow:
      return Arithmetic(op, a, b);
    case BinOp::IntDiv:
    case BinOp::Mod:
      return IntegerDivision(op, a, b);
    case BinOp::Eq:
      return Truth(Compare(a, b) == 0);
    case BinOp::Ne:
      return Truth(Compare(a, b) != 0);
    case BinOp::Lt:
      return Truth(Compare(a, b) < 0);
    case BinOp::Gt:
      return Truth(Compare(a, b) > 0);
    case BinOp::Le:
      return Truth(Compare(a, b) <= 0);
    case BinOp::Ge:
      return Truth(Compare(a, b) >= 0);
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
      return Bitwise(op, a, b);
    case BinOp::Concat:
      break;
  }
  return Value();
}

// Negating Integer -32768 gives the Long 32768 through FitInteger; Empty gives Integer 0; text and
// Double give Double.
Value ApplyNegate(const Value& a) {
  CheckOperand(a);
  switch (a.kind) {
    case Kind::Null:
      return a;
    case Kind::Empty:
      return Value::integer(0);
    case Kind::Integer:
      return FitInteger(-a.i, 1);
    case Kind::Long:
      return FitInteger(-a.i, 2);
    case Kind::Currency:
      if (a.i == INT64_MIN) Fail(kErrOverflow);
      return Value::currency(-a.i);
    case Kind::Single:
      return Value::single(-a.d);
    default:
      return Value::dbl(-ToDouble(a));
  }
}

// Bitwise complement: Not 0 on an Integer is -1; Long and other operands give a 32-bit Long, so
// the text "5" gives -6.
Value ApplyNot(const Value& a) {
  CheckOperand(a);
  if (a.kind == Kind::Null) return a;
  int64_t x = ToLong(a);
  if (a.kind == Kind::Integer || a.kind == Kind::Empty) return Value::integer(~x);
  return Value::longInt(static_cast<int32_t>(~x));
}

}  // namespace qx::interp
