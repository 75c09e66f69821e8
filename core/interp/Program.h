// A compiled script: modules, procedures, record types, declarations and the statement
// trees that the interpreter walks. Built by Compile() (Compiler.h) and never changed after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/interp/Value.h"

namespace qx::interp {

// Functions and statements that the language provides.
enum class Builtin : uint8_t {
  Len,
  Left,
  Right,
  Mid,
  UCase,
  LCase,
  Trim,
  LTrim,
  RTrim,
  Str,
  Val,
  Chr,
  Asc,
  InStr,
  Command,
  MsgBox,
  Sleep,
  Abs,
  Int,
  Fix,
  Sgn,
  CInt,
  CLng,
  CSng,
  CDbl,
  CCur,
  CStr,
  IsNull,
  IsEmpty,
  IsMissing,
  Space,
  Assert,
  Sqr,
  Exp,
  Log,
  Sin,
  Cos,
  Tan,
  Atn,
  Round,
  Hex,
  Oct,
  IsNumeric,
  String,
  StrReverse,
  InStrRev,
  Replace,
  StrComp,
  VarType,
  TypeName,
  IsArray,
  IIf,
  Choose,
  Switch,
};

// Where a name lives.
enum class Where : uint8_t {
  None,
  Param,   // argument of the running procedure (index into its parameters)
  Local,   // local variable (index into the procedure's locals)
  Result,  // the return value of the running function
  Module,  // module-level variable (module index, slot index)
  Global,  // Global variable (slot index)
};

struct VarLoc {
  Where where = Where::None;
  int module = 0;  // Module only: index of the module in Program::modules
  int index = 0;
};

// Shape of a variable's storage: a declared type, and for an array its bounds.
struct Shape {
  TypeRef type;
  bool isArray = false;
  std::vector<std::pair<int, int>> bounds;  // lower and upper bound per dimension
};

struct VarDecl {
  std::string name;  // as first written
  Shape shape;
  int line = 0;
};

struct RecordMember {
  std::string name;
  Shape shape;
  uint32_t offset = 0;  // byte offset in the record's binary layout (see MemberSize)
};

struct RecordType {
  std::string name;
  std::vector<RecordMember> members;
  uint32_t size = 0;  // bytes in the binary layout
  int module = 0;
  int line = 0;
};

enum class ExprKind : uint8_t {
  Literal,
  Var,      // a variable, parameter or function result: `loc`
  Element,  // array element: args[0] is the array (Var or Member), args[1..] the indexes
  Member,   // record member: args[0] the record, `index` the member
  Binary,   // args[0] op args[1]
  Negate,
  Not,
  IsNothing,  // args[0] Is Nothing (or Is of two objects)
  Builtin,    // `index` is a Builtin, args the arguments (nullptr for an omitted one)
  Call,       // user function: `index` the procedure, args (nullptr for an omitted one)
  // Only before names are resolved by the compiler:
  Name,   // `name`
  Apply,  // args[0] (a Name or Member) applied to args[1..]: a call or an array element
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  int line = 0;
  Value literal;
  BinOp op = BinOp::Add;
  VarLoc loc;
  int index = -1;
  int depth = 1;     // height of this expression tree; the compiler bounds it
  bool ref = false;  // Var/Element/Member: storage that an argument can be passed ByRef
  std::string name;  // Name and Member: the name as written
  char suffix = 0;   // Name: its type suffix
  std::vector<std::unique_ptr<Expr>> args;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind : uint8_t {
  Assign,  // target = value (also Set)
  Call,    // expr (a Call or Builtin)
  Print,
  If,
  For,
  Do,  // Do/Loop and While/Wend
  Select,
  ExitFor,
  ExitDo,
  ExitProc,
  End,
  ProcEnd,  // the End Sub / End Function line: a place to stop before returning
  Nop,      // a declaration; does nothing when run
};

// Most operands an appending assignment (Stmt::append) joins in one statement.
constexpr int kMaxAppendParts = 8;

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct PrintItem {
  ExprPtr value;       // may be null (a bare separator)
  char separator = 0;  // ';', ',' or 0 after the value
};

struct CaseTest {
  enum Kind : uint8_t { Equal, Range, Compare } kind = Equal;
  BinOp op = BinOp::Eq;  // Compare: Case Is <op> value
  ExprPtr a, b;
};

struct CaseClause {
  std::vector<CaseTest> tests;  // empty for Case Else
  Block body;
  int line = 0;
};

struct Branch {
  ExprPtr cond;
  Block body;
  int line = 0;
  bool stop = false;  // ElseIf lines are places to stop like statements
};

struct Stmt {
  StmtKind kind = StmtKind::Nop;
  int line = 0;       // line of the statement's first token, counted from 1
  bool stop = false;  // the first statement of its line: breakpoints and steps stop here
  ExprPtr target, value, limit, step;  // Assign; For (target counter, value start, limit, step)
  ExprPtr expr;                        // Call; If/Do/Select condition or subject
  std::vector<PrintItem> items;
  std::vector<Branch> branches;  // If, then each ElseIf
  Block body, elseBody;
  std::vector<CaseClause> cases;
  // Do: the condition is tested before the body (Do While/Until, While) or after it (Loop
  // While/Until); `until` negates it; no condition at all loops until Exit Do.
  bool testFirst = true, until = false;
  // Assign: `x = x & a [& b …]` with x a variable, which the run does by appending to x.
  bool append = false;
  // For/Do: the closing Next/Loop/Wend line, where the loop test runs.
  int endLine = 0;
  bool endStop = false;
};

struct Param {
  std::string name;
  Shape shape;  // arrays are passed by reference with their bounds
  bool byRef = true;
  bool optional = false;
  Value defaultValue;  // for an Optional parameter; Missing for a Variant without default
};

struct Procedure {
  std::string name;
  bool isFunction = false;
  TypeRef returnType;
  std::vector<Param> params;
  std::vector<VarDecl> locals;
  Block body;
  int module = 0;
  int line = 0;     // the Sub/Function line
  int endLine = 0;  // the End Sub/End Function line
};

struct Module {
  int id = 0;            // 1 for the main script, then in the order the includes were read
  std::string name;      // file name without directory and extension
  std::string fileName;  // as given to the compiler or returned by the include loader
  std::vector<VarDecl> vars;
  std::vector<int> procedures;     // indexes into Program::procedures
  std::vector<uint8_t> stopLines;  // [line] != 0: an executable line (a breakpoint may go there)
};

struct Program {
  std::vector<Module> modules;  // modules[k].id == k + 1
  std::vector<Procedure> procedures;
  std::vector<RecordType> records;
  std::vector<VarDecl> globals;
  std::vector<int> globalModule;  // module index declaring each global
  int mainProcedure = -1;         // Sub Main, -1 when there is none

