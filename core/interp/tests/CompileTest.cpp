// Checking and compiling: errors with their numbers and lines, options, modules, lines.
#include <gtest/gtest.h>

#include "core/interp/tests/TestSupport.h"

namespace qx::interp::test {
namespace {

struct ErrorCase {
  const char* name;
  const char* text;
  int number;
  int line;
};

// Holds no state; each ErrorCase row in kErrors becomes its own run of ReportNumberAndLine through
// the instantiation below.
class CompileErrorsTable : public ::testing::TestWithParam<ErrorCase> {};

// Each body is wrapped between a "Sub Main" line and an "End Sub" line, so the expected line is
// the body line plus one.
struct RefusedCase {
  const char* body;  // statements of Sub Main
  int line;          // line of the error in the whole text
  const char* description;
};

// What the engine does not run is named in the error, on its line.
TEST(CompileRefused, UnsupportedStatementsAndFunctionsAreNamed) {
  const RefusedCase cases[] = {
      {"x = 1\nGoTo Done\nDone:", 3, "GoTo is not supported"},
      {"Done:\nPrint 1", 2, "Line labels are not supported: Done"},
      {"10 Print 1", 2, "Line numbers are not supported"},
      {"GoSub Here", 2, "GoSub is not supported"},
      {"On Error Resume Next", 2, "On Error is not supported"},
      {"On Error GoTo Handler", 2, "On Error is not supported"},
      {"On x GoTo A, B", 2, "On ... GoTo/GoSub is not supported"},
      {"Resume Next", 2, "Resume is not supported"},
      {"Dim a()", 2, "Dynamic arrays (bounds left out) are not supported"},
      {"ReDim a(5)", 2, "ReDim is not supported"},
      {"Erase a", 2, "Erase is not supported"},
      {"With r\n.x = 1\nEnd With", 2, "With is not supported"},
      {"Open \"f.txt\" For Input As 1", 2, "Open is not supported"},
      {"Close", 2, "Close is not supported"},
      {"Line Input 1, s", 2, "Line Input # is not supported"},
      {"For Each v In a\nNext", 2, "For Each is not supported"},
      {"Debug.Assert 1", 2, "Debug.Assert is not supported"},
      {"s = \"abc\"\nMid$(s, 1, 1) = \"x\"", 3, "The Mid$ statement is not supported"},
      {"If \"abc\" Like \"a*\" Then Print 1", 2, "Operator Like is not supported"},
      {"x = 1 Imp 0", 2, "Operator Imp is not supported"},
      {"x = Rnd(1)", 2, "Rnd is not supported by this engine"},
      {"Randomize", 2, "Randomize is not supported by this engine"},
      {"t = Timer", 2, "Timer is not supported by this engine"},
      {"Error 5", 2, "Error is not supported by this engine"},
  };
  // Compiled with default options and no loader; ASSERT_FALSE ends the test at the first body that
  // compiles, so r.error is never read for a successful result, and the streamed body names the
  // failing row.
  for (const RefusedCase& c : cases) {
    CompileResult r =
        Compile(std::string("Sub Main\n") + c.body + "\nEnd Sub\n", "x.qxs", {}, nullptr);
    ASSERT_FALSE(r.ok()) << c.body;
    EXPECT_EQ(c.line, r.error.line) << c.body;
    EXPECT_EQ(c.description, r.error.description) << c.body;
  }
  // A script's own procedure of such a name is called as usual.
  EXPECT_EQ(" 2 ", RunText("Function Rnd(x)\nRnd = x / 2\nEnd Function\nSub Main\nPrint Rnd(4)\n"
                           "End Sub\n"));
}

// Besides number and line, every table error must come from module 1, the main text (no loader is
// given), and carry a description that is non-empty and at most 120 characters.
TEST_P(CompileErrorsTable, ReportNumberAndLine) {
  const ErrorCase& c = GetParam();
  CompileResult r = Compile(c.text, "x.qxs", {}, nullptr);
  ASSERT_FALSE(r.ok()) << c.name;
  EXPECT_EQ(c.number, r.error.number) << c.name << ": " << r.error.description;
  EXPECT_EQ(c.line, r.error.line) << c.name << ": " << r.error.description;
  EXPECT_EQ(1, r.error.moduleId);
  EXPECT_FALSE(r.error.description.empty());
  EXPECT_LE(r.error.description.size(), 120u);
}

const ErrorCase kErrors[] = {
    {"unterminated string", "Sub Main\nPrint \"abc\nEnd Sub\n", kErrSyntax, 2},
    {"missing then", "Sub Main\nIf 1 Print 2\nEnd Sub\n", kErrSyntax, 2},
    {"if without end if", "Sub Main\nIf 1 Then\nPrint 2\nEnd Sub\n", kErrBlock, 2},
    {"next without for", "Sub Main\nPrint 1\nNext\nEnd Sub\n", kErrBlock, 3},
    {"for without next", "Sub Main\nFor i = 1 To 2\nPrint i\nEnd Sub\n", kErrBlock, 2},
    {"loop without do", "Sub Main\n\nLoop\nEnd Sub\n", kErrBlock, 3},
    {"sub without end", "Sub Main\nPrint 1\n", kErrBlock, 1},
    {"end if at module level", "End If\n", kErrBlock, 1},
    {"statement outside procedure", "Print 1\nSub Main\nEnd Sub\n", kErrOutsideProcedure, 1},
    {"unknown sub", "Sub Main\nFoo 1, 2\nEnd Sub\n", kErrNotDefined, 2},
    {"unknown array", "Sub Main\nx = nothere(1)\nEnd Sub\n", kErrNotDefined, 2},
    {"too many arguments", "Sub A(x)\nEnd Sub\nSub Main\nA 1, 2\nEnd Sub\n", kErrArgCount, 4},
    {"missing argument", "Sub A(x, y)\nEnd Sub\nSub Main\nA 1\nEnd Sub\n", kErrArgCount, 4},
    {"duplicate sub", "Sub A\nEnd Sub\nSub A\nEnd Sub\n", kErrDuplicate, 3},
    {"duplicate local", "Sub Main\nDim a\nDim a As Integer\nEnd Sub\n", kErrDuplicate, 3},
    {"unknown type", "Sub Main\nDim a As Thing\nEnd Sub\n", kErrUnknownType, 2},
    {"assign to constant", "Const K = 1\nSub Main\nK = 2\nEnd Sub\n", kErrNotAssignable, 3},
    {"assign to a sub", "Sub S\nEnd Sub\nSub Main\nS = 2\nEnd Sub\n", kErrNotAssignable, 4},
    {"exit for outside for", "Sub Main\nExit For\nEnd Sub\n", kErrInvalidExit, 2},
    {"exit function in sub", "Sub Main\nExit Function\nEnd Sub\n", kErrInvalidExit, 2},
    {"bounds must be constant", "Sub Main\nn = 3\nDim a(n)\nEnd Sub\n", kErrConstantRequired, 3},
    {"member of non-record", "Sub Main\nDim i As Integer\ni.x = 1\nEnd Sub\n",
     kErrCompileTypeMismatch, 3},
    {"unknown member", "Type T\n a As Integer\nEnd Type\nSub Main\nDim t As T\nt.b = 1\nEnd Sub\n",
     kErrNotDefined, 6},
    {"wrong dimension count", "Sub Main\nDim a(2, 2)\na(1) = 1\nEnd Sub\n", kErrArgCount, 3},
    {"dialog not closed", "Sub Main\nBegin Dialog D 1, 2, 3, 4\nOKButton 1, 2, 3, 4\n", kErrBlock,
     2},
    {"include without loader", "'$Include \"x.qxs\"\nSub Main\nEnd Sub\n", kErrIncludeNotFound, 1},
    {"continued statement reports its line", "Sub Main\nx = 1 + _\n  * 2\nEnd Sub\n", kErrSyntax,
     3},
    {"invalid character", "Sub Main\nx = 1 ? 2\nEnd Sub\n", kErrSyntax, 2},
    {"case outside select", "Sub Main\nCase 1\nEnd Sub\n", kErrBlock, 2},
    {"nested sub", "Sub Main\nSub Inner\nEnd Sub\nEnd Sub\n", kErrSyntax, 2},
    {"deep nesting",
     "Sub Main\nx = "
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))"
     "))))))))))))))))))))))))))))))))))))))))))))\nEnd Sub\n",
     kErrTooComplex, 2},
    {"huge array", "Sub Main\nDim a(1 To 30000, 1 To 30000)\nEnd Sub\n", kErrTooLarge, 2},
    {"sub gives no value", "Sub S\nEnd Sub\nSub Main\nx = S\nEnd Sub\n", kErrCompileTypeMismatch,
     4},
    // Regression: a name as a fixed string length inside a Type crashed the compiler.
    {"name as fixed length in a type", "Type T\n s As String * N\nEnd Type\nSub Main\nEnd Sub\n",
     kErrConstantRequired, 2},
    {"byref array type mismatch",
     "Sub F(a() As Integer)\nEnd Sub\nSub Main\nDim b(3) As Long\nF b\nEnd Sub\n",
     kErrCompileTypeMismatch, 5},
};

