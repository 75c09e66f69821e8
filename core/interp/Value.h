// Values of the script language: declared types, run-time values, conversions and operators.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qx::interp {

// The declared type of a variable, parameter, record member or array element.
enum class BaseType : uint8_t {
  Integer,      // 16-bit signed
  Long,         // 32-bit signed
  Single,       // 32-bit float
  Double,       // 64-bit float
  Currency,     // 64-bit integer scaled by 10000
  String,       // variable-length text
  FixedString,  // String * n: always exactly n characters
  Variant,      // any scalar, Empty, Null or Nothing
  Object,       // only Nothing in this engine
  Record,       // a user-defined Type
};

struct TypeRef {
  BaseType base = BaseType::Variant;
  int fixedLength = 0;  // FixedString only: 1..32767
  int recordId = -1;    // Record only: index of the record type in the program
  bool operator==(const TypeRef& o) const {
    return base == o.base && fixedLength == o.fixedLength && recordId == o.recordId;
  }
  bool operator!=(const TypeRef& o) const { return !(*this == o); }
};

// What a value currently holds. Typed storage always holds the kind of its declared type
// (FixedString storage holds a String of the fixed length); Variant storage holds any scalar.
enum class Kind : uint8_t {
  Empty,
  Null,
  Integer,
  Long,
  Single,
  Double,
  Currency,
  String,
  Object,   // Nothing
  Missing,  // an Optional Variant argument that the caller left out
  Record,
  Array,
};

struct ArrayData;
struct RecordData;

class Value {
 public:
  Kind kind = Kind::Empty;
  int64_t i = 0;                       // Integer, Long; Currency as the amount times 10000
  double d = 0;                        // Single (held at float precision), Double
  std::string s;                       // String
  std::unique_ptr<ArrayData> array;    // Array only
  std::unique_ptr<RecordData> record;  // Record only

  Value() = default;
  Value(const Value& o);
  Value(Value&&) noexcept = default;
  Value& operator=(const Value& o);
  Value& operator=(Value&&) noexcept = default;
  ~Value();

  static Value integer(int64_t v);  // Integer kind; caller checks the range
  static Value longInt(int64_t v);
  static Value single(double v);
  static Value dbl(double v);
  static Value currency(int64_t scaled);
  static Value str(std::string v);
  static Value null();
  static Value nothing();
  static Value missing();

  bool isNumeric() const {
    return kind == Kind::Integer || kind == Kind::Long || kind == Kind::Single ||
           kind == Kind::Double || kind == Kind::Currency;
  }
};

// Elements of an array, the first dimension varying fastest.
struct ArrayData {
  TypeRef element;
  std::vector<std::pair<int, int>> bounds;  // lower and upper bound of each dimension
  std::vector<Value> elements;
  // The element at these indexes; nullptr when the count or an index is out of range.
  Value* at(const int* indexes, size_t count);
  Value* at(const std::vector<int>& indexes);
  const Value* at(const std::vector<int>& indexes) const;
};

struct RecordData {
  int recordId = -1;
  std::vector<Value> fields;  // one per member, in declaration order
};

// Inline: values are made and dropped at every step of a run; scalars need no more than
// their fields.
inline Value::Value(const Value& o) : kind(o.kind), i(o.i), d(o.d), s(o.s) {
  if (o.array) array = std::make_unique<ArrayData>(*o.array);
  if (o.record) record = std::make_unique<RecordData>(*o.record);
}

inline Value& Value::operator=(const Value& o) {
  if (this == &o) return *this;
  if (!o.array && !o.record && !array && !record) {
    kind = o.kind;
    i = o.i;
    d = o.d;
    s = o.s;  // keeps this value's room for text
    return *this;
  }
  Value copy(o);
  *this = std::move(copy);
  return *this;
}

inline Value::~Value() = default;

// A run-time error of the script: the number and text that the run reports.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int number, const std::string& text) : std::runtime_error(text), number(number) {}
  int number;
};

// Run-time error numbers.
enum RunErrors : int {
  kErrIllegalCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrDivByZero = 11,
  kErrTypeMismatch = 13,
  kErrStringSpace = 14,
  kErrStackSpace = 28,
  kErrObjectNotSet = 91,
  kErrInvalidNull = 94,
  kErrArgNotOptional = 449,
  kErrStatementLimit = 1019,  // a run given a statement budget used it up
  kErrAssertion = 1020,       // Assert with a false condition
};

// The text of a run-time error number ("" when unknown).
const char* RunErrorText(int number);
[[noreturn]] void Fail(int number);

// Longest string a value may hold: 16 MB, unless the running thread set a lower limit.
constexpr size_t kMaxStringLength = 1u << 24;
size_t StringLimit();
size_t SetStringLimit(size_t limit);  // for the calling thread; returns the previous limit

// Conversions. Each throws ScriptError where the language reports an error.
double ToDouble(const Value& v);           // Empty 0, numeric, numeric text; Null: error 94
int64_t ToLong(const Value& v);            // rounded half to even, range of Long
int64_t ToInteger(const Value& v);         // rounded half to even, range of Integer
int64_t ToCurrencyScaled(const Value& v);  // amount times 10000
std::string ToText(const Value& v);        // Empty "", Null: error 94, numbers as Print shows them
bool ToBool(const Value& v);               // Null is false
bool IsNumericText(const std::string& s, double* out);

// Converts a scalar value for storage of the declared type (records and arrays need the
// caller's checks). Fixed strings are cut or padded with spaces.
Value ConvertForStorage(const Value& v, const TypeRef& t);
// The initial value of storage of a declared type (records are built by the caller).
Value DefaultValue(const TypeRef& t);

// Number text: up to `digits` significant digits, trailing zeros dropped, exponent form
// ("1.5E+20") when the plain form would need more digits than that.
std::string FormatNumber(double x, int digits);
std::string FormatCurrency(int64_t scaled);

enum class BinOp : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  IntDiv,
  Mod,
  Pow,
  Concat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  And,
  Or,
  Xor,
};
Value ApplyBinary(BinOp op, const Value& a, const Value& b);
Value ApplyNegate(const Value& a);
Value ApplyNot(const Value& a);

}  // namespace qx::interp