  const Module* moduleById(int id) const {
    return id >= 1 && id <= static_cast<int>(modules.size()) ? &modules[id - 1] : nullptr;
  }
  // Module whose name (file name without directory and extension) or full file name equals
  // `name`, ignoring case; nullptr when none does.
  const Module* findModule(const std::string& name) const;
  bool isExecutableLine(int moduleId, int line) const;
};

// Bytes a value of this shape takes in the binary layout of records: Integer 2, Long 4,
// Single 4, Double 8, Currency 8, String 8 (a descriptor: 16-bit length at offset 2, text
// pointer at offset 4), String * n n, Variant 16 (16-bit subtype at offset 0, value at 8),
// Object 4, a record its size, an array 4 (a reference).
uint32_t MemberSize(const Shape& shape, const std::vector<RecordType>& records);

// The type code the debugger entries use: Integer 0x80, Long 0x81, Single 0x82, Double 0x83,
// Currency 0x84, String 4, String * n 6 with n in the high word, Variant 7, record 0x2000
// with the record's index in the high word, Object 0x2008; 0x4000 marks an array, 0x8000 an
// Optional argument.
uint32_t TypeCode(const Shape& shape, bool optional = false);

// Variant subtypes as the debugger entries use them.
enum VariantSubtype : uint16_t {
  kVtEmpty = 0,
  kVtNull = 1,
  kVtInteger = 2,
  kVtLong = 3,
  kVtSingle = 4,
  kVtDouble = 5,
  kVtCurrency = 6,
  kVtString = 8,
  kVtObject = 9,
  kVtMissing = 10,
};
uint16_t VariantSubtypeOf(const Value& v);

}  // namespace qx::interp