// Registers every kErrors row as one instance of the CompileErrorsTable tests.
INSTANTIATE_TEST_SUITE_P(Table, CompileErrorsTable, ::testing::ValuesIn(kErrors));

TEST(CompileOptionsTest, RequireDimRefusesUndeclaredVariables) {
  const char* text = "Sub Main\nDim a As Integer\na = 1\nb = 2\nEnd Sub\n";
  EXPECT_TRUE(Compile(text, "t", {}, nullptr).ok());
  CompileOptions opt;
  opt.requireDim = true;
  CompileResult r = Compile(text, "t", opt, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(kErrNotDeclared, r.error.number);
  EXPECT_EQ(4, r.error.line);
  EXPECT_EQ("Variable not declared: b", r.error.description);
}

// A call to Helper before its definition compiles by default but fails on the call's line under
// requireSubDecl; either a Declare Sub line above the call or the definition itself above it
// satisfies the option.
TEST(CompileOptionsTest, RequireSubDeclWantsDefinitionOrDeclareAbove) {
  CompileOptions opt;
  opt.requireSubDecl = true;
  const char* later = "Sub Main\nHelper\nEnd Sub\nSub Helper\nEnd Sub\n";
  EXPECT_TRUE(Compile(later, "t", {}, nullptr).ok());
  CompileResult r = Compile(later, "t", opt, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(kErrSubNotDeclared, r.error.number);
  EXPECT_EQ(2, r.error.line);
  const char* declared = "Declare Sub Helper\nSub Main\nHelper\nEnd Sub\nSub Helper\nEnd Sub\n";
  EXPECT_TRUE(Compile(declared, "t", opt, nullptr).ok());
  const char* above = "Sub Helper\nEnd Sub\nSub Main\nHelper\nEnd Sub\n";
  EXPECT_TRUE(Compile(above, "t", opt, nullptr).ok());
}

TEST(CompileModules, ErrorInIncludedFileNamesThatModule) {
  MapLoader loader;
  loader.files["bad.qxs"] = "Sub Fine\nEnd Sub\nSub Broken\n  If x Then\nEnd Sub\n";
  CompileResult r = Compile("'$Include \"bad.qxs\"\nSub Main\nEnd Sub\n", "main.qxs", {}, &loader);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(2, r.error.moduleId);
  EXPECT_EQ("bad", r.error.moduleName);
  EXPECT_EQ("C:\\scripts\\bad.qxs", r.error.fileName);
  EXPECT_EQ(4, r.error.line);
}

TEST(CompileModules, DeclarationErrorsNameTheirModule) {
  MapLoader loader;
  loader.files["types.qxs"] = "Type T\n a As Integer\nEnd Type\n";
  loader.files["dup.qxs"] = "\nType T\n b As Long\nEnd Type\n";
  CompileResult r = Compile("'$Include \"types.qxs\"\n'$Include \"dup.qxs\"\nSub Main\nEnd Sub\n",
                            "main.qxs", {}, &loader);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(kErrDuplicate, r.error.number);
  EXPECT_EQ(3, r.error.moduleId);
  EXPECT_EQ(2, r.error.line);

  loader.files["dupsub.qxs"] = "\n\nSub Main\nEnd Sub\n";
  r = Compile("'$Include \"dupsub.qxs\"\nSub Main\nEnd Sub\n", "main.qxs", {}, &loader);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(kErrDuplicate, r.error.number);
  EXPECT_EQ(1, r.error.moduleId);  // the main text's Main comes second
  EXPECT_EQ(2, r.error.line);
}

TEST(CompileModules, ModulesHaveIdsNamesAndExecutableLines) {
  MapLoader loader;
  loader.files["lib.qxs"] = "Dim m\n\nSub Work\n  m = 1\nEnd Sub\n";
  const char* text =
      "'$Include \"lib.qxs\"\n"  // 1
      "Sub Main\n"               // 2
      "  Dim a As Integer\n"     // 3
      "  ' comment\n"            // 4
      "  a = 1: a = 2\n"         // 5
      "  If a = 2 Then\n"        // 6
      "    Work\n"               // 7
      "  Else\n"                 // 8
      "  End If\n"               // 9
      "  For i = 1 To 2\n"       // 10
      "  Next\n"                 // 11
      "  x = 1 + _\n"            // 12
      "     2\n"                 // 13
      "End Sub\n";               // 14
  CompileResult r = Compile(text, "D:\\work\\main.qxs", {}, &loader);
  ASSERT_TRUE(r.ok()) << r.error.description;
  const Program& p = *r.program;
  ASSERT_EQ(2u, p.modules.size());
  EXPECT_EQ("main", p.modules[0].name);
  EXPECT_EQ("lib", p.modules[1].name);
  EXPECT_EQ(&p.modules[1], p.findModule("LIB"));
  EXPECT_EQ(&p.modules[0], p.findModule("d:\\work\\main.qxs"));
  EXPECT_EQ(nullptr, p.findModule("other"));
  std::vector<int> executable;
  for (int line = 0; line <= 16; ++line)
    if (p.isExecutableLine(1, line)) executable.push_back(line);
  EXPECT_EQ((std::vector<int>{5, 6, 7, 10, 11, 12, 14}), executable);
  EXPECT_TRUE(p.isExecutableLine(2, 4));
  EXPECT_FALSE(p.isExecutableLine(2, 1));
  EXPECT_FALSE(p.isExecutableLine(3, 1));
}

// Members are packed with no padding, so each offset is the previous offset plus the previous
// member's size: n 0 to 4, s 4 to 12, f 12 to 15, v 15 to 31, in 31 to 41 (Inner is 2 + 8 = 10
// bytes), arr 41 to 45, and c 45 to 53, which is Outer's size.
TEST(CompileLayout, RecordMembersHaveOffsetsAndTypeCodes) {
  CompileResult r = Compile(
      "Type Inner\n a As Integer\n b As Double\nEnd Type\n"
      "Type Outer\n n As Long\n s As String\n f As String * 3\n v As Variant\n in As Inner\n"
      " arr(1 To 4) As Integer\n c As Currency\nEnd Type\nSub Main\nEnd Sub\n",
      "t", {}, nullptr);
  ASSERT_TRUE(r.ok()) << r.error.description;
  // Records are indexed in declaration order, so Inner is records[0] and Outer records[1].
  const RecordType& outer = r.program->records[1];
  std::vector<uint32_t> offsets, codes;
  for (const RecordMember& m : outer.members) {
    offsets.push_back(m.offset);
    codes.push_back(TypeCode(m.shape));
  }
  EXPECT_EQ((std::vector<uint32_t>{0, 4, 12, 15, 31, 41, 45}), offsets);
  EXPECT_EQ((std::vector<uint32_t>{0x81, 4, 0x30006, 7, 0x2000, 0x4080, 0x84}), codes);
  EXPECT_EQ(10u, r.program->records[0].size);
  EXPECT_EQ(53u, outer.size);
}

}  // namespace
}  // namespace qx::interp::test
