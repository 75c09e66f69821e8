/*
 * Compiles script text into a Program in two passes that share one State. ModuleParser tokenizes
 * each module and builds statement trees, plus parse-side records (PModule items, PType, PProc,
 * localDecls); an include directive adds and parses the included module at once. Resolver then
 * runs over the whole program in a fixed order: types, module items, procedure names, signatures,
 * bodies. It rewrites Name and Apply nodes into Var, Element, Call, Builtin or Literal nodes.
 * Every error is thrown as CompileFail, and Compile turns it into a CompileResult error for the
 * module named by State::currentModule.
 */
#include "core/interp/Compiler.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/interp/Lexer.h"

namespace qx::interp {

// Cuts everything up to the last "\", "/" or ":" and then the last extension: "lib/util.bas" gives
// "util". ".profile" keeps its name, because a dot at position 0 is not cut.
std::string ModuleNameOf(const std::string& fileName) {
  size_t slash = fileName.find_last_of("\\/:");
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// Compares through Key against both the module name and the file name, so either one finds the
// module; the first module in order wins, and nullptr means none matched.
const Module* Program::findModule(const std::string& name) const {
  std::string k = Key(name);
  for (const Module& m : modules)
    if (Key(m.name) == k || Key(m.fileName) == k) return &m;
  return nullptr;
}

bool Program::isExecutableLine(int moduleId, int line) const {
  const Module* m = moduleById(moduleId);
  return m && line >= 1 && line < static_cast<int>(m->stopLines.size()) && m->stopLines[line];
}

// Bytes one member takes in a record layout. Any array counts as 4 whatever its element type, a
// fixed string as its length, a nested record as that record's size. Resolved records are appended
// in order, so a nested record is found here; an id out of range gives 0.
uint32_t MemberSize(const Shape& shape, const std::vector<RecordType>& records) {
  if (shape.isArray) return 4;
  switch (shape.type.base) {
    case BaseType::Integer:
      return 2;
    case BaseType::Long:
    case BaseType::Single:
    case BaseType::Object:
      return 4;
    case BaseType::Double:
    case BaseType::Currency:
    case BaseType::String:
      return 8;
    case BaseType::FixedString:
      return static_cast<uint32_t>(shape.type.fixedLength);
    case BaseType::Variant:
      return 16;
    case BaseType::Record:
      if (shape.type.recordId >= 0 && shape.type.recordId < static_cast<int>(records.size()))
        return records[static_cast<size_t>(shape.type.recordId)].size;
      return 0;
  }
  return 0;
}

// Packs a shape into one code: a base code in the low bits, the fixed length or record id shifted
// into the upper 16 bits, then 0x4000 or'd in for arrays and 0x8000 for Optional. A String * 10
// gives 6 | (10 << 16) = 0x000A0006.
uint32_t TypeCode(const Shape& shape, bool optional) {
  uint32_t code = 0;
  switch (shape.type.base) {
    case BaseType::Integer:
      code = 0x80;
      break;
    case BaseType::Long:
      code = 0x81;
      break;
    case BaseType::Single:
      code = 0x82;
      break;
    case BaseType::Double:
      code = 0x83;
      break;
    case BaseType::Currency:
      code = 0x84;
      break;
    case BaseType::String:
      code = 4;
      break;
    case BaseType::FixedString:
      code = 6 | (static_cast<uint32_t>(shape.type.fixedLength) << 16);
      break;
    case BaseType::Variant:
      code = 7;
      break;
    case BaseType::Object:
      code = 0x2008;
      break;
    case BaseType::Record:
      code = 0x2000 | (static_cast<uint32_t>(shape.type.recordId) << 16);
      break;
  }
  if (shape.isArray) code |= 0x4000;
  if (optional) code |= 0x8000;
  return code;
}

// Maps a value's kind to its kVt subtype; any kind not listed falls to kVtEmpty.
uint16_t VariantSubtypeOf(const Value& v) {
  switch (v.kind) {
    case Kind::Empty:
      return kVtEmpty;
    case Kind::Null:
      return kVtNull;
    case Kind::Integer:
      return kVtInteger;
    case Kind::Long:
      return kVtLong;
    case Kind::Single:
      return kVtSingle;
    case Kind::Double:
      return kVtDouble;
    case Kind::Currency:
      return kVtCurrency;
    case Kind::String:
      return kVtString;
    case Kind::Object:
      return kVtObject;
    case Kind::Missing:
      return kVtMissing;
    default:
      return kVtEmpty;
  }
}

namespace {

// Thrown through Throw for each compile error. Compile is the one place that catches it, and it
// adds the module from State::currentModule.
struct CompileFail {
  int number;
  int line;
  std::string text;
};

[[noreturn]] void Throw(int number, int line, const std::string& text) {
  throw CompileFail{number, line, text};
}

// Most arguments of Choose and Switch.
constexpr int kMaxBuiltinChoices = 64;

// One row per builtin with its argument count range. MsgBox is both a statement and a function,
// Sleep and Assert are statements only, and the rest are functions only.
struct BuiltinInfo {
  const char* name;
  Builtin id;
  int minArgs, maxArgs;
  bool statement;  // may stand as a statement
  bool function;   // gives a value
};

// FindBuiltin searches this table linearly and compares names exactly, so callers pass keys made
// by Key.
const BuiltinInfo kBuiltins[] = {
    {"len", Builtin::Len, 1, 1, false, true},
    {"left", Builtin::Left, 2, 2, false, true},
    {"right", Builtin::Right, 2, 2, false, true},
    {"mid", Builtin::Mid, 2, 3, false, true},
    {"ucase", Builtin::UCase, 1, 1, false, true},
    {"lcase", Builtin::LCase, 1, 1, false, true},
    {"trim", Builtin::Trim, 1, 1, false, true},
    {"ltrim", Builtin::LTrim, 1, 1, false, true},
    {"rtrim", Builtin::RTrim, 1, 1, false, true},
    {"str", Builtin::Str, 1, 1, false, true},
    {"val", Builtin::Val, 1, 1, false, true},
    {"chr", Builtin::Chr, 1, 1, false, true},
    {"asc", Builtin::Asc, 1, 1, false, true},
    {"instr", Builtin::InStr, 2, 4, false, true},
    {"command", Builtin::Command, 0, 0, false, true},
    {"msgbox", Builtin::MsgBox, 1, 3, true, true},
    {"sleep", Builtin::Sleep, 1, 1, true, false},
    {"abs", Builtin::Abs, 1, 1, false, true},
    {"int", Builtin::Int, 1, 1, false, true},
    {"fix", Builtin::Fix, 1, 1, false, true},
    {"sgn", Builtin::Sgn, 1, 1, false, true},
    {"cint", Builtin::CInt, 1, 1, false, true},
    {"clng", Builtin::CLng, 1, 1, false, true},
    {"csng", Builtin::CSng, 1, 1, false, true},
    {"cdbl", Builtin::CDbl, 1, 1, false, true},
    {"ccur", Builtin::CCur, 1, 1, false, true},
    {"cstr", Builtin::CStr, 1, 1, false, true},
    {"isnull", Builtin::IsNull, 1, 1, false, true},
    {"isempty", Builtin::IsEmpty, 1, 1, false, true},
    {"ismissing", Builtin::IsMissing, 1, 1, false, true},
    {"space", Builtin::Space, 1, 1, false, true},
    {"assert", Builtin::Assert, 1, 2, true, false},
    {"sqr", Builtin::Sqr, 1, 1, false, true},
    {"exp", Builtin::Exp, 1, 1, false, true},
    {"log", Builtin::Log, 1, 1, false, true},
    {"sin", Builtin::Sin, 1, 1, false, true},
    {"cos", Builtin::Cos, 1, 1, false, true},
    {"tan", Builtin::Tan, 1, 1, false, true},
    {"atn", Builtin::Atn, 1, 1, false, true},
    {"round", Builtin::Round, 1, 2, false, true},
    {"hex", Builtin::Hex, 1, 1, false, true},
    {"oct", Builtin::Oct, 1, 1, false, true},
    {"isnumeric", Builtin::IsNumeric, 1, 1, false, true},
    {"string", Builtin::String, 2, 2, false, true},
    {"strreverse", Builtin::StrReverse, 1, 1, false, true},
    {"instrrev", Builtin::InStrRev, 2, 4, false, true},
    {"replace", Builtin::Replace, 3, 6, false, true},
    {"strcomp", Builtin::StrComp, 2, 3, false, true},
    {"vartype", Builtin::VarType, 1, 1, false, true},
    {"typename", Builtin::TypeName, 1, 1, false, true},
    {"isarray", Builtin::IsArray, 1, 1, false, true},
    {"iif", Builtin::IIf, 3, 3, false, true},
    {"choose", Builtin::Choose, 2, kMaxBuiltinChoices, false, true},
    {"switch", Builtin::Switch, 2, kMaxBuiltinChoices, false, true},
};

// Constants every script knows (a script's own declaration of the name comes first).
const Value* PredefinedConstant(const std::string& key) {
  // Built once on first use; later calls only look up the map.
  static const std::unordered_map<std::string, Value> constants = [] {
    std::unordered_map<std::string, Value> m;
    const std::pair<const char*, const char*> texts[] = {{"vbcrlf", "\r\n"}, {"vbnewline", "\r\n"},
                                                         {"vbcr", "\r"},     {"vblf", "\n"},
                                                         {"vbtab", "\t"},    {"vbnullstring", ""}};
    for (const auto& [name, text] : texts) m[name] = Value::str(text);
    // vbNullChar needs an explicit one-character string, because a C string literal would end at
    // the NUL.
    m["vbnullchar"] = Value::str(std::string(1, '\0'));
    const std::pair<const char*, int> numbers[] = {{"vbokonly", 0},
                                                   {"vbokcancel", 1},
                                                   {"vbabortretryignore", 2},
                                                   {"vbyesnocancel", 3},
                                                   {"vbyesno", 4},
                                                   {"vbretrycancel", 5},
                                                   {"vbcritical", 16},
                                                   {"vbquestion", 32},
                                                   {"vbexclamation", 48},
                                                   {"vbinformation", 64},
                                                   {"vbdefaultbutton1", 0},
                                                   {"vbdefaultbutton2", 256},
                                                   {"vbdefaultbutton3", 512},
                                                   {"vbapplicationmodal", 0},
                                                   {"vbsystemmodal", 4096},
                                                   {"vbok", 1},
                                                   {"vbcancel", 2},
                                                   {"vbabort", 3},
                                                   {"vbretry", 4},
                                                   {"vbignore", 5},
                                                   {"vbyes", 6},
                                                   {"vbno", 7},
                                                   {"vbbinarycompare", 0},
                                                   {"vbtextcompare", 1},
                                                   {"vbtrue", -1},
                                                   {"vbfalse", 0}};
    // Every numeric constant is stored as an Integer value, vbTrue as -1.
    for (const auto& [name, n] : numbers) m[name] = Value::integer(n);
    return m;
  }();
  auto it = constants.find(key);
  return it == constants.end() ? nullptr : &it->second;
}

const BuiltinInfo* FindBuiltin(const std::string& key) {
  for (const BuiltinInfo& b : kBuiltins)
    if (key == b.name) return &b;
  return nullptr;
}

// Words that Name refuses as identifiers and that Statement and Primary reject where a name is
// expected. True, False, Empty, Null and Nothing are in the set, but Primary turns them into
// literals before it checks the set.
const std::unordered_set<std::string>& Reserved() {
  static const std::unordered_set<std::string> words = {
      "and",      "as",     "begin",  "byref",    "byval", "call",  "case",    "const",  "declare",
      "dim",      "do",     "else",   "elseif",   "empty", "end",   "exit",    "false",  "for",
      "function", "global", "if",     "is",       "let",   "loop",  "mod",     "next",   "not",
      "nothing",  "null",   "option", "optional", "or",    "print", "private", "public", "rem",
      "select",   "set",    "static", "step",     "sub",   "then",  "to",      "true",   "type",
      "until",    "wend",   "while",  "xor"};
  return words;
}

// A declaration as parsed, before its type and bounds are known.
struct PDecl {
  std::string name;
  // The suffix character of the name token, 0 when there is none; Declarator refuses a suffix
  // together with an As clause.
  char suffix = 0;
  std::string typeName;  // key; empty when no "As" clause
  // Left unevaluated here; ResolveTypeName reduces it to an Integer or Long constant from 1 to
  // 32767.
  ExprPtr fixedLength;   // String * n
  bool isArray = false;
  // One entry per dimension, at most 8; "a(5)" is stored as {null, 5} and "a(1 To 5)" as {1, 5}.
  std::vector<std::pair<ExprPtr, ExprPtr>> bounds;  // lower (may be null) and upper
  // Set only for a Const; it is folded by ConstValue once the Resolver reaches the item.
  ExprPtr constValue;
  bool isConst = false;
  int line = 0;
};

struct PItem {
  // Dim and Const are private to their module; Global and GlobalConst (also written Public) are
  // visible to the whole program.
  enum Kind { Dim, Global, Const, GlobalConst } kind = Dim;
  PDecl decl;
};

struct PType {
  std::string name;
  std::vector<PDecl> members;
  // Index of the declaring module, used to report errors against it and to look up constants in
  // fixed lengths.
  int module = 0;
  int line = 0;
};

struct PParam {
  PDecl decl;
  // ByRef unless ByVal is written; Signature forces arrays and records to ByRef anyway.
  bool byRef = true;
  bool optional = false;
  ExprPtr defaultValue;
};

struct PProc {
  std::vector<PParam> params;
  // Only suffix, typeName and fixedLength are used, and a fixedLength here is refused by
  // ProcedureDef.
  PDecl result;  // suffix and type name of a function's result
};

struct PModule {
  std::vector<PItem> items;
  // Read by CheckCallAllowed when the requireSubDecl option is set.
  std::vector<std::pair<std::string, int>> declares;  // key, line
  std::vector<std::pair<int, int>> includes;          // module index included, line
  bool optionExplicit = false;
};

// Filled by the parsers of every module and then read and extended by the Resolver; prog is what
// Compile hands out.
struct State {
  Program prog;
  CompileOptions options;
  IncludeLoader* loader = nullptr;
  std::vector<PModule> pmods;
  std::vector<PType> ptypes;
  std::vector<PProc> pprocs;  // parallel to prog.procedures
  // The names of one Dim or Const statement inside a procedure, keyed by the address of its Nop
  // statement and read back when the Resolver reaches that statement.
  std::unordered_map<const Stmt*, std::vector<PDecl>> localDecls;
  // Keys of every file added as a module, the main file included, so a file is parsed at most
  // once.
  std::unordered_set<std::string> loadedFiles;
  // The module that errors are reported against; parsing and each Resolver stage set it before
  // they work on a module.
  int currentModule = 0;
};

ExprPtr MakeExpr(ExprKind k, int line) {
  auto e = std::make_unique<Expr>();
  e->kind = k;
  e->line = line;
  return e;
}

// ---------------------------------------------------------------------------------------
// Parsing one module.

class ModuleParser {
 public:
  // One parser per module text. An include directive starts a nested parser on the same State, so
  // module indices follow the order in which files are first met.
  ModuleParser(State& st, int moduleIndex, std::vector<Token> tokens)
      : st_(st), mi_(moduleIndex), toks_(std::move(tokens)) {}

  // Reads module-level statements until the end token; separators between them are skipped.
  void Parse() {
    for (;;) {
      SkipSeparators();
      if (Peek().kind == Tok::End) break;
      ModuleStatement();
    }
  }

 private:
  // Tokens -------------------------------------------------------------------------------
  const Token& Peek(size_t k = 0) const {
    // Looking past the end yields the last token, so lookahead never indexes out of range.
    size_t p = pos_ + k;
    return p < toks_.size() ? toks_[p] : toks_.back();
  }
  const Token& Next() {
    const Token& t = Peek();
    // Never moves past the last token, so Next at the end keeps returning it.
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  int Line() const { return Peek().line; }
  static bool IsWord(const Token& t, const char* kw) {
    // A keyword matches only a suffix-free identifier, so a name with a type suffix is never read
    // as a keyword.
    return t.kind == Tok::Ident && t.suffix == 0 && Key(t.text) == kw;
  }
  bool AtWord(const char* kw, size_t k = 0) const { return IsWord(Peek(k), kw); }
  bool AcceptWord(const char* kw) {
    if (!AtWord(kw)) return false;
    Next();
    return true;
  }
  void ExpectWord(const char* kw, const char* shown) {
    if (!AcceptWord(kw)) Throw(kErrSyntax, Line(), std::string("Expected: ") + shown);
  }
  bool AtOp(const char* op, size_t k = 0) const {
    return Peek(k).kind == Tok::Op && Peek(k).text == op;
  }
  bool AcceptOp(const char* op) {
    if (!AtOp(op)) return false;
    Next();
    return true;
  }
  void ExpectOp(const char* op) {
    if (!AcceptOp(op)) Throw(kErrSyntax, Line(), std::string("Expected: ") + op);
  }
  bool AtEndOfStatement() const {
    const Token& t = Peek();
    // Inside a single-line If an Else also ends a statement, so "If a Then b Else c" splits before
    // Else.
    return t.kind == Tok::EndLine || t.kind == Tok::End || t.kind == Tok::Include ||
           (t.kind == Tok::Op && t.text == ":") || (singleLine_ > 0 && IsWord(t, "else"));
  }
  void EndOfStatement() {
    if (!AtEndOfStatement()) Throw(kErrSyntax, Line(), "Expected: end of statement");
  }
  void SkipSeparators() {
    // An include token counts as a separator only so that the loop can report it inside a
    // procedure; at module level it stops the loop and reaches ModuleStatement.
    while (Peek().kind == Tok::EndLine || AtOp(":") ||
           (Peek().kind == Tok::Include && !atModuleLevel_)) {
      if (Peek().kind == Tok::Include)
        Throw(kErrOutsideProcedure, Line(), "'$Include is only allowed outside procedures");
      Next();
    }
  }
  void SkipToLineEnd() {
    while (Peek().kind != Tok::EndLine && Peek().kind != Tok::End) Next();
  }
  // Returns the text as written. Callers that need the suffix read it from the same token before
  // calling this.
  std::string Name(const char* what) {
    const Token& t = Peek();
    if (t.kind != Tok::Ident || Reserved().count(Key(t.text)))
      Throw(kErrSyntax, t.line, std::string("Expected: ") + what);
    Next();
    return t.text;
  }

  Module& Mod() { return st_.prog.modules[static_cast<size_t>(mi_)]; }
  PModule& PMod() { return st_.pmods[static_cast<size_t>(mi_)]; }

  // Blocks and expression levels share one counter, so deep nesting of either fails with an error
  // once kMaxNesting is passed, instead of recursing further.
  void Nest(int line) {
    if (++nesting_ > kMaxNesting) Throw(kErrTooComplex, line, "Nesting too deep");
  }
  void Unnest() { --nesting_; }

  // A statement gets a stop only when its line differs from the last stopped line, so in "a = 1: b
  // = 2" only a stops. The line is flagged in stopLines, which isExecutableLine reads.
  void MarkStop(int line, bool* stop) {
    *stop = line != lastStopLine_;
    if (*stop) {
      lastStopLine_ = line;
      if (line >= 0 && line < static_cast<int>(Mod().stopLines.size()))
        Mod().stopLines[static_cast<size_t>(line)] = 1;
    }
  }
  // Only declarations pass stops = false, so a Dim line never becomes a stop.
  StmtPtr NewStmt(StmtKind k, int line, bool stops = true) {
    auto s = std::make_unique<Stmt>();
    s->kind = k;
    s->line = line;
    if (stops) MarkStop(line, &s->stop);
    return s;
  }

  // Module level ---------------------------------------------------------------------------
  void ModuleStatement() {
    int line = Line();
    const Token& t = Peek();
    // The included module is added and parsed completely here, before this parser moves past the
    // directive.
    if (t.kind == Tok::Include) {
      Include(t.text, line);
      Next();
      return;
    }
    if (AtWord("public") || AtWord("private")) {
      // Public declarations are program-wide like Global ones, Private ones like Dim.
      bool isPublic = AtWord("public");
      Next();
      if (AtWord("sub") || AtWord("function")) {
        ProcedureDef();
        return;
      }
      if (AcceptWord("const")) {
        ConstList(isPublic ? PItem::GlobalConst : PItem::Const, nullptr);
        return;
      }
      DimList(isPublic ? PItem::Global : PItem::Dim);
      return;
    }
    if (AtWord("static"))
      Throw(kErrSyntax, line, "Static procedures and variables are not supported");
    if (AtWord("sub") || AtWord("function")) {
      ProcedureDef();
      return;
    }
    if (AcceptWord("dim")) {
      DimList(PItem::Dim);
      return;
    }
    if (AcceptWord("global")) {
      if (AcceptWord("const"))
        ConstList(PItem::GlobalConst, nullptr);
      else
        DimList(PItem::Global);
      return;
    }
    if (AcceptWord("const")) {
      ConstList(PItem::Const, nullptr);
      return;
    }
    if (AcceptWord("type")) {
      TypeBlock(line);
      return;
    }
    if (AcceptWord("declare")) {
      Declare();
      return;
    }
    if (AcceptWord("option")) {
      if (AcceptWord("explicit")) {
        PMod().optionExplicit = true;
        EndOfStatement();
        return;
      }
      Throw(kErrSyntax, line, "Unsupported Option");
    }
    // A dialog block is skipped whole at module level; inside a procedure Statement does the same.
    if (AtWord("begin") && AtWord("dialog", 1)) {
      SkipDialog();
      return;
    }
    if (AtWord("end")) {
      // "End X" at module level closes a block that never opened here.
      Throw(kErrBlock, line, "End " + Peek(1).text + " without block start");
    }
    // Any other statement is executable code, which belongs inside a Sub or Function.
    Throw(kErrOutsideProcedure, line, "Statement not allowed outside a procedure");
  }

  void Include(const std::string& name, int line) {
    if (name.empty()) Throw(kErrSyntax, line, "Expected: '$Include \"file\"");
    std::string text, resolved;
    const std::string& from = Mod().fileName;
    // The loader resolves name relative to this module's file; an empty resolved name falls back
    // to the name as written.
    if (!st_.loader || !st_.loader->Load(name, from, &text, &resolved))
      Throw(kErrIncludeNotFound, line, "Include file not found: " + name);
    if (resolved.empty()) resolved = name;
    std::string key = Key(resolved);
    // The check uses the resolved key, so including a file a second time, or the main file itself,
    // adds nothing and is not an error.
    if (st_.loadedFiles.count(key)) return;  // a module is read once
    if (static_cast<int>(st_.prog.modules.size()) >= kMaxModules)
      Throw(kErrTooLarge, line, "Too many modules");
    int index = AddModule(st_, resolved);
    // Registered before its text is parsed, so an include inside the included file gets a later
    // index.
    PMod().includes.push_back({index, line});
    ParseModuleText(st_, index, text);
  }

 public:
  // Module ids are 1-based (index + 1) while the return value is the 0-based index; pmods grows
  // with modules so both vectors share indices.
  static int AddModule(State& st, const std::string& fileName) {
    Module m;
    m.id = static_cast<int>(st.prog.modules.size()) + 1;
    m.fileName = fileName;
    m.name = ModuleNameOf(fileName);
    st.prog.modules.push_back(std::move(m));
    st.pmods.emplace_back();
    st.loadedFiles.insert(Key(fileName));
    return static_cast<int>(st.prog.modules.size()) - 1;
  }

  // Tokenizes and parses a module's text; errors name that module.
  static void ParseModuleText(State& st, int index, std::string_view text) {
    // currentModule names this module while its text is parsed. It is restored only on normal
    // return, so after a failure it still names the failing module, which Compile reports.
    int saved = st.currentModule;
    st.currentModule = index;
    if (text.size() > kMaxSourceBytes) Throw(kErrTooLarge, 0, "Script too large");
    std::vector<Token> toks;
    LexError le;
    if (!Tokenize(text, &toks, &le)) Throw(kErrSyntax, le.line, le.message);
    Module& m = st.prog.modules[static_cast<size_t>(index)];
    // Sizes the flags to the last token's line + 2, so every line a token carries indexes in
    // range.
    m.stopLines.assign(static_cast<size_t>(toks.back().line) + 2, 0);
    ModuleParser p(st, index, std::move(toks));
    p.Parse();
    st.currentModule = saved;
  }

 private:
  // Discards whole lines until one starts with End Dialog; nothing inside the dialog is parsed,
  // and reaching the end of text reports the Begin line.
  void SkipDialog() {
    int line = Line();
    for (;;) {
      SkipToLineEnd();
      if (Peek().kind == Tok::End) Throw(kErrBlock, line, "Begin Dialog without End Dialog");
      Next();
      if (AtWord("end") && AtWord("dialog", 1)) {
        SkipToLineEnd();
        return;
      }
    }
  }

  // Records only the declared name and its line for CheckCallAllowed; the rest of the statement is
  // skipped token by token.
  void Declare() {
    int line = Line();
    if (!AcceptWord("sub") && !AcceptWord("function"))
      Throw(kErrSyntax, line, "Expected: Sub or Function");
    std::string name = Name("procedure name");
    if (AtWord("lib")) Throw(kErrSyntax, line, "External procedures are not supported");
    PMod().declares.push_back({Key(name), line});
    // The parameter list is not checked against the definition.
    while (!AtEndOfStatement()) Next();
  }

  // Members are declarators with required bounds, one per statement. The Type is appended to
  // ptypes in source order, which is the order ResolveType sees.
  void TypeBlock(int line) {
    PType t;
    t.name = Name("type name");
    t.module = mi_;
    t.line = line;
    EndOfStatement();
    for (;;) {
      SkipSeparators();
      if (Peek().kind == Tok::End) Throw(kErrBlock, line, "Type without End Type");
      if (AtWord("end") && AtWord("type", 1)) {
        Next();
        Next();
        EndOfStatement();
        break;
      }
      PDecl d;
      Declarator(&d, true);
      t.members.push_back(std::move(d));
      EndOfStatement();
    }
    st_.ptypes.push_back(std::move(t));
  }

  // name[suffix][(bounds)] [As type]
  void Declarator(PDecl* d, bool boundsRequired) {
    d->line = Line();
    const Token& t = Peek();
    d->name = Name("variable name");
    d->suffix = t.suffix;
    if (AcceptOp("(")) {
      d->isArray = true;
      // Empty parentheses mean an array of any bounds; they are allowed only where boundsRequired
      // is false, which is the case for parameters.
      if (AtOp(")")) {
        if (boundsRequired)
          Throw(kErrSyntax, d->line, "Dynamic arrays (bounds left out) are not supported");
      } else {
        do {
          if (d->bounds.size() >= 8) Throw(kErrTooComplex, d->line, "Too many dimensions");
          ExprPtr a = Expression();
          ExprPtr b;
          if (AcceptWord("to")) b = Expression();
          if (b)
            d->bounds.push_back({std::move(a), std::move(b)});
          else
            d->bounds.push_back({nullptr, std::move(a)});
        } while (AcceptOp(","));
      }
      ExpectOp(")");
    }
    if (AcceptWord("as")) {
      if (d->suffix) Throw(kErrSyntax, d->line, "Type suffix and As clause together");
      TypeName(d);
    }
  }

  void TypeName(PDecl* d) {
    if (AcceptWord("new")) Throw(kErrSyntax, Line(), "New is not supported");
    const Token& t = Peek();
    if (t.kind != Tok::Ident) Throw(kErrSyntax, t.line, "Expected: type name");
    Next();
    d->typeName = Key(t.text);
    // Only String takes "* n". The length is read by Primary, so it is a number, a name or a
    // parenthesized expression; "String * 2 + 1" leaves "+ 1" for EndOfStatement to reject.
    if (d->typeName == "string" && AcceptOp("*")) d->fixedLength = Primary();
  }

  // Each name in "Dim a, b(3)" becomes a PItem of its own, with the same kind.
  void DimList(PItem::Kind kind) {
    do {
      PItem item;
      item.kind = kind;
      Declarator(&item.decl, true);
      PMod().items.push_back(std::move(item));
    } while (AcceptOp(","));
    EndOfStatement();
  }

  // With local set, the constants go to that procedure-level list; otherwise they become module
  // items of the given kind.
  void ConstList(PItem::Kind kind, std::vector<PDecl>* local) {
    do {
      PDecl d;
      d.line = Line();
      const Token& t = Peek();
      d.name = Name("constant name");
      d.suffix = t.suffix;
      d.isConst = true;
      if (AcceptWord("as")) TypeName(&d);
      ExpectOp("=");
      d.constValue = Expression();
      if (local) {
        local->push_back(std::move(d));
      } else {
        PItem item;
        item.kind = kind;
        item.decl = std::move(d);
        PMod().items.push_back(std::move(item));
      }
    } while (AcceptOp(","));
    EndOfStatement();
  }

  void ProcedureDef() {
    int line = Line();
    bool isFunction = AtWord("function");
    Next();
    Procedure p;
    PProc pp;
    const Token& nameTok = Peek();
    p.name = Name("procedure name");
    // A function's type may come from its name's suffix, as in "Function F$"; a Sub with a suffix
    // is refused below.
    pp.result.suffix = nameTok.suffix;
    p.isFunction = isFunction;
    p.module = mi_;
    p.line = line;
    if (!isFunction && nameTok.suffix) Throw(kErrSyntax, line, "Sub names take no type suffix");
    if (AcceptOp("(")) {
      if (!AtOp(")")) {
        do {
          PParam prm;
          prm.optional = AcceptWord("optional");
          if (AcceptWord("byval"))
            prm.byRef = false;
          else
            AcceptWord("byref");
          Declarator(&prm.decl, false);
          if (!prm.decl.bounds.empty())
            Throw(kErrSyntax, prm.decl.line, "Array parameters take no bounds");
          if (AcceptOp("=")) {
            if (!prm.optional) Throw(kErrSyntax, Line(), "Only Optional parameters have defaults");
            prm.defaultValue = Expression();
          }
          // Optional parameters must end the list: "a, Optional b, c" fails at c.
          if (!prm.optional && !pp.params.empty() && pp.params.back().optional)
            Throw(kErrSyntax, prm.decl.line, "Parameters after an Optional one must be Optional");
          if (pp.params.size() >= 60) Throw(kErrTooLarge, line, "Too many parameters");
          pp.params.push_back(std::move(prm));
        } while (AcceptOp(","));
      }
      ExpectOp(")");
    }
    if (AcceptWord("as")) {
      if (!isFunction) Throw(kErrSyntax, line, "Expected: end of statement");
      TypeName(&pp.result);
      if (pp.result.fixedLength) Throw(kErrSyntax, line, "A function cannot return String * n");
    }
    EndOfStatement();
    // While the body is read, SkipSeparators refuses include directives; the flag is set back
    // after End Sub or End Function.
    atModuleLevel_ = false;
    procIsFunction_ = isFunction;
    // Exit For and Exit Do check loops_, so it starts empty for each procedure.
    loops_.clear();
    const char* endWord = isFunction ? "function" : "sub";
    p.body = ParseBlock([&] { return AtWord("end") && AtWord(endWord, 1); }, line,
                        isFunction ? "Function without End Function" : "Sub without End Sub");
    // The End Sub or End Function line becomes a ProcEnd statement with a stop of its own,
    // appended after the body.
    p.endLine = Line();
    Next();
    Next();
    auto end = NewStmt(StmtKind::ProcEnd, p.endLine);
    p.body.push_back(std::move(end));
    EndOfStatement();
    atModuleLevel_ = true;
    // The module records the procedure's index in prog.procedures; prog.procedures and pprocs grow
    // together so they stay parallel.
    Mod().procedures.push_back(static_cast<int>(st_.prog.procedures.size()));
    st_.prog.procedures.push_back(std::move(p));
    st_.pprocs.push_back(std::move(pp));
  }

  // Procedure level ------------------------------------------------------------------------
  template <typename AtEnd>
  Block ParseBlock(AtEnd atEnd, int openLine, const char* unclosed) {
    // atEnd is tested after separators and before each statement, and the closing words are left
    // unread for the caller. Reaching the end of text reports the opener's line.
    Block b;
    Nest(openLine);
    for (;;) {
      SkipSeparators();
      if (Peek().kind == Tok::End) Throw(kErrBlock, openLine, unclosed);
      if (atEnd()) break;
      // A procedure's end inside an inner block: that block is the one left open.
      if (AtWord("end") && (AtWord("sub", 1) || AtWord("function", 1)))
        Throw(kErrBlock, openLine, unclosed);
      Statement(&b);
      EndOfStatement();
    }
    Unnest();
    return b;
  }

  // Words that close or divide a block. One that reaches Statement had no opener in the current
  // block, because ParseBlock stops on its own closers first.
  bool AtBlockEnd() const {
    if (AtWord("end")) {
      const Token& t = Peek(1);
      static const char* const kEnds[] = {"if", "sub", "function", "select", "type"};
      for (const char* w : kEnds)
        if (IsWord(t, w)) return true;
      return false;
    }
    return AtWord("next") || AtWord("loop") || AtWord("wend") || AtWord("else") ||
           AtWord("elseif") || AtWord("case");
  }

  // True when the current token is the first of the text or follows a line end.
  bool AtLineStart() const { return pos_ == 0 || toks_[pos_ - 1].kind == Tok::EndLine; }

  // Statements of the dialect that this engine does not run: the error names them.
  void RefuseUnsupported(const Token& t, const std::string& k, int line) {
    if (t.kind == Tok::Number && AtLineStart())
      Throw(kErrSyntax, line, "Line numbers are not supported");
    if (t.kind != Tok::Ident) return;
    // A name followed by ":" at a line start is taken as a label. Reserved words are left out, so
    // they take the normal statement path.
    if (AtLineStart() && AtOp(":", 1) && t.suffix == 0 && !Reserved().count(k))
      Throw(kErrSyntax, line, "Line labels are not supported: " + t.text);
    static const std::pair<const char*, const char*> kRefused[] = {
        {"goto", "GoTo"},     {"gosub", "GoSub"},  {"resume", "Resume"}, {"redim", "ReDim"},
        {"erase", "Erase"},   {"with", "With"},    {"open", "Open"},     {"close", "Close"},
        {"input", "Input #"}, {"write", "Write #"}};
    std::string what;
    if (k == "on")
      what = AtWord("error", 1) ? "On Error" : "On ... GoTo/GoSub";
    else if (k == "line" && AtWord("input", 1))
      what = "Line Input #";
    else if (k == "for" && AtWord("each", 1))
      what = "For Each";
    else if (k == "debug" && AtOp(".", 1) && !AtWord("print", 2))
      what = "Debug." + Peek(2).text;
    else if (k == "mid" && AtOp("(", 1) && StatementIsAssignment())
      what = "The Mid$ statement";
    else if (t.suffix == 0 && !AtOp("=", 1))
      for (const auto& [key, shown] : kRefused)
        if (k == key) what = shown;
    if (!what.empty()) Throw(kErrSyntax, line, what + " is not supported");
  }

  // The statement from here is `something = value` with the "=" outside parentheses.
  bool StatementIsAssignment() const {
    int depth = 0;
    for (size_t k = 0;; ++k) {
      const Token& t = Peek(k);
      if (t.kind == Tok::EndLine || t.kind == Tok::End || (t.kind == Tok::Op && t.text == ":"))
        return false;
      if (t.kind != Tok::Op) continue;
      if (t.text == "(") ++depth;
      if (t.text == ")") --depth;
      if (t.text == "=" && depth == 0) return true;
    }
  }

  void Statement(Block* out) {
    int line = Line();
    const Token& t = Peek();
    RefuseUnsupported(t, Key(t.text), line);
    if (t.kind != Tok::Ident) Throw(kErrSyntax, line, "Expected: statement");
    if (AtBlockEnd()) {
      std::string w = Key(t.text);
      if (w == "end") w += " " + Peek(1).text;
      Throw(kErrBlock, line, w + " without block start");
    }
    // A suffixed word never counts as a keyword, so k is empty for it.
    std::string k = t.suffix ? std::string() : Key(t.text);
    if (k == "dim" || k == "const") {
      if (singleLine_) Throw(kErrSyntax, line, "Declaration not allowed here");
      Next();
      // A declaration becomes a Nop with no stop, and its names are stored under the Nop's
      // address. The Resolver declares them only when its walk reaches this point, so a name used
      // earlier was already declared implicitly and this Dim then fails as a duplicate.
      auto s = NewStmt(StmtKind::Nop, line, false);
      std::vector<PDecl>& decls = st_.localDecls[s.get()];
      if (k == "const") {
        ConstList(PItem::Const, &decls);
        out->push_back(std::move(s));
        return;
      }
      do {
        PDecl d;
        Declarator(&d, true);
        decls.push_back(std::move(d));
      } while (AcceptOp(","));
      out->push_back(std::move(s));
      return;
    }
    if (k == "global" || k == "type" || k == "sub" || k == "function" || k == "declare" ||
        k == "option" || k == "public" || k == "private")
      Throw(kErrSyntax, line, t.text + " is not allowed inside a procedure");
    if (k == "begin" && AtWord("dialog", 1)) {
      if (singleLine_) Throw(kErrSyntax, line, "Begin Dialog not allowed here");
      SkipDialog();
      return;
    }
    if (k == "if") return If(out);
    if (k == "for" || k == "do" || k == "while" || k == "select") {
      // Block statements need lines of their own, which a single-line If does not give.
      if (singleLine_) Throw(kErrSyntax, line, t.text + " block inside a single-line If");
      if (k == "for") return For(out);
      if (k == "select") return Select(out);
      return Loop(out, k == "while");
    }
    if (k == "exit") {
      Next();
      StmtPtr s;
      if (AcceptWord("for")) {
        // While...Wend pushes 'w', so Exit Do inside a While loop with no Do around it fails here.
        if (!InLoop('f')) Throw(kErrInvalidExit, line, "Exit For not within For");
        s = NewStmt(StmtKind::ExitFor, line);
      } else if (AcceptWord("do")) {
        if (!InLoop('d')) Throw(kErrInvalidExit, line, "Exit Do not within Do");
        s = NewStmt(StmtKind::ExitDo, line);
      } else if (AcceptWord("sub")) {
        if (procIsFunction_) Throw(kErrInvalidExit, line, "Exit Sub not within Sub");
        s = NewStmt(StmtKind::ExitProc, line);
      } else if (AcceptWord("function")) {
        if (!procIsFunction_) Throw(kErrInvalidExit, line, "Exit Function not within Function");
        s = NewStmt(StmtKind::ExitProc, line);
      } else {
        Throw(kErrSyntax, line, "Expected: Sub, Function, For or Do");
      }
      out->push_back(std::move(s));
      return;
    }
    if (k == "end") {
      Next();
      // "End" alone becomes an End statement; "End If" and the other closers were already caught
      // by AtBlockEnd.
      out->push_back(NewStmt(StmtKind::End, line));
      return;
    }
    // "Debug.Print" is read as Print; other Debug members were refused in RefuseUnsupported.
    if (k == "debug" && AtOp(".", 1) && AtWord("print", 2)) {  // Debug.Print is Print
      Next();
      Next();
      k = "print";
    }
    if (k == "print") {
      Next();
      auto s = NewStmt(StmtKind::Print, line);
      // An item is an optional expression plus an optional ";" or ",". An item without a separator
      // ends the list, so "Print a b" fails at EndOfStatement, while a trailing separator lets the
      // loop stop at the statement's end.
      while (!AtEndOfStatement()) {
        PrintItem item;
        if (!AtOp(";") && !AtOp(",")) item.value = Expression();
        if (AcceptOp(";"))
          item.separator = ';';
        else if (AcceptOp(","))
          item.separator = ',';
        bool last = item.separator == 0;
        s->items.push_back(std::move(item));
        if (last) break;
      }
      out->push_back(std::move(s));
      return;
    }
    if (k == "call") {
      Next();
      // Call takes arguments only in parentheses; the callee is wrapped as Apply(name, args...)
      // like every other call.
      auto s = NewStmt(StmtKind::Call, line);
      const Token& n = Peek();
      auto callee = MakeExpr(ExprKind::Name, n.line);
      callee->name = Name("procedure name");
      callee->suffix = n.suffix;
      auto e = MakeExpr(ExprKind::Apply, line);
      e->args.push_back(std::move(callee));
      if (AcceptOp("(")) {
        Arguments(&e->args, ")");
        ExpectOp(")");
      }
      s->expr = std::move(e);
      out->push_back(std::move(s));
      return;
    }
    if (k == "set" || k == "let") {
      Next();
      // Set and Let both build a plain Assign; the keyword itself is not kept.
      auto s = NewStmt(StmtKind::Assign, line);
      s->target = Postfix();
      ExpectOp("=");
      s->value = Expression();
      out->push_back(std::move(s));
      return;
    }
    if (t.suffix == 0 && Reserved().count(k)) Throw(kErrSyntax, line, "Unexpected " + t.text);
    // An assignment, or a call of a Sub: "name args", "name(args)".
    auto s = NewStmt(StmtKind::Call, line);
    // One token of lookahead decides. After "=", "(" or ".", Postfix reads an assignment target or
    // a call with parentheses. Otherwise the rest of the statement holds Sub arguments without
    // parentheses, as in MsgBox "hi", 0.
    if (AtOp("=", 1) || AtOp("(", 1) || AtOp(".", 1)) {
      ExprPtr target = Postfix();
      if (AcceptOp("=")) {
        s->kind = StmtKind::Assign;
        s->target = std::move(target);
        s->value = Expression();
      } else {
        // Without "=", only a complete parenthesized call may stand, so "a.b" alone or "f(1) + 2"
        // is an error.
        if (target->kind != ExprKind::Apply || !AtEndOfStatement())
          Throw(kErrSyntax, line, "Expected: =");
        s->expr = std::move(target);
      }
    } else {
      auto callee = MakeExpr(ExprKind::Name, line);
      callee->name = t.text;
      callee->suffix = t.suffix;
      Next();
      auto e = MakeExpr(ExprKind::Apply, line);
      e->args.push_back(std::move(callee));
      if (!AtEndOfStatement()) Arguments(&e->args, nullptr);
      s->expr = std::move(e);
    }
    out->push_back(std::move(s));
  }

  bool InLoop(char kind) const {
    for (char c : loops_)
      if (c == kind) return true;
    return false;
  }

  void If(Block* out) {
    int line = Line();
    Next();
    auto s = NewStmt(StmtKind::If, line);
    Branch first;
    first.cond = Expression();
    first.line = line;
    first.stop = false;  // the If statement itself stops there
    ExpectWord("then", "Then");
    // Any token after Then on the same line selects the single-line form.
    if (Peek().kind != Tok::EndLine && Peek().kind != Tok::End) {
      // Single-line form: statements up to Else or the end of the line.
      ++singleLine_;
      Nest(line);
      SingleLineStatements(&first.body);
      s->branches.push_back(std::move(first));
      if (AcceptWord("else")) SingleLineStatements(&s->elseBody);
      Unnest();
      --singleLine_;
      out->push_back(std::move(s));
      return;
    }
    if (singleLine_) Throw(kErrSyntax, line, "Block If inside a single-line If");
    // ElseIf, Else and End If each close the current branch; any of them ends a Then or ElseIf
    // body.
    auto atBranchEnd = [&] {
      return AtWord("elseif") || AtWord("else") || (AtWord("end") && AtWord("if", 1));
    };
    first.body = ParseBlock(atBranchEnd, line, "If without End If");
    s->branches.push_back(std::move(first));
    while (AtWord("elseif")) {
      Branch b;
      b.line = Line();
      Next();
      // Each ElseIf line gets its own stop, unless a statement on that line already took it.
      MarkStop(b.line, &b.stop);
      b.cond = Expression();
      ExpectWord("then", "Then");
      EndOfStatement();
      b.body = ParseBlock(atBranchEnd, line, "If without End If");
      s->branches.push_back(std::move(b));
    }
    if (AcceptWord("else")) {
      EndOfStatement();
      s->elseBody =
          ParseBlock([&] { return AtWord("end") && AtWord("if", 1); }, line, "If without End If");
      // After the Else block only End If may follow.
      if (AtWord("elseif") || AtWord("else")) Throw(kErrBlock, Line(), "Else without If");
    }
    // Consumes End If, which the last ParseBlock left unread.
    Next();
    Next();
    out->push_back(std::move(s));
  }

  // Colons separate statements. Line end or Else stops the loop and leaves Else for If, so "If a
  // Then b: c Else d" puts b and c in the Then branch.
  void SingleLineStatements(Block* out) {
    for (;;) {
      if (AtOp(":")) {
        Next();
        continue;
      }
      if (Peek().kind == Tok::EndLine || Peek().kind == Tok::End || AtWord("else")) return;
      Statement(out);
      EndOfStatement();
    }
  }

  void For(Block* out) {
    int line = Line();
    Next();
    auto s = NewStmt(StmtKind::For, line);
    s->target = Postfix();
    ExpectOp("=");
    s->value = Expression();
    ExpectWord("to", "To");
    s->limit = Expression();
    if (AcceptWord("step")) s->step = Expression();
    EndOfStatement();
    // 'f' is pushed while the body is parsed so that Exit For inside it is accepted.
    loops_.push_back('f');
    s->body = ParseBlock([&] { return AtWord("next"); }, line, "For without Next");
    loops_.pop_back();
    s->endLine = Line();
    Next();
    // The Next line gets its own stop, kept in endStop.
    MarkStop(s->endLine, &s->endStop);
    // A name after Next is consumed; a comma after it is refused.
    if (Peek().kind == Tok::Ident && !AtEndOfStatement()) {
      Next();  // the counter's name after Next
      if (AtOp(",")) Throw(kErrSyntax, Line(), "Next with several counters is not supported");
    }
    out->push_back(std::move(s));
  }

  // Do tests either at the top (Do While/Until) or at the bottom (Loop While/Until), never both,
  // and While...Wend tests at the top. testFirst is cleared only for the bottom form.
  void Loop(Block* out, bool whileWend) {
    int line = Line();
    Next();
    auto s = NewStmt(StmtKind::Do, line);
    if (whileWend) {
      s->expr = Expression();
    } else if (AtWord("while") || AtWord("until")) {
      s->until = AtWord("until");
      Next();
      s->expr = Expression();
    }
    EndOfStatement();
    loops_.push_back(whileWend ? 'w' : 'd');
    const char* closer = whileWend ? "wend" : "loop";
    s->body = ParseBlock([&] { return AtWord(closer); }, line,
                         whileWend ? "While without Wend" : "Do without Loop");
    loops_.pop_back();
    s->endLine = Line();
    Next();
    MarkStop(s->endLine, &s->endStop);
    if (!whileWend && (AtWord("while") || AtWord("until"))) {
      if (s->expr) Throw(kErrSyntax, s->endLine, "Loop condition given twice");
      s->until = AtWord("until");
      Next();
      s->expr = Expression();
      s->testFirst = false;
    }
    out->push_back(std::move(s));
  }

  void Select(Block* out) {
    int line = Line();
    Next();
    ExpectWord("case", "Case");
    auto s = NewStmt(StmtKind::Select, line);
    s->expr = Expression();
    EndOfStatement();
    // Nest covers the whole Select, and each Case body's ParseBlock nests one level more.
    Nest(line);
    SkipSeparators();
    bool sawElse = false;
    while (AtWord("case")) {
      CaseClause c;
      c.line = Line();
      Next();
      if (AcceptWord("else")) {
        sawElse = true;
      } else {
        // Case Else must be the last clause.
        if (sawElse) Throw(kErrBlock, c.line, "Case after Case Else");
        do {
          CaseTest test;
          // "Case Is < 5" needs a comparison operator after Is; "Case 1 To 3" is a range, and a
          // lone expression keeps the default test kind.
          if (AcceptWord("is")) {
            test.kind = CaseTest::Compare;
            test.op = Comparison(true);
            test.a = Expression();
          } else {
            test.a = Expression();
            if (AcceptWord("to")) {
              test.kind = CaseTest::Range;
              test.b = Expression();
            }
          }
          c.tests.push_back(std::move(test));
        } while (AcceptOp(","));
      }
      EndOfStatement();
      // Each Case body ends at the next Case or at End Select, and the body is reported against
      // the Select line if it stays open.
      c.body = ParseBlock([&] { return AtWord("case") || (AtWord("end") && AtWord("select", 1)); },
                          line, "Select Case without End Select");
      s->cases.push_back(std::move(c));
    }
    if (!(AtWord("end") && AtWord("select", 1))) {
      if (Peek().kind == Tok::End) Throw(kErrBlock, line, "Select Case without End Select");
      Throw(kErrSyntax, Line(), "Expected: Case");
    }
    Next();
    Next();
    Unnest();
    out->push_back(std::move(s));
  }

  // Expressions ----------------------------------------------------------------------------
  ExprPtr Binary(BinOp op, ExprPtr a, ExprPtr b, int line) {
    auto e = MakeExpr(ExprKind::Binary, line);
    e->op = op;
    // depth counts tree height, and each operator in a chain such as "a & b & c" adds one, so long
    // left-deep chains reach kMaxExpressionDepth even without parentheses.
    e->depth = std::max(a->depth, b->depth) + 1;
    if (e->depth > kMaxExpressionDepth) Throw(kErrTooComplex, line, "Expression too complex");
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
  }
  ExprPtr Unary(ExprKind k, ExprPtr a, int line) {
    auto e = MakeExpr(k, line);
    e->depth = a->depth + 1;
    if (e->depth > kMaxExpressionDepth) Throw(kErrTooComplex, line, "Expression too complex");
    e->args.push_back(std::move(a));
    return e;
  }

  // Precedence from loosest to tightest: Xor, Or, And, Not, comparisons and Is, &, + and -, Mod,
  // \, * and /, unary sign, ^, then postfix. "a + b * c" parses as a + (b * c), and each binary
  // level loops so that its operators group to the left.
  ExprPtr Expression() {
    Nest(Line());
    ExprPtr e = XorLevel();
    Unnest();
    // Like, Imp and Eqv are not parsed as operators; meeting one where an operator could follow
    // names it in the error.
    for (const char* op : {"like", "imp", "eqv"})
      if (AtWord(op)) Throw(kErrSyntax, Line(), "Operator " + Peek().text + " is not supported");
    return e;
  }
  ExprPtr XorLevel() {
    ExprPtr e = OrLevel();
    while (AtWord("xor")) {
      int line = Line();
      Next();
      e = Binary(BinOp::Xor, std::move(e), OrLevel(), line);
    }
    return e;
  }
  ExprPtr OrLevel() {
    ExprPtr e = AndLevel();
    while (AtWord("or")) {
      int line = Line();
      Next();
      e = Binary(BinOp::Or, std::move(e), AndLevel(), line);
    }
    return e;
  }
  ExprPtr AndLevel() {
    ExprPtr e = NotLevel();
    while (AtWord("and")) {
      int line = Line();
      Next();
      e = Binary(BinOp::And, std::move(e), NotLevel(), line);
    }
    return e;
  }
  // Not binds looser than the comparisons, so "Not a = b" is Not (a = b).
  ExprPtr NotLevel() {
    if (AtWord("not")) {
      int line = Line();
      Next();
      Nest(line);
      ExprPtr e = Unary(ExprKind::Not, NotLevel(), line);
      Unnest();
      return e;
    }
    return CompareLevel();
  }
  // Reads a comparison operator; after "Case Is" it is required.
  BinOp Comparison(bool required) {
    static const std::pair<const char*, BinOp> kOps[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                         {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                         {"<=", BinOp::Le}, {">=", BinOp::Ge}};
    for (const auto& [text, op] : kOps)
      if (AcceptOp(text)) return op;
    if (required) Throw(kErrSyntax, Line(), "Expected: comparison operator");
    // Concat marks "none found", since no comparison operator maps to it.
    return BinOp::Concat;  // none
  }
  ExprPtr CompareLevel() {
    ExprPtr e = ConcatLevel();
    for (;;) {
      int line = Line();
      // "a Is b" is built as an Eq binary so it gets the same depth check, then retagged as
      // IsNothing.
      if (AtWord("is")) {
        Next();
        ExprPtr rhs = ConcatLevel();
        e = Binary(BinOp::Eq, std::move(e), std::move(rhs), line);
        e->kind = ExprKind::IsNothing;
        continue;
      }
      BinOp op = Comparison(false);
      if (op == BinOp::Concat) return e;
      e = Binary(op, std::move(e), ConcatLevel(), line);
    }
  }
  ExprPtr ConcatLevel() {
    ExprPtr e = AddLevel();
    while (AtOp("&")) {
      int line = Line();
      Next();
      e = Binary(BinOp::Concat, std::move(e), AddLevel(), line);
    }
    return e;
  }
  ExprPtr AddLevel() {
    ExprPtr e = ModLevel();
    while (AtOp("+") || AtOp("-")) {
      int line = Line();
      BinOp op = Next().text == "+" ? BinOp::Add : BinOp::Sub;
      e = Binary(op, std::move(e), ModLevel(), line);
    }
    return e;
  }
  ExprPtr ModLevel() {
    ExprPtr e = IntDivLevel();
    while (AtWord("mod")) {
      int line = Line();
      Next();
      e = Binary(BinOp::Mod, std::move(e), IntDivLevel(), line);
    }
    return e;
  }
  ExprPtr IntDivLevel() {
    ExprPtr e = MulLevel();
    while (AtOp("\\")) {
      int line = Line();
      Next();
      e = Binary(BinOp::IntDiv, std::move(e), MulLevel(), line);
    }
    return e;
  }
  ExprPtr MulLevel() {
    ExprPtr e = NegLevel();
    while (AtOp("*") || AtOp("/")) {
      int line = Line();
      BinOp op = Next().text == "*" ? BinOp::Mul : BinOp::Div;
      e = Binary(op, std::move(e), NegLevel(), line);
    }
    return e;
  }
  // The sign binds looser than ^, so "-2 ^ 2" parses as -(2 ^ 2), but tighter than *, so "-a * b"
  // is (-a) * b.
  ExprPtr NegLevel() {
    if (AtOp("-") || AtOp("+")) {
      int line = Line();
      bool neg = Next().text == "-";
      Nest(line);
      ExprPtr inner = NegLevel();
      Unnest();
      if (neg) return Unary(ExprKind::Negate, std::move(inner), line);
      return inner;
    }
    return PowLevel();
  }
  // The operands of ^ are postfix expressions, so "2 ^ 3 ^ 2" groups as (2 ^ 3) ^ 2. A sign right
  // after ^ is allowed, and "2 ^ -1" negates only the next operand.
  ExprPtr PowLevel() {
    ExprPtr e = Postfix();
    while (AtOp("^")) {
      int line = Line();
      Next();
      ExprPtr rhs;
      if (AtOp("-") || AtOp("+")) {
        bool neg = Next().text == "-";
        Nest(line);
        rhs = Postfix();
        Unnest();
        if (neg) rhs = Unary(ExprKind::Negate, std::move(rhs), line);
      } else {
        rhs = Postfix();
      }
      e = Binary(BinOp::Pow, std::move(e), std::move(rhs), line);
    }
    return e;
  }

  // Argument list up to `close` (or the end of the statement when null); empty places
  // between commas are omitted arguments.
  void Arguments(std::vector<ExprPtr>* args, const char* close) {
    if (close && AtOp(close)) return;
    for (;;) {
      // The callee is entry 0 and the check runs before each push, so at most 64 arguments fit.
      if (args->size() > 64) Throw(kErrTooLarge, Line(), "Too many arguments");
      // "f(1, , 3)" gives 1, null, 3, and "f(,2)" gives null, 2.
      if (AtOp(",")) {
        args->push_back(nullptr);
      } else {
        args->push_back(Expression());
      }
      if (!AcceptOp(",")) break;
      // A comma right before the closer adds one more omitted argument, so "f(1,)" gives 1, null.
      if (close ? AtOp(close) : AtEndOfStatement()) {
        args->push_back(nullptr);
        break;
      }
    }
  }

  ExprPtr Postfix() {
    ExprPtr e = Primary();
    for (;;) {
      int line = Line();
      // "(" applies only after a name or member, so "(a)(1)" stops after the parenthesized a. "."
      // may also follow a call, as in "f(1).x".
      if (AtOp("(") && (e->kind == ExprKind::Name || e->kind == ExprKind::Member)) {
        Next();
        Nest(line);
        auto a = MakeExpr(ExprKind::Apply, line);
        a->depth = e->depth + 1;
        a->args.push_back(std::move(e));
        Arguments(&a->args, ")");
        ExpectOp(")");
        Unnest();
        // The Apply node's depth also counts its deepest argument, so nesting through arguments is
        // bounded as well.
        for (const ExprPtr& x : a->args)
          if (x) a->depth = std::max(a->depth, x->depth + 1);
        e = std::move(a);
      } else if (AtOp(".") && (e->kind == ExprKind::Name || e->kind == ExprKind::Member ||
                               e->kind == ExprKind::Apply)) {
        Next();
        auto m = MakeExpr(ExprKind::Member, line);
        m->name = Name("member name");
        m->depth = e->depth + 1;
        m->args.push_back(std::move(e));
        e = std::move(m);
      } else {
        break;
      }
      if (e->depth > kMaxExpressionDepth) Throw(kErrTooComplex, line, "Expression too complex");
    }
    return e;
  }

  ExprPtr Primary() {
    const Token& t = Peek();
    int line = t.line;
    if (t.kind == Tok::Number) {
      Next();
      auto e = MakeExpr(ExprKind::Literal, line);
      e->literal = NumberLiteral(t);
      return e;
    }
    if (t.kind == Tok::String) {
      Next();
      auto e = MakeExpr(ExprKind::Literal, line);
      e->literal = Value::str(t.text);
      return e;
    }
    // Parentheses produce no node of their own; they only group.
    if (AcceptOp("(")) {
      Nest(line);
      ExprPtr e = Expression();
      ExpectOp(")");
      Unnest();
      return e;
    }
    if (t.kind == Tok::Ident) {
      std::string k = t.suffix ? std::string() : Key(t.text);
      Value lit;
      bool isLiteral = true;
      // These words are literals only without a suffix; True is -1 and False 0, both as Integer.
      if (k == "true")
        lit = Value::integer(-1);
      else if (k == "false")
        lit = Value::integer(0);
      else if (k == "empty")
        lit = Value();
      else if (k == "null")
        lit = Value::null();
      else if (k == "nothing")
        lit = Value::nothing();
      else
        isLiteral = false;
      if (isLiteral) {
        Next();
        auto e = MakeExpr(ExprKind::Literal, line);
        e->literal = lit;
        return e;
      }
      if (!k.empty() && Reserved().count(k)) Throw(kErrSyntax, line, "Unexpected " + t.text);
      Next();
      auto e = MakeExpr(ExprKind::Name, line);
      e->name = t.text;
      e->suffix = t.suffix;
      return e;
    }
    if (t.kind == Tok::EndLine || t.kind == Tok::End)
      Throw(kErrSyntax, line, "Expected: expression");
    Throw(kErrSyntax, line, "Unexpected " + (t.text.empty() ? std::string("token") : t.text));
  }

  // A suffix forces the type and checks range and integrality, so "40000%" and "1.5%" both fail.
  // Without a suffix an integral number takes the narrowest of Integer and Long, else Double: 100
  // is Integer, 70000 is Long, 3000000000 is Double.
  Value NumberLiteral(const Token& t) {
    double v = t.number;
    switch (t.suffix) {
      case '%':
        if (v < INT16_MIN || v > INT16_MAX || v != std::floor(v))
          Throw(kErrSyntax, t.line, "Overflow in number");
        return Value::integer(static_cast<int64_t>(v));
      case '&':
        if (v < INT32_MIN || v > INT32_MAX || v != std::floor(v))
          Throw(kErrSyntax, t.line, "Overflow in number");
        return Value::longInt(static_cast<int64_t>(v));
      case '!':
        return Value::single(v);
      case '#':
        return Value::dbl(v);
      case '@':
        // Currency is stored as v * 10000, rounded, in an int64, so 1.25@ holds 12500; keeping |v|
        // below 9.2e14 keeps the scaled value below 9.2e18, which fits.
        if (std::fabs(v) >= 9.2e14) Throw(kErrSyntax, t.line, "Overflow in number");
        return Value::currency(static_cast<int64_t>(std::nearbyint(v * 10000)));
      default:
        break;
    }
    if (t.integral && v >= INT16_MIN && v <= INT16_MAX)
      return Value::integer(static_cast<int64_t>(v));
    if (t.integral && v >= INT32_MIN && v <= INT32_MAX)
      return Value::longInt(static_cast<int64_t>(v));
    return Value::dbl(v);
  }

  State& st_;
  int mi_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  // One depth count shared by blocks and expressions; see Nest.
  int nesting_ = 0;
  // Depth of the single-line Ifs being read; while it is nonzero, AtEndOfStatement treats Else as
  // an end.
  int singleLine_ = 0;
  // Line of the last statement that got a stop; see MarkStop.
  int lastStopLine_ = 0;
  bool atModuleLevel_ = true;
  // Tells Exit Sub from Exit Function in the procedure being parsed.
  bool procIsFunction_ = false;
  std::string loops_;  // 'f' For, 'd' Do, 'w' While, innermost last
};

// ---------------------------------------------------------------------------------------
// Resolving names, types and constants.

class Resolver {
 public:
  // Runs once after every module is parsed. It fills prog's records, globals, module vars,
  // parameters and locals, and rewrites expression trees in place.
  explicit Resolver(State& st) : st_(st), prog_(st.prog) {}

  void Run() {
    moduleConsts_.resize(prog_.modules.size());
    moduleVars_.resize(prog_.modules.size());
    // Types come first; they may use literal constants only (no constant is known yet).
    for (size_t t = 0; t < st_.ptypes.size(); ++t) ResolveType(st_.ptypes[t]);
    // Modules are handled in index order, so a module's constant expressions see its own earlier
    // items and global constants from modules handled before it.
    for (size_t m = 0; m < prog_.modules.size(); ++m) ModuleItems(static_cast<int>(m));
    for (size_t p = 0; p < prog_.procedures.size(); ++p) {
      const Procedure& proc = prog_.procedures[p];
      std::string k = Key(proc.name);
      st_.currentModule = proc.module;
      // A procedure name must not repeat another procedure's, a global variable's, a global
      // constant's or a builtin's.
      if (procs_.count(k) || globalVars_.count(k) || globalConsts_.count(k) || FindBuiltin(k))
        Throw(kErrDuplicate, proc.line, "Duplicate definition: " + proc.name);
      procs_[k] = static_cast<int>(p);
      // mainProcedure is set by a Sub whose key is "main"; a Function of that name does not set
      // it.
      if (k == "main" && !proc.isFunction) prog_.mainProcedure = static_cast<int>(p);
    }
    // Every signature is resolved before any body, so a call can be checked against a procedure
    // defined later in the text.
    for (size_t p = 0; p < prog_.procedures.size(); ++p) Signature(static_cast<int>(p));
    for (size_t p = 0; p < prog_.procedures.size(); ++p) Body(static_cast<int>(p));
  }

 private:
  struct LocalName {
    // Param or Local give the slot in index; None marks a procedure-level constant whose value is
    // in constant.
    Where where = Where::None;  // Param or Local; None for a constant
    int index = 0;
    Value constant;
  };

  // Types ----------------------------------------------------------------------------------
  TypeRef TypeFromSuffix(char suffix) {
    TypeRef t;
    switch (suffix) {
      case '%':
        t.base = BaseType::Integer;
        break;
      case '&':
        t.base = BaseType::Long;
        break;
      case '!':
        t.base = BaseType::Single;
        break;
      case '#':
        t.base = BaseType::Double;
        break;
      case '@':
        t.base = BaseType::Currency;
        break;
      case '$':
        t.base = BaseType::String;
        break;
      default:
        break;
    }
    return t;
  }

  TypeRef ResolveTypeName(const PDecl& d, int module) {
    if (d.typeName.empty()) return TypeFromSuffix(d.suffix);
    TypeRef t;
    const std::string& n = d.typeName;
    // Boolean is stored as Integer.
    if (n == "integer" || n == "boolean")
      t.base = BaseType::Integer;
    else if (n == "long")
      t.base = BaseType::Long;
    else if (n == "single")
      t.base = BaseType::Single;
    else if (n == "double")
      t.base = BaseType::Double;
    else if (n == "currency")
      t.base = BaseType::Currency;
    else if (n == "variant")
      t.base = BaseType::Variant;
    else if (n == "object")
      t.base = BaseType::Object;
    else if (n == "string") {
      t.base = BaseType::String;
      if (d.fixedLength) {
        Value v = Constant(*d.fixedLength, module, nullptr);
        int64_t len = 0;
        // Only an Integer or Long value counts as a length; a Double such as 10.5 leaves len at 0
        // and fails.
        if (v.kind == Kind::Integer || v.kind == Kind::Long) len = v.i;
        if (len < 1 || len > 32767) Throw(kErrSyntax, d.line, "Bad fixed string length");
        t.base = BaseType::FixedString;
        t.fixedLength = static_cast<int>(len);
      }
    } else {
      // Only Types resolved so far are found, so a Type can use only Types declared before it, and
      // never itself.
      auto it = records_.find(n);
      if (it == records_.end()) Throw(kErrUnknownType, d.line, "Type not defined: " + d.typeName);
      t.base = BaseType::Record;
      t.recordId = it->second;
    }
    return t;
  }

  // count is the product of the dimension sizes: bounds (1 To 3, 0 To 4) give 3 * 5 = 15. A
  // missing lower bound is 0, and both the count and, for records, count times the record's weight
  // must stay within kMaxStorageElements.
  Shape MakeShape(const PDecl& d, int module,
                  const std::unordered_map<std::string, LocalName>* locals) {
    Shape s;
    s.type = ResolveTypeName(d, module);
    s.isArray = d.isArray;
    int64_t count = 1;
    for (const auto& [lo, hi] : d.bounds) {
      int64_t l = 0, h;
      if (lo) l = IntConstant(*lo, module, locals, d.line);
      h = IntConstant(*hi, module, locals, d.line);
      if (h < l) Throw(kErrSyntax, d.line, "Upper bound below lower bound");
      count *= h - l + 1;
      if (count > kMaxStorageElements) Throw(kErrTooLarge, d.line, "Array too large");
      s.bounds.push_back({static_cast<int>(l), static_cast<int>(h)});
    }
    // Records of arrays of records: the total number of values is bounded too.
    int64_t inner = 1;
    if (s.type.base == BaseType::Record)
      inner = recordWeight_[static_cast<size_t>(s.type.recordId)];
    if (count * inner > kMaxStorageElements) Throw(kErrTooLarge, d.line, "Array too large");
    return s;
  }

  // Any numeric constant is accepted and rounded by nearbyint in the current rounding mode, so 2.5
  // becomes 2 under the default ties-to-even mode; a value outside -32768..32767 fails first.
  int64_t IntConstant(const Expr& e, int module,
                      const std::unordered_map<std::string, LocalName>* locals, int line) {
    Value v = Constant(e, module, locals);
    double x;
    try {
      x = ToDouble(v);
    } catch (const ScriptError&) {
      Throw(kErrConstantRequired, line, "Bounds must be numbers");
    }
    if (!(x >= -32768 && x <= 32767)) Throw(kErrSyntax, line, "Bound out of range");
    return static_cast<int64_t>(std::nearbyint(x));
  }

  // Members are laid out in order: Integer, Long, String give offsets 0, 2 and 6 and a size of 14.
  // weight totals the values a record holds, nested arrays and records multiplied in.
  void ResolveType(const PType& pt) {
    st_.currentModule = pt.module;
    std::string k = Key(pt.name);
    if (records_.count(k)) Throw(kErrDuplicate, pt.line, "Duplicate definition: " + pt.name);
    RecordType rt;
    rt.name = pt.name;
    rt.module = pt.module;
    rt.line = pt.line;
    int64_t weight = 0;
    std::unordered_set<std::string> seen;
    for (const PDecl& d : pt.members) {
      if (!seen.insert(Key(d.name)).second)
        Throw(kErrDuplicate, d.line, "Duplicate definition: " + d.name);
      RecordMember m;
      m.name = d.name;
      WithModule(pt.module, [&] { m.shape = MakeShape(d, pt.module, nullptr); });
      m.offset = rt.size;
      rt.size += MemberSize(m.shape, prog_.records);
      int64_t count = 1;
      for (const auto& b : m.shape.bounds) count *= b.second - b.first + 1;
      int64_t inner = m.shape.type.base == BaseType::Record
                          ? recordWeight_[static_cast<size_t>(m.shape.type.recordId)]
                          : 1;
      weight += count * inner;
      if (weight > kMaxStorageElements || rt.size > (1u << 30))
        Throw(kErrTooLarge, d.line, "Type too large");
      rt.members.push_back(std::move(m));
    }
    if (rt.members.empty()) Throw(kErrSyntax, pt.line, "Type without members");
    records_[k] = static_cast<int>(prog_.records.size());
    // A record's weight is at least 1.
    recordWeight_.push_back(std::max<int64_t>(weight, 1));
    prog_.records.push_back(std::move(rt));
  }

  // currentModule is restored only if f returns; after a throw it still names module for Compile.
  template <typename F>
  void WithModule(int module, F f) {
    int saved = st_.currentModule;
    st_.currentModule = module;
    f();
    st_.currentModule = saved;
  }

  // Constants ------------------------------------------------------------------------------
  Value Constant(const Expr& e, int module,
                 const std::unordered_map<std::string, LocalName>* locals) {
    try {
      switch (e.kind) {
        case ExprKind::Literal:
          return e.literal;
        case ExprKind::Name: {
          std::string k = Key(e.name);
          if (locals) {
            // Names are searched in procedure constants, then this module's constants, then global
            // constants; only these three tables are consulted here.
            auto it = locals->find(k);
            if (it != locals->end() && it->second.where == Where::None) return it->second.constant;
          }
          auto& mc = moduleConsts_[static_cast<size_t>(module)];
          auto it = mc.find(k);
          if (it != mc.end()) return it->second;
          auto g = globalConsts_.find(k);
          if (g != globalConsts_.end()) return g->second;
          break;
        }
        case ExprKind::Binary:
          return ApplyBinary(e.op, Constant(*e.args[0], module, locals),
                             Constant(*e.args[1], module, locals));
        case ExprKind::Negate:
          return ApplyNegate(Constant(*e.args[0], module, locals));
        case ExprKind::Not:
          return ApplyNot(Constant(*e.args[0], module, locals));
        default:
          break;
      }
    } catch (const ScriptError& err) {
      Throw(kErrConstantRequired, e.line, std::string("Constant expression: ") + err.what());
    }
    Throw(kErrConstantRequired, e.line, "Constant expression required");
  }

  Value ConstValue(const PDecl& d, int module,
                   const std::unordered_map<std::string, LocalName>* locals) {
    Value v = Constant(*d.constValue, module, locals);
    // An object value cannot be a constant, even when it comes from Nothing.
    if (v.kind == Kind::Object) Throw(kErrConstantRequired, d.line, "Constant expression required");
    // A declared type, from As or from a suffix, converts the value for storage; Record,
    // FixedString and Object are refused as constant types.
    if (!d.typeName.empty() || d.suffix) {
      TypeRef t = ResolveTypeName(d, module);
      if (t.base == BaseType::Record || t.base == BaseType::FixedString ||
          t.base == BaseType::Object)
        Throw(kErrCompileTypeMismatch, d.line, "Type mismatch");
      try {
        v = ConvertForStorage(v, t);
      } catch (const ScriptError& err) {
        Throw(kErrConstantRequired, d.line, err.what());
      }
    }
    return v;
  }

  // Module level ---------------------------------------------------------------------------
  void ModuleItems(int m) {
    st_.currentModule = m;
    PModule& pm = st_.pmods[static_cast<size_t>(m)];
    auto& consts = moduleConsts_[static_cast<size_t>(m)];
    auto& vars = moduleVars_[static_cast<size_t>(m)];
    Module& mod = prog_.modules[static_cast<size_t>(m)];
    for (PItem& item : pm.items) {
      const PDecl& d = item.decl;
      std::string k = Key(d.name);
      bool dup = consts.count(k) || vars.count(k) || globalConsts_.count(k) ||
                 globalVars_.count(k) || records_.count(k);
      if (dup) Throw(kErrDuplicate, d.line, "Duplicate definition: " + d.name);
      switch (item.kind) {
        case PItem::Const:
          consts[k] = ConstValue(d, m, nullptr);
          break;
        case PItem::GlobalConst:
          globalConsts_[k] = ConstValue(d, m, nullptr);
          break;
        case PItem::Dim: {
          VarDecl v{d.name, MakeShape(d, m, nullptr), d.line};
          vars[k] = static_cast<int>(mod.vars.size());
          mod.vars.push_back(std::move(v));
          break;
        }
        case PItem::Global: {
          VarDecl v{d.name, MakeShape(d, m, nullptr), d.line};
          globalVars_[k] = static_cast<int>(prog_.globals.size());
          prog_.globals.push_back(std::move(v));
          prog_.globalModule.push_back(m);
          break;
        }
      }
    }
  }

  void Signature(int p) {
    Procedure& proc = prog_.procedures[static_cast<size_t>(p)];
    PProc& pp = st_.pprocs[static_cast<size_t>(p)];
    st_.currentModule = proc.module;
    std::unordered_set<std::string> seen;
    for (PParam& pa : pp.params) {
      if (!seen.insert(Key(pa.decl.name)).second)
        Throw(kErrDuplicate, pa.decl.line, "Duplicate definition: " + pa.decl.name);
      Param prm;
      prm.name = pa.decl.name;
      prm.shape = MakeShape(pa.decl, proc.module, nullptr);
      // Arrays and records are passed by reference even without ByRef, and an explicit ByVal on
      // them fails just below.
      prm.byRef = pa.byRef || prm.shape.isArray || prm.shape.type.base == BaseType::Record;
      if (!pa.byRef && (prm.shape.isArray || prm.shape.type.base == BaseType::Record))
        Throw(kErrSyntax, pa.decl.line, "Arrays and records are passed ByRef");
      prm.optional = pa.optional;
      if (pa.optional) {
        if (prm.shape.isArray || prm.shape.type.base == BaseType::Record)
          Throw(kErrSyntax, pa.decl.line, "Optional arrays and records are not supported");
        // A default is a constant converted to the parameter's type. Without one, a Variant
        // parameter gets Missing and any other type gets DefaultValue for its type.
        if (pa.defaultValue) {
          Value v = Constant(*pa.defaultValue, proc.module, nullptr);
          try {
            prm.defaultValue = ConvertForStorage(v, prm.shape.type);
          } catch (const ScriptError& err) {
            Throw(kErrConstantRequired, pa.decl.line, err.what());
          }
        } else if (prm.shape.type.base == BaseType::Variant) {
          prm.defaultValue = Value::missing();
        } else {
          prm.defaultValue = DefaultValue(prm.shape.type);
        }
      }
      proc.params.push_back(std::move(prm));
    }
    // Without As, the result type comes from the name's suffix through TypeFromSuffix.
    if (proc.isFunction) proc.returnType = ResolveTypeName(pp.result, proc.module);
  }

  // Procedure bodies -----------------------------------------------------------------------
  void Body(int p) {
    proc_ = &prog_.procedures[static_cast<size_t>(p)];
    procIndex_ = p;
    module_ = proc_->module;
    st_.currentModule = module_;
    locals_.clear();
    for (size_t i = 0; i < proc_->params.size(); ++i) {
      LocalName ln;
      ln.where = Where::Param;
      ln.index = static_cast<int>(i);
      locals_[Key(proc_->params[i].name)] = ln;
    }
    requireDim_ = st_.options.requireDim || st_.pmods[static_cast<size_t>(module_)].optionExplicit;
    BlockNames(proc_->body);
  }

  void BlockNames(Block& b) {
    for (StmtPtr& s : b) StmtNames(*s);
  }

  void StmtNames(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Nop: {
        auto it = st_.localDecls.find(&s);
        if (it != st_.localDecls.end()) Declarations(it->second);
        break;
      }
      case StmtKind::Assign:
        // The target resolves first, so with x undeclared in "x = x + 1" the implicit declaration
        // comes from the target.
        Target(s.target);
        Rvalue(s.value);
        // Computed after both sides resolved, since AppendsToTarget compares resolved locations
        // and looks for Call nodes.
        s.append = AppendsToTarget(s);
        break;
      case StmtKind::Call:
        CallStatement(s.expr);
        break;
      case StmtKind::Print:
        for (PrintItem& it : s.items)
          if (it.value) Rvalue(it.value);
        break;
      case StmtKind::If:
        for (Branch& br : s.branches) {
          Rvalue(br.cond);
          BlockNames(br.body);
        }
        BlockNames(s.elseBody);
        break;
      case StmtKind::For: {
        Target(s.target);
        // A For counter must be a numeric or Variant scalar; strings, records, objects and whole
        // arrays are refused.
        Shape sh = ShapeOf(*s.target);
        if (sh.isArray ||
            !(sh.type.base == BaseType::Integer || sh.type.base == BaseType::Long ||
              sh.type.base == BaseType::Single || sh.type.base == BaseType::Double ||
              sh.type.base == BaseType::Currency || sh.type.base == BaseType::Variant))
          Throw(kErrCompileTypeMismatch, s.line, "For counter must be numeric");
        Rvalue(s.value);
        Rvalue(s.limit);
        if (s.step) Rvalue(s.step);
        BlockNames(s.body);
        break;
      }
      case StmtKind::Do:
        if (s.expr) Rvalue(s.expr);
        BlockNames(s.body);
        break;
      case StmtKind::Select:
        Rvalue(s.expr);
        for (CaseClause& c : s.cases) {
          for (CaseTest& t : c.tests) {
            Rvalue(t.a);
            if (t.b) Rvalue(t.b);
          }
          BlockNames(c.body);
        }
        break;
      default:
        break;
    }
  }

  // Only resolved Call nodes count, so builtin calls do not stop the append form.
  static bool CallsProcedure(const Expr& e) {
    if (e.kind == ExprKind::Call) return true;
    for (const ExprPtr& a : e.args)
      if (a && CallsProcedure(*a)) return true;
    return false;
  }

  // `x = x & a & b`: the target variable is the leftmost operand of a chain of at most
  // kMaxAppendParts joins whose other operands call no procedure (which could change x).
  static bool AppendsToTarget(const Stmt& s) {
    if (s.target->kind != ExprKind::Var) return false;
    const Expr* e = s.value.get();
    int parts = 0;
    // "s = s & a & b" parses as ((s & a) & b): two parts, and the walk ends at s, which matches
    // the target.
    while (e->kind == ExprKind::Binary && e->op == BinOp::Concat) {
      if (++parts > kMaxAppendParts || CallsProcedure(*e->args[1])) return false;
      e = e->args[0].get();
    }
    return parts > 0 && e->kind == ExprKind::Var && e->loc.where == s.target->loc.where &&
           e->loc.module == s.target->loc.module && e->loc.index == s.target->loc.index;
  }

  void Declarations(std::vector<PDecl>& decls) {
    for (PDecl& d : decls) {
      std::string k = Key(d.name);
      // A local may not reuse a parameter, an earlier local or constant, or the name of the
      // function itself.
      if (locals_.count(k) || (k == Key(proc_->name) && proc_->isFunction))
        Throw(kErrDuplicate, d.line, "Duplicate definition: " + d.name);
      LocalName ln;
      if (d.isConst) {
        ln.where = Where::None;
        // Passing locals_ lets a procedure Const use constants declared earlier in the same
        // procedure.
        ln.constant = ConstValue(d, module_, &locals_);
      } else {
        ln.where = Where::Local;
        ln.index = static_cast<int>(proc_->locals.size());
        proc_->locals.push_back(VarDecl{d.name, MakeShape(d, module_, &locals_), d.line});
      }
      locals_[k] = std::move(ln);
    }
  }

  // What a name means at this place.
  struct Meaning {
    enum Kind { None, Variable, Constant, Procedure, BuiltinFn } kind = None;
    VarLoc loc;
    Value constant;
    int index = -1;
    const BuiltinInfo* builtin = nullptr;
  };

  // Search order: procedure locals and parameters, this module's constants, then its variables,
  // global constants, global variables, procedures, builtins, predefined constants. So a module
  // variable hides a global of the same name, and a script's own name hides a predefined constant.
  Meaning Lookup(const std::string& name) {
    Meaning m;
    std::string k = Key(name);
    auto l = locals_.find(k);
    if (l != locals_.end()) {
      if (l->second.where == Where::None) {
        m.kind = Meaning::Constant;
        m.constant = l->second.constant;
      } else {
        m.kind = Meaning::Variable;
        m.loc.where = l->second.where;
        m.loc.index = l->second.index;
      }
      return m;
    }
    auto& mc = moduleConsts_[static_cast<size_t>(module_)];
    if (auto it = mc.find(k); it != mc.end()) {
      m.kind = Meaning::Constant;
      m.constant = it->second;
      return m;
    }
    auto& mv = moduleVars_[static_cast<size_t>(module_)];
    if (auto it = mv.find(k); it != mv.end()) {
      m.kind = Meaning::Variable;
      m.loc = VarLoc{Where::Module, module_, it->second};
      return m;
    }
    if (auto it = globalConsts_.find(k); it != globalConsts_.end()) {
      m.kind = Meaning::Constant;
      m.constant = it->second;
      return m;
    }
    if (auto it = globalVars_.find(k); it != globalVars_.end()) {
      m.kind = Meaning::Variable;
      m.loc = VarLoc{Where::Global, 0, it->second};
      return m;
    }
    if (auto it = procs_.find(k); it != procs_.end()) {
      m.kind = Meaning::Procedure;
      m.index = it->second;
      return m;
    }
    if (const BuiltinInfo* b = FindBuiltin(k)) {
      m.kind = Meaning::BuiltinFn;
      m.builtin = b;
      return m;
    }
    if (const Value* c = PredefinedConstant(k)) {
      m.kind = Meaning::Constant;
      m.constant = *c;
    }
    return m;
  }

  // Declares an undeclared name as a local variable, or reports it under RequireDim.
  VarLoc Implicit(const Expr& e) {
    // Functions of the dialect written without arguments would otherwise be silent Empty
    // variables.
    std::string key = Key(e.name);
    // Any of these names used as a bare variable is refused instead of being declared.
    if (key == "now" || key == "timer" || key == "err" || key == "erl" || key == "freefile")
      Throw(kErrNotDefined, e.line, e.name + " is not supported by this engine");
    if (requireDim_) Throw(kErrNotDeclared, e.line, "Variable not declared: " + e.name);
    // Implicit declaration stops once a procedure holds more than 10000 locals.
    if (static_cast<int>(proc_->locals.size()) > 10000)
      Throw(kErrTooLarge, e.line, "Too many variables");
    LocalName ln;
    ln.where = Where::Local;
    ln.index = static_cast<int>(proc_->locals.size());
    Shape s;
    // An implicit variable takes its type from the name's suffix.
    s.type = TypeFromSuffix(e.suffix);
    proc_->locals.push_back(VarDecl{e.name, s, e.line});
    locals_[Key(e.name)] = ln;
    return VarLoc{Where::Local, 0, ln.index};
  }

  // Element gives the array's element type as a scalar shape. Member reads e.index, so it needs
  // Storage to have resolved the member first; anything else is not storage and gets a default
  // Shape.
  Shape ShapeOf(const Expr& e) {
    switch (e.kind) {
      case ExprKind::Var: {
        const VarLoc& l = e.loc;
        switch (l.where) {
          case Where::Param:
            return proc_->params[static_cast<size_t>(l.index)].shape;
          case Where::Local:
            return proc_->locals[static_cast<size_t>(l.index)].shape;
          case Where::Result: {
            Shape s;
            s.type = proc_->returnType;
            return s;
          }
          case Where::Module:
            return prog_.modules[static_cast<size_t>(l.module)]
                .vars[static_cast<size_t>(l.index)]
                .shape;
          case Where::Global:
            return prog_.globals[static_cast<size_t>(l.index)].shape;
          case Where::None:
            break;
        }
        break;
      }
      case ExprKind::Element: {
        Shape s;
        s.type = ShapeOf(*e.args[0]).type;
        return s;
      }
      case ExprKind::Member: {
        Shape outer = ShapeOf(*e.args[0]);
        return prog_.records[static_cast<size_t>(outer.type.recordId)]
            .members[static_cast<size_t>(e.index)]
            .shape;
      }
      default:
        break;
    }
    return Shape();  // a value, not storage: Variant
  }

  static bool IsStorage(const Expr& e) {
    return e.kind == ExprKind::Var || e.kind == ExprKind::Element || e.kind == ExprKind::Member;
  }

  // A name used as storage: a variable, an element, a member; implicit declaration allowed.
  void Storage(ExprPtr& e, bool implicitOk) {
    if (e->kind == ExprKind::Name) {
      Meaning m = Lookup(e->name);
      if (m.kind == Meaning::Variable) {
        e->kind = ExprKind::Var;
        e->loc = m.loc;
        return;
      }
      if (m.kind == Meaning::Procedure && m.index == procIndex_ && proc_->isFunction) {
        e->kind = ExprKind::Var;
        e->loc.where = Where::Result;
        return;
      }
      if (m.kind == Meaning::None && implicitOk) {
        e->kind = ExprKind::Var;
        e->loc = Implicit(*e);
        return;
      }
      if (m.kind == Meaning::None)
        Throw(kErrNotDeclared, e->line, "Variable not declared: " + e->name);
      Throw(kErrNotAssignable, e->line, "Not a variable: " + e->name);
    }
    if (e->kind == ExprKind::Member) {
      // The object resolves first, must be a single record and not an array of them, and the
      // member is found by comparing keys.
      Storage(e->args[0], implicitOk);
      Shape outer = ShapeOf(*e->args[0]);
      if (outer.isArray || outer.type.base != BaseType::Record)
        Throw(kErrCompileTypeMismatch, e->line, "Not a record: ." + e->name);
      const RecordType& rt = prog_.records[static_cast<size_t>(outer.type.recordId)];
      std::string k = Key(e->name);
      for (size_t i = 0; i < rt.members.size(); ++i) {
        if (Key(rt.members[i].name) == k) {
          e->index = static_cast<int>(i);
          return;
        }
      }
      Throw(kErrNotDefined, e->line, "Member not defined: " + e->name);
    }
    if (e->kind == ExprKind::Apply) {
      ExprPtr& callee = e->args[0];
      // A name before parentheses must already be a variable, so "a(1) = 2" never declares a
      // implicitly.
      if (callee->kind == ExprKind::Name) {
        Meaning m = Lookup(callee->name);
        if (m.kind != Meaning::Variable)
          Throw(kErrNotAssignable, e->line, "Not an array: " + callee->name);
      }
      Storage(callee, false);
      Shape sh = ShapeOf(*callee);
      if (!sh.isArray) Throw(kErrCompileTypeMismatch, e->line, "Not an array");
      for (size_t i = 1; i < e->args.size(); ++i) {
        if (!e->args[i]) Throw(kErrSyntax, e->line, "Expected: index");
        Rvalue(e->args[i]);
      }
      // Parameters declared as "a()" have no bounds, so any number of indexes passes this check.
      if (!sh.bounds.empty() && e->args.size() - 1 != sh.bounds.size())
        Throw(kErrArgCount, e->line, "Wrong number of dimensions");
      e->kind = ExprKind::Element;
      return;
    }
    Throw(kErrNotAssignable, e->line, "Cannot assign to this expression");
  }

  void Target(ExprPtr& e) {
    Storage(e, true);
    Shape sh = ShapeOf(*e);
    if (sh.isArray) Throw(kErrNotAssignable, e->line, "Cannot assign to a whole array");
  }

  // Applies only under requireSubDecl. The callee must be defined on or before this line in the
  // same module, or be named by a Declare in this module on or before the line.
  void CheckCallAllowed(int callee, int line) {
    if (!st_.options.requireSubDecl) return;
    const Procedure& target = prog_.procedures[static_cast<size_t>(callee)];
    if (target.module == module_ && target.line <= line) return;
    for (const auto& [name, declLine] : st_.pmods[static_cast<size_t>(module_)].declares)
      if (name == Key(target.name) && declLine <= line) return;
    Throw(kErrSubNotDeclared, line, "Sub or Function not declared: " + target.name);
  }

  // Missing trailing arguments are padded with nulls, so f(1) on f(a, Optional b) leaves b to its
  // default. Array and record parameters need storage of the same shape. Other ByRef parameters
  // take storage when CanBeStorage allows and are passed by reference only when the types match
  // exactly; otherwise the argument is evaluated as a value.
  void UserCall(ExprPtr& e, int callee, std::vector<ExprPtr> args) {
    const Procedure& target = prog_.procedures[static_cast<size_t>(callee)];
    CheckCallAllowed(callee, e->line);
    if (args.size() > target.params.size())
      Throw(kErrArgCount, e->line, "Wrong number of arguments: " + target.name);
    for (size_t i = 0; i < target.params.size(); ++i) {
      const Param& prm = target.params[i];
      if (i >= args.size()) args.emplace_back();
      ExprPtr& a = args[i];
      if (!a) {
        if (!prm.optional) Throw(kErrArgCount, e->line, "Argument not optional: " + prm.name);
        continue;
      }
      if (prm.shape.isArray || prm.shape.type.base == BaseType::Record) {
        if (!(a->kind == ExprKind::Name || a->kind == ExprKind::Member ||
              a->kind == ExprKind::Apply))
          Throw(kErrCompileTypeMismatch, a->line, "ByRef argument type mismatch: " + prm.name);
        Storage(a, false);
        Shape sh = ShapeOf(*a);
        if (sh.isArray != prm.shape.isArray || sh.type != prm.shape.type)
          Throw(kErrCompileTypeMismatch, a->line, "ByRef argument type mismatch: " + prm.name);
        a->ref = true;
        continue;
      }
      bool storageLike =
          a->kind == ExprKind::Name || a->kind == ExprKind::Member || a->kind == ExprKind::Apply;
      if (prm.byRef && storageLike && CanBeStorage(*a)) {
        Storage(a, true);
        Shape sh = ShapeOf(*a);
        if (sh.isArray) Throw(kErrCompileTypeMismatch, a->line, "Array given for " + prm.name);
        a->ref = sh.type == prm.shape.type;  // else a converted copy
        continue;
      }
      Rvalue(a);
    }
    // Replaces the Apply or Name node with a Call that holds the procedure index and arguments
    // lined up with its parameters.
    e = MakeExpr(ExprKind::Call, e->line);
    e->index = callee;
    e->args = std::move(args);
  }

  // Whether a Name/Member/Apply expression denotes storage (and not a call or a constant).
  bool CanBeStorage(const Expr& a) {
    const Expr* root = &a;
    while (root->kind == ExprKind::Member || root->kind == ExprKind::Apply)
      root = root->args[0].get();
    if (root->kind != ExprKind::Name) return false;
    Meaning m = Lookup(root->name);
    if (m.kind == Meaning::Variable) return true;
    if (m.kind == Meaning::None) return a.kind == ExprKind::Name;  // implicit variable
    if (m.kind == Meaning::Procedure && m.index == procIndex_ && proc_->isFunction)
      return a.kind == ExprKind::Name;
    return false;
  }

  void BuiltinCall(ExprPtr& e, const BuiltinInfo* b, std::vector<ExprPtr> args, bool statement) {
    // A builtin marked only as a function cannot stand as a statement, and one marked only as a
    // statement cannot give a value; MsgBox is both.
    if (statement ? !b->statement : !b->function)
      Throw(kErrSyntax, e->line,
            std::string(statement ? "Not a statement: " : "Not a function: ") + b->name);
    if (static_cast<int>(args.size()) < b->minArgs || static_cast<int>(args.size()) > b->maxArgs)
      Throw(kErrArgCount, e->line, std::string("Wrong number of arguments: ") + b->name);
    for (size_t i = 0; i < args.size(); ++i) {
      // Only arguments past minArgs may be omitted: "Mid(s, , 3)" fails because index 1 is below
      // 2.
      if (!args[i]) {
        if (static_cast<int>(i) < b->minArgs)
          Throw(kErrArgCount, e->line, std::string("Argument not optional: ") + b->name);
        continue;
      }
      // The argument of IsMissing must be storage; it is not evaluated as a value.
      if (b->id == Builtin::IsMissing) {
        Storage(args[i], false);
        continue;
      }
      // A bare array name is looked at as a whole by these.
      if ((b->id == Builtin::IsArray || b->id == Builtin::VarType || b->id == Builtin::TypeName) &&
          args[i]->kind == ExprKind::Name && IsArrayName(args[i]->name)) {
        Storage(args[i], false);
        continue;
      }
      Rvalue(args[i]);
    }
    e = MakeExpr(ExprKind::Builtin, e->line);
    e->index = static_cast<int>(b->id);
    e->args = std::move(args);
  }

  // Checks the shape through a temporary Var node, so the name's own expression is not rewritten.
  bool IsArrayName(const std::string& name) {
    Meaning m = Lookup(name);
    if (m.kind != Meaning::Variable) return false;
    Expr probe;
    probe.kind = ExprKind::Var;
    probe.loc = m.loc;
    return ShapeOf(probe).isArray;
  }

  // Statements and functions of the dialect that this engine does not provide: a call of
  // one that the script does not define itself says so.
  static void RefuseUnsupportedName(const Expr& callee) {
    static const std::unordered_set<std::string> kNames = {
        "return",    "kill",       "randomize", "error",       "stop",         "lset",
        "rset",      "chdir",      "mkdir",     "rmdir",       "beep",         "seek",
        "lock",      "unlock",     "reset",     "width",       "name",         "rnd",
        "format",    "now",        "date",      "time",        "timer",        "dateserial",
        "datevalue", "timeserial", "year",      "month",       "day",          "weekday",
        "hour",      "minute",     "second",    "eof",         "lof",          "loc",
        "freefile",  "dir",        "filelen",   "isdate",      "isobject",     "split",
        "join",      "filter",     "array",     "lbound",      "ubound",       "cbool",
        "cbyte",     "cdate",      "cvar",      "err",         "erl",          "environ",
        "shell",     "doevents",   "sendkeys",  "appactivate", "createobject", "getobject",
        "input",     "fileexists"};
    if (kNames.count(Key(callee.name)))
      Throw(kErrNotDefined, callee.line, callee.name + " is not supported by this engine");
  }

  // A Sub or Function used as a statement, with a Function's value dropped, or a builtin that
  // allows statement use. A variable or constant used this way ends with "Expected: =".
  void CallStatement(ExprPtr& e) {
    // e is Apply(callee, args...)
    ExprPtr& callee = e->args[0];
    if (callee->kind != ExprKind::Name) Throw(kErrSyntax, e->line, "Expected: procedure name");
    std::vector<ExprPtr> args;
    for (size_t i = 1; i < e->args.size(); ++i) args.push_back(std::move(e->args[i]));
    Meaning m = Lookup(callee->name);
    if (m.kind == Meaning::Procedure) return UserCall(e, m.index, std::move(args));
    if (m.kind == Meaning::BuiltinFn) return BuiltinCall(e, m.builtin, std::move(args), true);
    if (m.kind == Meaning::None) {
      RefuseUnsupportedName(*callee);
      Throw(kErrNotDefined, e->line, "Sub or Function not defined: " + callee->name);
    }
    Throw(kErrSyntax, e->line, "Expected: =");
  }

  void Rvalue(ExprPtr& e) {
    switch (e->kind) {
      case ExprKind::Literal:
        return;
      case ExprKind::Name: {
        Meaning m = Lookup(e->name);
        switch (m.kind) {
          case Meaning::Variable:
            e->kind = ExprKind::Var;
            e->loc = m.loc;
            return;
          case Meaning::Constant:
            e->kind = ExprKind::Literal;
            e->literal = m.constant;
            return;
          case Meaning::Procedure:
            // Inside a function, its own bare name reads the result slot instead of calling it.
            if (m.index == procIndex_ && proc_->isFunction) {
              e->kind = ExprKind::Var;
              e->loc.where = Where::Result;
              return;
            }
            if (!prog_.procedures[static_cast<size_t>(m.index)].isFunction)
              Throw(kErrCompileTypeMismatch, e->line, "A Sub gives no value: " + e->name);
            // Elsewhere a bare function name is a call with no arguments.
            return UserCall(e, m.index, {});
          case Meaning::BuiltinFn:
            return BuiltinCall(e, m.builtin, {}, false);
          case Meaning::None:
            e->kind = ExprKind::Var;
            e->loc = Implicit(*e);
            return;
        }
        return;
      }
      case ExprKind::Apply: {
        ExprPtr& callee = e->args[0];
        if (callee->kind == ExprKind::Name) {
          Meaning m = Lookup(callee->name);
          std::vector<ExprPtr> args;
          // A procedure or builtin followed by parentheses is a call; a variable followed by them
          // is an element, handled by Storage below.
          if (m.kind == Meaning::Procedure || m.kind == Meaning::BuiltinFn) {
            for (size_t i = 1; i < e->args.size(); ++i) args.push_back(std::move(e->args[i]));
            if (m.kind == Meaning::BuiltinFn)
              return BuiltinCall(e, m.builtin, std::move(args), false);
            if (!prog_.procedures[static_cast<size_t>(m.index)].isFunction)
              Throw(kErrCompileTypeMismatch, e->line, "A Sub gives no value: " + callee->name);
            return UserCall(e, m.index, std::move(args));
          }
          if (m.kind == Meaning::None) {
            RefuseUnsupportedName(*callee);
            Throw(kErrNotDefined, e->line, "Sub, Function or array not defined: " + callee->name);
          }
          if (m.kind == Meaning::Constant)
            Throw(kErrCompileTypeMismatch, e->line, "Not an array: " + callee->name);
        }
        Storage(e, false);
        return;
      }
      // A member read resolves like storage: the object must be a record and the member must
      // exist.
      case ExprKind::Member:
        Storage(e, false);
        return;
      case ExprKind::IsNothing:
        Rvalue(e->args[0]);
        Rvalue(e->args[1]);
        return;
      case ExprKind::Binary:
      case ExprKind::Negate:
      case ExprKind::Not:
        for (ExprPtr& a : e->args) Rvalue(a);
        return;
      default:
        return;
    }
  }

  State& st_;
  Program& prog_;
  // Type name key to index in prog.records, holding only Types resolved so far.
  std::unordered_map<std::string, int> records_;
  // Indexed like prog.records.
  std::vector<int64_t> recordWeight_;  // values one record holds, nested arrays counted
  // Indexed by module; each map holds the constants declared at that module's level.
  std::vector<std::unordered_map<std::string, Value>> moduleConsts_;
  // Indexed by module; key to index in that module's vars.
  std::vector<std::unordered_map<std::string, int>> moduleVars_;
  // Filled in module order as ModuleItems reaches each Global Const or Public Const.
  std::unordered_map<std::string, Value> globalConsts_;
  // Key to index in prog.globals and prog.globalModule.
  std::unordered_map<std::string, int> globalVars_;
  // Key to index in prog.procedures for every procedure in the program.
  std::unordered_map<std::string, int> procs_;
  // The procedure whose body is being walked; Body sets it before any lookup.
  Procedure* proc_ = nullptr;
  int procIndex_ = -1;
  int module_ = 0;
  bool requireDim_ = false;
  // Names of the current procedure: parameters first, then locals and constants as they are
  // declared.
  std::unordered_map<std::string, LocalName> locals_;
};

}  // namespace

CompileResult Compile(std::string_view text, const std::string& fileName,
                      const CompileOptions& options, IncludeLoader* includes) {
  CompileResult result;
  State st;
  st.options = options;
  st.loader = includes;
  try {
    // The given text is module 0, and includes are added as parsing meets them.
    ModuleParser::AddModule(st, fileName);
    ModuleParser::ParseModuleText(st, 0, text);
    Resolver r(st);
    r.Run();
  } catch (const CompileFail& f) {
    // currentModule still names the module where the failure happened, since each stage sets it
    // before its work and does not restore it on a throw. The description is cut to 120
    // characters.
    const Module& m = st.prog.modules[static_cast<size_t>(st.currentModule)];
    result.error.number = f.number;
    result.error.line = f.line;
    result.error.moduleId = m.id;
    result.error.moduleName = m.name;
    result.error.fileName = m.fileName;
    result.error.description = f.text.substr(0, 120);
    return result;
  } catch (const std::bad_alloc&) {
    result.error.number = kErrOutOfMemory;
    result.error.moduleId = 1;
    result.error.description = RunErrorText(kErrOutOfMemory);
    return result;
  } catch (const std::exception& e) {
    result.error.number = kErrTooLarge;
    result.error.moduleId = 1;
    result.error.description = std::string("Cannot compile: ") + e.what();
    result.error.description.resize(std::min<size_t>(result.error.description.size(), 120));
    return result;
  }
  // localDecls is needed only by the Resolver and is dropped before the program is shared.
  st.localDecls.clear();
  result.program = std::make_shared<const Program>(std::move(st.prog));
  return result;
}

}  // namespace qx::interp
