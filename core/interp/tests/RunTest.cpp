// Scripts and what they print.
#include <gtest/gtest.h>

#include "core/interp/tests/TestSupport.h"

namespace qx::interp::test {
namespace {

// One table row: a label shown only in failure messages, the statements that InMain wraps into a
// Sub Main, and the exact text RunText must return for them.
struct RunCase {
  const char* name;
  const char* body;  // statements of Sub Main, lines separated by \n
  const char* output;
};

std::string InMain(const char* body) {
  return std::string("Sub Main\n") + body + "\nEnd Sub\n";
}

// Parameterized over RunCase so that each table row runs as its own test instance.
class MainBodies : public ::testing::TestWithParam<RunCase> {};

// Each row is compiled with default options and run on a fresh RecordingHost created inside
// RunText.
TEST_P(MainBodies, PrintExpectedOutput) {
  const RunCase& c = GetParam();
  // Expected text comes first. On a mismatch, the row's name and body are streamed into the
  // failure message, since the generated test names carry only the row's index.
  EXPECT_EQ(c.output, RunText(InMain(c.body))) << c.name << ":\n" << c.body;
}

// Outputs follow RunText's format: printed lines joined by \n, then either an "error N at L: text"
// line for a failed run or "<end>" when the script ran End. Numbers print with a leading blank
// unless negative and a trailing blank, so " 7 " is the number 7, while strings print bare. A
// comma pads with blanks before the next item, as the wide gaps in the precedence and separators
// rows show.
const RunCase kBodies[] = {
    // Arithmetic, precedence and number text.
    {"precedence", "Print 1 + 2 * 3, -2 ^ 2; \" \"; 2 ^ -1", " 7            -4   0.5 "},
    {"integer ops", "Print 7 \\ 2; 7 Mod 3; -7 \\ 2; -7 Mod 3", " 3  1 -3 -1 "},
    {"division gives double", "Print 7 / 2, 1 / 3", " 3.5           0.333333333333333 "},
    {"integer overflow", "Dim i As Integer\ni = 32767\ni = i + 1", "error 6 at 4: Overflow"},
    {"long arithmetic", "Dim l As Long\nl = 32767\nl = l + 1\nPrint l", " 32768 "},
    {"integer results widen", "Print 30000 + 30000; \" \"; 40000 * 60000", " 60000   2400000000 "},
    {"variant counter passes 32767", "For i = 32766 To 32768: Print i; \" \";: Next",
     " 32766   32767   32768  "},
    {"division by zero", "Print 1 / 0", "error 11 at 2: Division by zero"},
    {"mod by zero", "Print 1 Mod 0", "error 11 at 2: Division by zero"},
    {"rounding to integer", "Dim i As Integer\ni = 2.5\nPrint i\ni = 3.5\nPrint i", " 2 \n 4 "},
    {"single precision", "Dim s As Single\ns = 0.1\nPrint s; \" \"; 1E+20", " 0.1   1E+20 "},
    {"currency", "Dim c As Currency\nc = 10.125\nc = c * 3\nPrint c; \" \"; c + 0.00001",
     " 30.375   30.37501 "},
    {"comparisons", "Print 1 < 2; 2 < 1; \"a\" < \"b\"; \"10\" = 10", "-1  0 -1 -1 "},
    {"logic", "Print 12 And 10; 12 Or 3; 5 Xor 1; Not 0; Not -1", " 8  15  4 -1  0 "},
    {"concatenation", "Print \"a\" & 1 & 2.5; \"x\" + \"y\"", "a12.5xy"},
    {"string plus number", "Print \"3\" + 4", " 7 "},
    {"type mismatch", "Print \"abc\" + 4", "error 13 at 2: Type mismatch"},
    // Strings.
    {"string functions",
     "s = \"  Hello World  \"\nPrint \"[\" & Trim$(s) & \"]\"; Len(s); UCase$(Left$(Trim(s), 5))\n"
     "Print Right$(\"abcdef\", 2); Mid$(\"abcdef\", 2, 3); Mid(\"abcdef\", 5); LCase(\"ABC\")",
     "[Hello World] 15 HELLO\nefbcdefabc"},
    {"instr", "Print InStr(\"hello\", \"l\"); InStr(4, \"hello\", \"l\"); InStr(\"hello\", \"z\")",
     " 3  4  0 "},
    {"chr asc str val",
     "Print Chr$(65); Asc(\"a\"); Str$(5); Str$(-5); Val(\" 12.5xyz\"); Val(\"&H10\"); Val(\"x\")",
     "A 97  5-5 12.5  16  0 "},
    {"bad argument", "Print Left$(\"abc\", -1)", "error 5 at 2: Illegal function call"},
    {"chr out of range", "Print Chr$(256)", "error 5 at 2: Illegal function call"},
    {"fixed string pads and cuts",
     "Dim f As String * 5\nf = \"ab\"\nPrint \"[\" & f & \"]\"\nf = \"abcdefg\"\nPrint f",
     "[ab   ]\nabcde"},
    {"quotes in strings", "Print \"say \"\"hi\"\"\"", "say \"hi\""},
    // Variants.
    {"variant kinds",
     "Dim v\nPrint IsEmpty(v); \"[\" & v & \"]\"\nv = Null\nPrint IsNull(v); v\nv = 5\nv = v & "
     "\"x\"\nPrint v",
     "-1 []\n-1 Null\n5x"},
    {"null propagates", "Dim v As Variant\nv = Null\nPrint IsNull(v + 1); Len(\"\")", "-1  0 "},
    {"null in condition is false", "If Null Then Print \"yes\" Else Print \"no\"", "no"},
    {"object nothing", "Dim o As Object\nSet o = Nothing\nIf o Is Nothing Then Print \"none\"",
     "none"},
    // Control flow.
    {"if elseif else",
     "For i = 1 To 4\nIf i = 1 Then\nPrint \"one\"\nElseIf i = 2 Then\nPrint \"two\"\nElseIf i = 3 "
     "Then\nPrint \"three\"\nElse\nPrint \"many\"\nEnd If\nNext i",
     "one\ntwo\nthree\nmany"},
    {"single-line if", "x = 3\nIf x > 2 Then Print \"big\": Print \"!\" Else Print \"small\"",
     "big\n!"},
    {"single-line else", "x = 1\nIf x > 2 Then Print \"big\" Else Print \"small\": Print \"?\"",
     "small\n?"},
    {"for step", "For i = 10 To 1 Step -3: Print i;: Next: Print", " 10  7  4  1 "},
    {"for not entered", "For i = 5 To 1\nPrint \"never\"\nNext\nPrint i", " 5 "},
    {"for counter after loop", "For i = 1 To 3\nNext\nPrint i", " 4 "},
    {"for fractional step", "For x = 0 To 1 Step 0.25: Print x; \" \";: Next",
     " 0   0.25   0.5   0.75   1  "},
    {"nested for with exit",
     "For i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\nPrint i; j\nNext j\nNext i",
     " 1  1 \n 2  1 \n 3  1 "},
    {"do while", "n = 0\nDo While n < 3\nn = n + 1\nLoop\nPrint n", " 3 "},
    {"do until at end", "n = 10\nDo\nn = n + 1\nLoop Until n > 5\nPrint n", " 11 "},
    {"do with exit", "Do\nn = n + 1\nIf n = 7 Then Exit Do\nLoop\nPrint n", " 7 "},
    {"exit do from inner for",
     "Do\nFor i = 1 To 10\nIf i = 3 Then Exit Do\nNext\nPrint \"not here\"\nLoop\nPrint i", " 3 "},
    {"while wend", "While k < 4\nk = k + 2\nWend\nPrint k", " 4 "},
    {"do until at top runs zero times", "n = 5\nDo Until n > 3\nn = 0\nLoop\nPrint n", " 5 "},
    {"loop while at bottom runs once", "Do\nn = n + 1\nLoop While n > 5\nPrint n", " 1 "},
    {"select without a match", "Select Case 9\nCase 1: Print 1\nEnd Select\nPrint \"after\"",
     "after"},
    {"let and call forms", "Let a = 2\nCall MsgBox(\"m\")\nPrint a", " 2 "},
    {"select case",
     "For i = 0 To 6\nSelect Case i\nCase 0\nPrint \"zero\";\nCase 1, 2\nPrint \"small\";\nCase 3 "
     "To 4\nPrint \"mid\";\nCase Is >= 6\nPrint \"big\";\nCase Else\nPrint \"other\";\nEnd "
     "Select\nNext\nPrint",
     "zerosmallsmallmidmidotherbig"},
    {"select on strings",
     "s = \"b\"\nSelect Case s\nCase \"a\": Print 1\nCase \"b\", \"c\": Print 2\nEnd Select",
     " 2 "},
    {"end stops the run", "Print 1\nEnd\nPrint 2", " 1 \n<end>"},
    {"print separators", "Print \"a\", \"b\";\nPrint \"c\"\nPrint\nPrint 1;",
     "a             bc\n\n 1 "},
    {"line continuation", "x = 1 + _\n  2 + _\n  3\nPrint x", " 6 "},
    {"comments", "' nothing\nRem nothing either\nPrint 1 ' trailing\nPrint 2: Rem also",
     " 1 \n 2 "},
    {"dialog block skipped",
     "Begin Dialog UserDialog 200, 100, \"Title\"\n  OKButton 10, 10, 40, 14\nEnd Dialog\nPrint "
     "\"after\"",
     "after"},
    {"hex literals", "Print &HFF; &H8000; &HFFFF&; &O17", " 255 -32768  65535  15 "},
    {"case-insensitive names", "DIM Abc AS INTEGER\nabc = 4\nPRINT aBC * 2", " 8 "},
    {"type suffixes", "a$ = \"t\"\nb% = 3.7\nc& = 100000\nPrint a$; b%; c&", "t 4  100000 "},
    {"subscript out of range", "Dim a(1 To 3) As Integer\na(4) = 1",
     "error 9 at 3: Subscript out of range"},
    {"invalid use of null", "Dim i As Integer\ni = Null", "error 94 at 3: Invalid use of Null"},
    {"msgbox function", "r = MsgBox(\"Go?\", 4, \"Ask\")\nPrint r", " 1 "},
    {"sleep zero", "Sleep 0\nPrint \"ok\"", "ok"},
    {"sleep negative", "Sleep -1", "error 5 at 2: Illegal function call"},
    {"conversions",
     "Print CInt(2.5); CInt(3.5); CLng(\"12\"); CStr(1.5); Int(-2.5); Fix(-2.5); Abs(-3); Sgn(-2)",
     " 2  4  12 1.5-3 -2  3 -1 "},
    // Text functions.
    {"string and strreverse",
     "Print String$(3, \"xy\"); String(2, 65); \"[\" & String$(0, \"a\") & \"]\"; "
     "StrReverse(\"abc\")",
     "xxxAA[]cba"},
    {"instr with compare",
     "Print InStr(1, \"Hello\", \"L\"); InStr(1, \"Hello\", \"L\", 1); InStr(4, \"hello\", \"L\", "
     "vbTextCompare); InStr(1, \"abc\", \"\")",
     " 0  3  4  1 "},
    {"instrrev",
     "Print InStrRev(\"a/b/c\", \"/\"); InStrRev(\"a/b/c\", \"/\", 3); InStrRev(\"abc\", \"x\"); "
     "InStrRev(\"ABab\", \"A\", -1, 1); InStrRev(\"abc\", \"bc\", 2)",
     " 4  2  0  3  0 "},
    {"replace",
     "Print Replace(\"a-b-c\", \"-\", \"+\"); \" \"; Replace(\"a-b-c\", \"-\", \"\", 1, 1); \" \"; "
     "Replace(\"a-b-c\", \"-\", \"=\", 3); \" \"; Replace(\"AxaX\", \"x\", \"y\", 1, -1, 1); \" "
     "\"; "
     "Replace(\"abc\", \"\", \"z\")",
     "a+b+c ab-c b=c Ayay abc"},
    {"strcomp",
     "Print StrComp(\"a\", \"b\"); StrComp(\"b\", \"a\"); StrComp(\"A\", \"a\"); StrComp(\"A\", "
     "\"a\", "
     "1); IsNull(StrComp(Null, \"a\"))",
     "-1  1 -1  0 -1 "},
    {"bad compare mode", "Print StrComp(\"a\", \"b\", 2)", "error 5 at 2: Illegal function call"},
    // Types of values, and choosing values.
    {"vartype typename isarray",
     "Dim i As Integer, l As Long, s As String, d As Double, v, a(2) As Long, c As Currency\n"
     "v = Null\n"
     "Print VarType(i); VarType(l); VarType(s); VarType(d); VarType(v); VarType(Empty); "
     "VarType(a); VarType(c)\n"
     "Print TypeName(i); \" \"; TypeName(s); \" \"; TypeName(v); \" \"; TypeName(a); \" \"; "
     "TypeName(1.5)\n"
     "Print IsArray(a); IsArray(i); IsArray(a(1))",
     " 2  3  8  5  1  0  8195  6 \nInteger String Null Long() Double\n-1  0  0 "},
    {"iif choose switch",
     "x = 5\nPrint IIf(x > 3, \"big\", \"small\"); Choose(2, \"a\", \"b\", \"c\"); "
     "IsNull(Choose(4, \"a\")); Switch(x < 0, \"neg\", x = 5, \"five\", True, \"other\")",
     "bigb-1 five"},
    {"switch needs pairs", "Print Switch(True, 1, False)", "error 5 at 2: Illegal function call"},
    // Numeric functions.
    {"roots, powers, logarithms",
     "Print Sqr(16); Exp(0); Log(1); Round(Exp(1), 4); Round(Log(100) / Log(10), 6)",
     " 4  1  0  2.7183  2 "},
    {"trigonometry", "Print Round(Sin(0), 6); Cos(0); Round(Atn(1) * 4, 5); Round(Tan(0.5), 4)",
     " 0  1  3.14159  0.5463 "},
    {"round halves to even", "Print Round(2.5); Round(3.5); Round(-2.5); Round(1.25, 1); Round(7)",
     " 2  4 -2  1.2  7 "},
    {"hex and oct",
     "Dim i As Integer, l As Long\ni = -1\nl = -1\nPrint Hex$(255); \" \"; Hex(i); \" \"; Hex(l); "
     "\" \"; Oct$(8); \" \"; Hex(65536)",
     "FF FFFF FFFFFFFF 10 10000"},
    {"isnumeric",
     "Dim v\nPrint IsNumeric(\"12.5\"); IsNumeric(\"12a\"); IsNumeric(3); IsNumeric(v); "
     "IsNumeric(Null)",
     "-1  0 -1 -1  0 "},
    {"square root of a negative number", "Print Sqr(-1)", "error 5 at 2: Illegal function call"},
    {"logarithm of zero", "Print Log(0)", "error 5 at 2: Illegal function call"},
    {"exponent overflow", "Print Exp(1000)", "error 6 at 2: Overflow"},
    // Print: a number gets a blank before it unless negative, and a blank after it.
    {"print number spacing",
     "Print 1; 2; -3\nPrint \"n=\"; 5; \"!\"; 0.5; -0.25\nDim c As Currency\nc = 2.5\nPrint c;\n"
     "Print \"|\"",
     " 1  2 -3 \nn= 5 ! 0.5 -0.25 \n 2.5 |"},
    {"predefined constants",
     "Print Len(vbCrLf); Asc(vbTab); Asc(vbLf); Asc(vbCr); Len(vbNewLine); Len(vbNullString)\n"
     "Print vbYesNo + vbQuestion; vbYes; vbNo; vbCancel; vbTextCompare\n"
     "r = MsgBox(\"?\", vbYesNo)\nPrint \"a\" & vbTab & \"b\"",
     " 2  9  10  13  2  0 \n 36  6  7  2  1 \na\tb"},
    {"own declaration comes first", "Dim vbTab\nvbTab = 3\nPrint vbTab", " 3 "},
    {"debug print is print", "Debug.Print \"a\"; 1;\ndebug.print 2", "a 1  2 "},
    {"text of numbers is not spaced", "Print \"[\" & 1 & \"]\"; CStr(-2); Str$(3)", "[1]-2 3"},
    // Appending to a text variable keeps what a join gives.
    {"appending",
     "s = \"a\"\ns = s & 1 & Null & \"b\"\nPrint s\ns = s & s\nPrint s\nv = 5\nv = v & \"x\"\n"
     "Print v\nDim f As String * 3\nf = \"ab\"\nf = f & \"cd\"\nPrint \"[\" & f & \"]\"\n"
     "Dim t As String\nFor i = 1 To 3: t = t & i & \",\": Next\nPrint t",
     "a1b\na1ba1b\n5x\n[ab ]\n1,2,3,"},
    {"appending a record is a mismatch",
     "Dim s As String\ns = \"x\"\nDim a(2)\ns = s & a(0) & Nothing",
     "error 13 at 5: Type mismatch"},
};

// Runs PrintExpectedOutput once for each kBodies row.
INSTANTIATE_TEST_SUITE_P(Table, MainBodies, ::testing::ValuesIn(kBodies));

// Like RunCase, but text is a whole script that declares its own Sub Main and other procedures, so
// reported line numbers count from the script's first line with no offset.
struct ScriptCase {
  const char* name;
  const char* text;
  const char* output;
};

class Scripts : public ::testing::TestWithParam<ScriptCase> {};

// The script is compiled unchanged. A compile failure appears in the output as "compile error N at
// L: text", which the Option Explicit row relies on.
TEST_P(Scripts, PrintExpectedOutput) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(c.output, RunText(c.text)) << c.name << ":\n" << c.text;
}

const ScriptCase kScripts[] = {
    {"function result by name",
     "Function Square(x As Integer) As Long\n  Square = x * x\nEnd Function\n"
     "Sub Main\n  Print Square(12)\nEnd Sub\n",
     " 144 "},
    {"recursion",
     "Function Fact(n As Long) As Double\nIf n <= 1 Then\nFact = 1\nElse\nFact = n * Fact(n - "
     "1)\nEnd "
     "If\nEnd Function\nSub Main\nPrint Fact(10)\nEnd Sub\n",
     " 3628800 "},
    {"byref and byval",
     "Sub Change(ByVal a As Integer, b As Integer)\na = a + 1\nb = b + 1\nEnd Sub\n"
     "Sub Main\nDim x As Integer, y As Integer\nx = 1: y = 1\nChange x, y\nPrint x; y\nEnd Sub\n",
     " 1  2 "},
    {"byref of mismatched type passes a copy",
     "Sub Bump(n As Long)\nn = n + 1\nEnd Sub\nSub Main\nDim i As Integer\ni = 5\nBump i\nPrint "
     "i\nEnd Sub\n",
     " 5 "},
    {"byref array element and member",
     "Type P\n  x As Integer\nEnd Type\nSub Bump(n As Integer)\nn = n + 10\nEnd Sub\n"
     "Sub Main\nDim a(2) As Integer\nDim p As P\nBump a(1)\nBump p.x\nCall Bump(a(2))\nPrint a(0); "
     "a(1); a(2); p.x\nEnd Sub\n",
     " 0  10  10  10 "},
    {"optional arguments",
     "Sub Show(a, Optional b, Optional c As Integer = 7)\nIf IsMissing(b) Then Print a; \"-\"; c "
     "Else Print a; b; c\nEnd Sub\n"
     "Sub Main\nShow 1\nShow 1, 2\nShow 1, , 3\nCall Show(4, 5, 6)\nEnd Sub\n",
     " 1 - 7 \n 1  2  7 \n 1 - 3 \n 4  5  6 "},
    {"exit function from inside a loop",
     "Function FirstOver(limit)\nFor i = 1 To 100\nDo\nIf i * i > limit Then\nFirstOver = i\nExit "
     "Function\n"
     "End If\nExit Do\nLoop\nNext\nEnd Function\nSub Main\nPrint FirstOver(50)\nEnd Sub\n",
     " 8 "},
    {"exit sub and function",
     "Function F(n)\nF = 1\nIf n > 0 Then Exit Function\nF = 2\nEnd Function\n"
     "Sub S\nPrint \"in\"\nExit Sub\nPrint \"never\"\nEnd Sub\nSub Main\nPrint F(1); F(0)\nS\nEnd "
     "Sub\n",
     " 1  2 \nin"},
    {"module and global variables",
     "Dim counter As Integer\nGlobal total As Long\nConst STEP_SIZE = 5\n"
     "Sub Add\ncounter = counter + 1\ntotal = total + STEP_SIZE\nEnd Sub\n"
     "Sub Main\nAdd\nAdd\nPrint counter; total\nEnd Sub\n",
     " 2  10 "},
    {"locals are fresh per call",
     "Sub P\nDim n As Integer\nn = n + 1\nPrint n;\nEnd Sub\nSub Main\nP\nP\nPrint\nEnd Sub\n",
     " 1  1 "},
    {"public and private declarations",
     "Public shown As Integer\nPrivate hidden As Integer\nPublic Const K = 3\nPrivate Const J = 4\n"
     "Private Sub Main\nshown = K: hidden = J\nPrint shown; hidden\nEnd Sub\n",
     " 3  4 "},
    {"constants",
     "Const A = 2, B = A * 3\nGlobal Const NAME$ = \"qx\"\nSub Main\nConst C = B + 1\nPrint A; B; "
     "C; NAME$\nEnd Sub\n",
     " 2  6  7 qx"},
    {"records",
     "Type Point\n  x As Integer\n  y As Integer\n  label As String * 4\nEnd Type\n"
     "Type Shape\n  origin As Point\n  name As String\nEnd Type\n"
     "Sub Main\nDim s As Shape, t As Shape\ns.origin.x = 3\ns.origin.label = \"abcdef\"\ns.name = "
     "\"box\"\n"
     "t = s\ns.origin.x = 9\nPrint t.origin.x; s.origin.x; t.origin.label; t.name\nEnd Sub\n",
     " 3  9 abcdbox"},
    {"record parameter",
     "Type R\n n As Long\nEnd Type\nSub Inc(r As R)\nr.n = r.n + 1\nEnd Sub\n"
     "Sub Main\nDim a As R\nInc a\nInc a\nPrint a.n\nEnd Sub\n",
     " 2 "},
    {"arrays with bounds",
     "Sub Main\nDim m(1 To 2, 1 To 3) As Integer\nFor i = 1 To 2\nFor j = 1 To 3\nm(i, j) = i * 10 "
     "+ j\nNext\nNext\n"
     "Print m(1, 1); m(2, 3); m(1, 3)\nEnd Sub\n",
     " 11  23  13 "},
    {"array of records and array parameter",
     "Type Item\n v As Integer\nEnd Type\nSub Fill(a() As Integer)\nFor k = 0 To 2\na(k) = k * "
     "k\nNext\nEnd Sub\n"
     "Sub Main\nDim nums(2) As Integer\nDim items(1 To 2) As Item\nFill nums\nitems(2).v = "
     "nums(2)\n"
     "Print nums(1); items(2).v; items(1).v\nEnd Sub\n",
     " 1  4  0 "},
    {"record holding an array",
     "Type Row\n cells(1 To 3) As String\nEnd Type\nSub Main\nDim r As Row\nr.cells(2) = "
     "\"mid\"\nPrint r.cells(2); Len(r.cells(1))\nEnd Sub\n",
     "mid 0 "},
    {"declared but later procedure",
     "Sub Main\nPrint Twice(4)\nEnd Sub\nFunction Twice(n)\nTwice = n * 2\nEnd Function\n", " 8 "},
    {"call a function as a statement",
     "Function Noisy()\nPrint \"called\"\nNoisy = 1\nEnd Function\nSub Main\nNoisy\nCall "
     "Noisy()\nEnd Sub\n",
     "called\ncalled"},
    {"recursion limit", "Sub Deep(n)\nDeep n + 1\nEnd Sub\nSub Main\nDeep 1\nEnd Sub\n",
     "error 28 at 2: Out of stack space"},
    {"no main", "Sub Other\nEnd Sub\n", "error 1010 at 0: Sub Main not defined"},
    {"option explicit requires dim", "Option Explicit\nSub Main\nx = 1\nEnd Sub\n",
     "compile error 1002 at 3: Variable not declared: x"},
    {"crlf and cr line ends", "Sub Main\r\nPrint 1\rPrint 2\r\nEnd Sub", " 1 \n 2 "},
};

// Runs PrintExpectedOutput once for each kScripts row.
INSTANTIATE_TEST_SUITE_P(Table, Scripts, ::testing::ValuesIn(kScripts));

// Passes its own host through RunText so the calls it records can be checked after the run, and
// passes "-x file" as the command text that Command$ returns.
TEST(RunHost, MessageBoxSleepAndCommandReachTheHost) {
  RecordingHost host;
  // MsgBox's return value comes from this field, so r becomes 6 and prints as " 6 " before the
  // unspaced command text.
  host.answer = 6;
  std::string out = RunText(
      InMain(
          "r = MsgBox(\"Save?\", 36, \"Editor\")\nMsgBox \"Done\"\nSleep 120\nPrint r; Command$"),
      {}, &host, nullptr, "-x file");
  EXPECT_EQ(" 6 -x file", out);
  // Each box is recorded as prompt|buttons|title. The statement form given only a prompt reaches
  // the host with buttons 0 and an empty title, as the second entry shows.
  ASSERT_EQ(2u, host.boxes.size());
  EXPECT_EQ("Save?|36|Editor", host.boxes[0]);
  EXPECT_EQ("Done|0|", host.boxes[1]);
  // The host adds each Sleep to a running total, so the single Sleep 120 leaves exactly 120.
  EXPECT_EQ(120, host.slept);
}

// Deep but finite recursion must complete. Depth(n) recurses n times, so Depth(12000) nests 12000
// calls. Ack(2, n) equals 2n + 3, so Ack(2, 500) is 1003, and Ack(3, 5) equals 2^8 - 3 = 253.
TEST(RunDepth, RecursionTenThousandCallsDeep) {
  std::string text =
      "Function Depth(n As Long) As Long\n"
      "  If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1\n"
      "End Function\n"
      "Function Ack(m As Long, n As Long) As Long\n"
      "  If m = 0 Then\n    Ack = n + 1\n  ElseIf n = 0 Then\n    Ack = Ack(m - 1, 1)\n"
      "  Else\n    Ack = Ack(m - 1, Ack(m, n - 1))\n  End If\n"
      "End Function\n"
      "Sub Main\n  Print Depth(10000); Depth(12000)\n  Print Ack(2, 500); Ack(3, 5)\nEnd Sub\n";
  EXPECT_EQ(" 10000  12000 \n 1003  253 ", RunText(text));
}

TEST(RunDepth, EndlessRecursionIsOutOfStackSpace) {
  EXPECT_EQ("error 28 at 2: Out of stack space",
            RunText("Sub Down(n As Long)\nDown n + 1\nEnd Sub\nSub Main\nDown 1\nEnd Sub\n"));
}

// The included text uses CR LF line ends. Main assigns the Global declared there and calls the
// included function, so Twice(21) = 42 is stored in shared and printed.
TEST(RunHost, IncludedModuleSharesGlobalsAndProcedures) {
  MapLoader loader;
  loader.files["util.qxs"] =
      "Global shared As Integer\r\nDim hidden As Integer\r\n"
      "Function Twice(n As Integer) As Integer\r\n  hidden = hidden + 1\r\n  Twice = n * 2\r\n"
      "End Function\r\n";
  std::string text =
      "'$Include \"util.qxs\"\r\nSub Main\r\n  shared = Twice(21)\r\n  Print shared\r\nEnd Sub\r\n";
  // No host is passed, so RunText uses its own. The loader goes in as the fourth argument.
  EXPECT_EQ(" 42 ", RunText(text, {}, nullptr, &loader));
}

// a.qxs and b.qxs include each other, so compiling must terminate despite the cycle. A() = B() + 1
// = 11 shows that both functions were defined.
TEST(RunHost, IncludeOfIncludeLoadsEachFileOnce) {
  MapLoader loader;
  loader.files["a.qxs"] = "'$Include \"b.qxs\"\nFunction A()\nA = B() + 1\nEnd Function\n";
  loader.files["b.qxs"] = "'$Include \"a.qxs\"\nFunction B()\nB = 10\nEnd Function\n";
  EXPECT_EQ(" 11 ",
            RunText("'$Include \"a.qxs\"\nSub Main\nPrint A()\nEnd Sub\n", {}, nullptr, &loader));
}

// Compiles and runs directly, instead of through RunText, so that the error's number, line and
// description can be checked separately.
TEST(RunHost, HostFailureEndsTheRunWithAnError) {
  struct ThrowingHost : RecordingHost {
    // Every call to Sleep throws, standing for a host that cannot complete a request.
    void Sleep(int) override { throw std::runtime_error("host gave up"); }
  } host;
  // Compile takes the text, a module name, the options and an optional loader; nullptr means no
  // includes are resolved.
  CompileResult c = Compile(InMain("Print 1\nSleep 5\nPrint 2"), "t", {}, nullptr);
  ASSERT_TRUE(c.ok());
  Interpreter in(c.program, &host);
  RunResult r = in.Run({});
  ASSERT_EQ(RunResult::Failed, r.status);
  EXPECT_EQ(kErrIllegalCall, r.error.number);
  EXPECT_EQ(3, r.error.line);
  EXPECT_EQ("host gave up", r.error.description);
  // Output stops after the first Print, because Print 2 comes after the failing Sleep and never
  // runs.
  EXPECT_EQ(" 1 ", host.Output());
}

TEST(RunHost, PrintWithoutLineEndIsFlushedAtTheEnd) {
  RecordingHost host;
  // The trailing semicolon leaves the line open. The end of the run must still hand it to the host
  // as exactly one line.
  RunText(InMain("Print \"partial\";"), {}, &host);
  ASSERT_EQ(1u, host.lines.size());
  EXPECT_EQ("partial", host.lines[0]);
}

TEST(RunHost, RuntimeErrorInIncludedModuleNamesIt) {
  MapLoader loader;
  loader.files["lib.qxs"] = "Sub Boom()\n  x = 1\n  x = x / 0\nEnd Sub\n";
  // The main module is named main.qxs, while the error is raised inside the included lib.qxs.
  CompileResult c =
      Compile("'$Include \"lib.qxs\"\nSub Main\nBoom\nEnd Sub\n", "main.qxs", {}, &loader);
  ASSERT_TRUE(c.ok()) << c.error.description;
  RecordingHost host;
  Interpreter in(c.program, &host);
  RunResult r = in.Run({});
  ASSERT_EQ(RunResult::Failed, r.status);
  EXPECT_EQ(kErrDivByZero, r.error.number);
  EXPECT_EQ(2, r.error.moduleId);
  EXPECT_EQ(3, r.error.line);
  EXPECT_EQ("lib", r.error.moduleName);
}

// Each body would otherwise run for a very long time: an empty endless loop, a sleep of two
// billion milliseconds, and a loop that calls Big, which allocates a 200 by 1000 array on every
// pass. A budget of 1000 statements must end all three with kErrStatementLimit.
TEST(RunHost, StatementBudgetEndsLoopsAndLongSleeps) {
  for (const char* body : {"Do\nLoop", "Sleep 2000000000", "Do\nBig\nLoop"}) {
    // Big is appended after Main's End Sub so that the third body can call it. The other two
    // bodies never use it.
    CompileResult c =
        Compile(InMain(body) + "Sub Big\nDim a(1 To 200, 1 To 1000) As Integer\nEnd Sub\n", "t", {},
                nullptr);
    ASSERT_TRUE(c.ok());
    RecordingHost host;
    Interpreter in(c.program, &host);
    RunOptions opt;
    // This is far fewer statements than any of the three bodies would execute.
    opt.maxStatements = 1000;
    RunResult r = in.Run(opt);
    ASSERT_EQ(RunResult::Failed, r.status) << body;
    EXPECT_EQ(kErrStatementLimit, r.error.number) << body;
    // Total sleep may not exceed 50 ms for each budgeted statement, 1000 * 50 = 50000 ms. The
    // two-billion-millisecond Sleep therefore cannot reach the host as one full request.
    EXPECT_LT(host.slept, 1000 * 50 + 1) << body;
  }
}

TEST(RunHost, StringsBeyondTheLimitAreAnError) {
  CompileResult c = Compile(InMain("s = \"ab\"\nDo\n  s = s & s\nLoop"), "t", {}, nullptr);
  ASSERT_TRUE(c.ok());
  RecordingHost host;
  Interpreter in(c.program, &host);
  RunOptions opt;
  // Lowered so that the doubling reaches the limit within a few passes.
  opt.maxStringLength = 1000;
  RunResult r = in.Run(opt);
  ASSERT_EQ(RunResult::Failed, r.status);
  EXPECT_EQ(kErrStringSpace, r.error.number);
  EXPECT_EQ(4, r.error.line);
  EXPECT_EQ(kMaxStringLength, StringLimit());  // the thread's limit is restored
}

TEST(RunHost, StorageBeyondTheBudgetIsAnErrorNotACrash) {
  // Every call allocates a large local array; the run's storage budget ends the recursion.
  std::string text =
      "Sub Grow(n)\nDim big(1 To 1000, 1 To 200) As Double\nGrow n + 1\nEnd Sub\n"
      "Sub Main\nGrow 1\nEnd Sub\n";
  EXPECT_EQ("error 7 at 3: Out of memory", RunText(text));
}

}  // namespace
}  // namespace qx::interp::test
