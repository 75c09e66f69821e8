/*
 * Runs a compiled Program by walking its statement and expression trees directly. Interpreter
 * keeps the state that outlives one call: global and module storage, the stack of Frames,
 * breakpoint flags and the stop and pause flags. Run builds a Runner, which creates that storage,
 * finds the entry Sub and calls it through CallProcedure; each call pushes a Frame, runs its body
 * through ExecBlock and Exec, and pops it. Every statement first passes AtLine, which applies stop
 * requests, the statement budget and debugger pauses. ScriptError, StopSignal and EndSignal unwind
 * to Runner::Run, which turns them into a RunResult.
 */
#include "core/interp/Interpreter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <new>

#include "core/interp/RunThread.h"

namespace qx::interp {

// The state of one procedure call, kept on Interpreter::frames_ while the call runs and reused
// from Runner::spare_ afterwards.
struct Interpreter::Frame {
  // The procedure being run; `procIndex` is its index in Program::procedures.
  const Procedure* proc = nullptr;
  int procIndex = -1;
  // Own copies of the arguments first, then the locals, then the function result.
  std::vector<Value> slots;
  // A ByRef argument points into the caller's storage (from LValue); every other parameter points
  // at its own slot, so Slot reads both kinds the same way.
  std::vector<Value*> params;  // where each argument lives: a slot, or the caller's storage
  // A number unique to each call of the run, from Runner::serial_; Pause compares it to tell
  // whether the procedure changed since the last pause.
  uint32_t serial = 0;
  // The line of the statement now running, written by AtLine; Run reads it from the top frame to
  // place an error or a stop.
  int line = 0;
  // Charged by Budget while the call's locals and result are made, and subtracted from the run
  // total when the call returns.
  int64_t storage = 0;  // values allocated for this call's locals
};

namespace {

// Thrown to unwind the whole run; Runner::Run catches them by type and reports Stopped or Ended
// rather than an error.
struct StopSignal {};
struct EndSignal {};

// How a block ended. ExitFor and ExitDo pass up through enclosing blocks until a loop of that kind
// takes them; ExitProc passes up to CallProcedure.
enum class Flow : uint8_t { Normal, ExitFor, ExitDo, ExitProc };
// Into pauses at the next stop line; Over pauses when the frame depth is at most the depth where
// the step began, so calls are run through; Out pauses only once the depth is below it.
enum class StepMode : uint8_t { None, Into, Over, Out };

// 4 × 2^18, so 1,048,576 values live at one time in a run.
constexpr int64_t kMaxRunStorage = 4 * kMaxStorageElements;  // values of a whole run
// Used when RunOptions::maxCallDepth is zero or negative.
constexpr int kDefaultCallDepth = 100000;
// At most this many returned frames are kept for reuse; more are freed.
constexpr size_t kSpareFrames = 64;
// Bounds the index buffer of an element access; an access with more subscripts is a subscript
// error.
constexpr size_t kMaxDimensions = 8;
// Stack left unused below the limit: what the deepest statement and expression nesting
// may take between two calls.
constexpr size_t kStackReserve = 4u << 20;
// Stack a run may use when it must run on the caller's thread.
constexpr size_t kCallerStackBytes = 384 * 1024;

// Print writes a number with a blank before it when it is not negative and a blank after
// it, so that numbers joined with `;` stay apart.
bool SameName(const std::string& a, const std::string& b) {
  // Case-insensitive by byte, folding only through std::tolower of each unsigned char; used to
  // match RunOptions::entry, so "main" finds "Main".
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// For example 5 becomes " 5 " and -5 becomes "-5 ". Null and objects print as words; arrays,
// records and Missing values cannot be printed and fail with a type mismatch.
std::string PrintText(const Value& v) {
  if (v.isNumeric()) {
    std::string text = ToText(v);
    if (text[0] != '-') text.insert(text.begin(), ' ');
    text += ' ';
    return text;
  }
  switch (v.kind) {
    case Kind::Null:
      return "Null";
    case Kind::Object:
      return "Nothing";
    case Kind::Array:
    case Kind::Record:
    case Kind::Missing:
      Fail(kErrTypeMismatch);
    default:
      return ToText(v);
  }
}

}  // namespace

// Unlike PrintText it never fails and adds no blanks: Missing gives "Missing" and arrays and
// records give an empty text.
std::string DisplayText(const Value& v) {
  switch (v.kind) {
    case Kind::Null:
      return "Null";
    case Kind::Object:
      return "Nothing";
    case Kind::Missing:
      return "Missing";
    case Kind::Array:
    case Kind::Record:
      return "";
    default:
      return ToText(v);
  }
}

// Executes one run of the Interpreter's program. It reads the Program, writes the Interpreter's
// storage and frames, and keeps the counters a run needs: statements, storage, call serials, step
// state and open Print output.
class Runner {
 public:
  // `maxDepth_` limits the number of frames; `stackBytes` is the native stack CheckStack lets the
  // run use.
  Runner(Interpreter& in, const RunOptions& opt, size_t stackBytes)
      : in_(in),
        prog_(*in.program_),
        opt_(opt),
        host_(in.host_),
        debug_(in.debug_),
        stackBytes_(stackBytes),
        maxDepth_(opt.maxCallDepth > 0 ? opt.maxCallDepth : kDefaultCallDepth) {}

  // The address of the local `base` marks the stack start that CheckStack measures from, so Run
  // must be the outermost Runner method on this thread. A startPaused run begins in Into mode and
  // pauses at its first stop line.
  RunResult Run() {
    RunResult result;
    char base = 0;
    stackBase_ = reinterpret_cast<uintptr_t>(&base);
    if (opt_.startPaused) step_ = StepMode::Into;
    try {
      try {
        // Globals and then each module's variables are made in declaration order, so their indices
        // match Program::globals and Module::vars, which Slot relies on.
        for (const VarDecl& g : prog_.globals)
          in_.globals_.push_back(MakeStorage(g.shape, nullptr));
        for (const Module& m : prog_.modules) {
          in_.moduleVars_.emplace_back();
          for (const VarDecl& v : m.vars)
            in_.moduleVars_.back().push_back(MakeStorage(v.shape, nullptr));
        }
        // With an entry name, the loop keeps going after a match, so the last Sub of that name
        // wins; Functions are never chosen.
        int entry = prog_.mainProcedure;
        if (!opt_.entry.empty()) {
          entry = -1;
          for (size_t k = 0; k < prog_.procedures.size(); ++k)
            if (!prog_.procedures[k].isFunction && SameName(prog_.procedures[k].name, opt_.entry))
              entry = static_cast<int>(k);
        }
        if (entry < 0) {
          result.status = RunResult::Failed;
          result.error = opt_.entry.empty()
                             ? Diag(1, 0, kErrNoMain, "Sub Main not defined")
                             : Diag(1, 0, kErrNoMain, "Sub " + opt_.entry + " not defined");
          return result;
        }
        // The entry is called with no arguments, so it may only have Optional parameters.
        const Procedure& main = prog_.procedures[static_cast<size_t>(entry)];
        for (const Param& p : main.params)
          if (!p.optional) {
            result.status = RunResult::Failed;
            result.error = Diag(main.module + 1, main.line, kErrArgNotOptional,
                                "Sub " + main.name + " cannot take arguments");
            return result;
          }
        // A call expression with no arguments is built on the spot, so CallProcedure gives every
        // Optional parameter its default value.
        Expr call;
        call.kind = ExprKind::Call;
        call.index = entry;
        call.line = main.line;
        CallProcedure(call);
        result.status = RunResult::Completed;
      } catch (const std::bad_alloc&) {
        throw ScriptError(kErrOutOfMemory, RunErrorText(kErrOutOfMemory));
      } catch (const std::length_error&) {
        throw ScriptError(kErrStringSpace, RunErrorText(kErrStringSpace));
      }
    } catch (const EndSignal&) {
      result.status = RunResult::Ended;
    } catch (const StopSignal&) {
      result.status = RunResult::Stopped;
      // The frames are still on the stack here because an exception leaves CallProcedure before it
      // pops, so the top frame names where the run stood.
      if (!in_.frames_.empty())  // where the run stood
        result.error =
            Diag(in_.frames_.back()->proc->module + 1, in_.frames_.back()->line, 0, "Stopped");
    } catch (const ScriptError& e) {
      result.status = RunResult::Failed;
      int module = 1, line = 0;
      if (!in_.frames_.empty()) {
        module = in_.frames_.back()->proc->module + 1;
        line = in_.frames_.back()->line;
      }
      result.error = Diag(module, line, e.number, e.what());
    } catch (const std::exception& e) {
      // Anything else (a host callback that threw) ends the run as an error, not a crash.
      result.status = RunResult::Failed;
      int module = 1, line = 0;
      if (!in_.frames_.empty()) {
        module = in_.frames_.back()->proc->module + 1;
        line = in_.frames_.back()->line;
      }
      // A host exception's text is cut to 120 characters.
      result.error = Diag(module, line, kErrIllegalCall, std::string(e.what()).substr(0, 120));
    }
    // Print output that a trailing separator left open is written in every outcome; an exception
    // from the host at this point is dropped so the result stands.
    try {
      FlushPrint();
    } catch (const std::exception&) {
    }
    // Frames of calls that were unwound by an exception are dropped here, so Variables shows no
    // procedure after the run.
    in_.frames_.clear();
    return result;
  }

 private:
  // `moduleId` counts from 1, as in Diagnostic; the module and file names are filled in only when
  // the program has a module of that id.
  Diagnostic Diag(int moduleId, int line, int number, const std::string& text) {
    Diagnostic d;
    d.number = number;
    d.line = line;
    d.moduleId = moduleId;
    if (const Module* m = prog_.moduleById(moduleId)) {
      d.moduleName = m->name;
      d.fileName = m->fileName;
    }
    d.description = text;
    return d;
  }

  // Storage ------------------------------------------------------------------------------
  void Budget(int64_t n, int64_t* counter) {
    // Charges n values both to the whole run and, when given, to a call's counter. It also counts
    // one statement for every 1024 values set up: with 1000 already allocated, n = 100 gives
    // before 0 and after 1100 / 1024 = 1, so one statement is added. storageUsed_ goes down on
    // return; allocated_ never does.
    storageUsed_ += n;
    if (counter) *counter += n;
    if (storageUsed_ > kMaxRunStorage) Fail(kErrOutOfMemory);
    // Setting up storage is work too: every 1024 values count as a statement of the budget.
    uint64_t before = allocated_ / 1024;
    allocated_ += static_cast<uint64_t>(n);
    statements_ += allocated_ / 1024 - before;
    if (opt_.maxStatements && statements_ > opt_.maxStatements) Fail(kErrStatementLimit);
  }

  // A scalar costs one value. A record costs nothing itself; each field is charged through
  // MakeStorage.
  Value MakeScalar(const TypeRef& t, int64_t* counter) {
    if (t.base != BaseType::Record) {
      Budget(1, counter);
      return DefaultValue(t);
    }
    const RecordType& rt = prog_.records[static_cast<size_t>(t.recordId)];
    Value v;
    v.kind = Kind::Record;
    v.record = std::make_unique<RecordData>();
    v.record->recordId = t.recordId;
    for (const RecordMember& m : rt.members)
      v.record->fields.push_back(MakeStorage(m.shape, counter));
    return v;
  }

  // The element count is the product of (upper - lower + 1) over the bounds: (0,9) and (1,3) give
  // 10 × 3 = 30. The count is charged before the room is reserved, then one prototype is made
  // (charged on its own) and copied into every element. For records the other n - 1 copies are
  // charged at the field count each: 10 records of 3 scalar fields cost 10 + 3 + 9 × 3 = 40.
  Value MakeStorage(const Shape& s, int64_t* counter) {
    if (!s.isArray) return MakeScalar(s.type, counter);
    Value v;
    v.kind = Kind::Array;
    v.array = std::make_unique<ArrayData>();
    v.array->element = s.type;
    v.array->bounds = s.bounds;
    size_t n = 1;
    for (const auto& b : s.bounds) n *= static_cast<size_t>(b.second - b.first + 1);
    Budget(static_cast<int64_t>(n), counter);
    v.array->elements.reserve(n);
    Value proto = MakeScalar(s.type, counter);
    if (s.type.base == BaseType::Record)
      Budget(static_cast<int64_t>(n - 1) * static_cast<int64_t>(proto.record->fields.size()),
             counter);
    for (size_t k = 0; k < n; ++k) v.array->elements.push_back(proto);
    return v;
  }

  // Copies a record into record storage of the same type without replacing the storage, so
  // that references to its members stay valid.
  static void CopyInto(Value& dst, const Value& src) {
    // Arrays and records are walked member by member, indexing `src` by the positions of `dst`, so
    // both must have the same shape; other values are plain copies.
    if (dst.kind == Kind::Record && src.kind == Kind::Record) {
      for (size_t k = 0; k < dst.record->fields.size(); ++k)
        CopyInto(dst.record->fields[k], src.record->fields[k]);
    } else if (dst.kind == Kind::Array && src.kind == Kind::Array) {
      for (size_t k = 0; k < dst.array->elements.size(); ++k)
        CopyInto(dst.array->elements[k], src.array->elements[k]);
    } else {
      dst = src;
    }
  }

  // The fast paths write only the number fields and keep dst's kind, so storage of a declared
  // Integer, Long or Double type must already hold that kind; a Long slot given an Integer stays a
  // Long. A Variant takes the new kind, and its text is cleared, unless it holds an array or
  // record. A record must be of the declared record type; assigning a record to itself does
  // nothing.
  void Assign(Value* dst, const TypeRef& t, const Value& v) {
    // Numbers into numeric storage that holds them as they are: no conversion.
    switch (t.base) {
      case BaseType::Integer:
        if (v.kind == Kind::Integer) {
          dst->i = v.i;
          return;
        }
        break;
      case BaseType::Long:
        if (v.kind == Kind::Integer || v.kind == Kind::Long) {
          dst->i = v.i;
          return;
        }
        break;
      case BaseType::Double:
        if (v.kind == Kind::Double) {
          dst->d = v.d;
          return;
        }
        break;
      case BaseType::Variant:
        if (v.isNumeric() && !dst->array && !dst->record) {
          dst->kind = v.kind;
          dst->i = v.i;
          dst->d = v.d;
          dst->s.clear();
          return;
        }
        break;
      default:
        break;
    }
    if (t.base == BaseType::Record) {
      if (v.kind != Kind::Record || v.record->recordId != t.recordId) Fail(kErrTypeMismatch);
      if (dst != &v) CopyInto(*dst, v);
      return;
    }
    *dst = ConvertForStorage(v, t);
  }

  // Only valid while a call is running: frames_ must not be empty.
  Interpreter::Frame& Top() { return *in_.frames_.back(); }

  // The storage of a variable; its declared type into *type unless that is null.
  Value* Slot(const VarLoc& loc, TypeRef* type) {
    // Locals follow the parameters in the frame's slots, and a function's result is the last slot.
    // Parameters go through `params`, so a ByRef one yields the caller's storage. Module and
    // global storage is shared by every frame.
    switch (loc.where) {
      case Where::Param: {
        Interpreter::Frame& f = Top();
        if (type) *type = f.proc->params[static_cast<size_t>(loc.index)].shape.type;
        return f.params[static_cast<size_t>(loc.index)];
      }
      case Where::Local: {
        Interpreter::Frame& f = Top();
        if (type) *type = f.proc->locals[static_cast<size_t>(loc.index)].shape.type;
        return &f.slots[f.proc->params.size() + static_cast<size_t>(loc.index)];
      }
      case Where::Result: {
        Interpreter::Frame& f = Top();
        if (type) *type = f.proc->returnType;
        return &f.slots.back();
      }
      case Where::Module:
        if (type)
          *type = prog_.modules[static_cast<size_t>(loc.module)]
                      .vars[static_cast<size_t>(loc.index)]
                      .shape.type;
        return &in_.moduleVars_[static_cast<size_t>(loc.module)][static_cast<size_t>(loc.index)];
      case Where::Global:
        if (type) *type = prog_.globals[static_cast<size_t>(loc.index)].shape.type;
        return &in_.globals_[static_cast<size_t>(loc.index)];
      case Where::None:
        break;
    }
    // A location of no known kind is reported as an illegal call.
    Fail(kErrIllegalCall);
  }

  // An array index: a whole-number variable or literal is read without making a value.
  int Index(const Expr& e) {
    // An Integer or Long is read directly from its number; any other value goes through ToLong.
    // The result is narrowed to int before it reaches the array.
    if (e.kind == ExprKind::Var || e.kind == ExprKind::Literal) {
      const Value* v = e.kind == ExprKind::Var ? Slot(e.loc, nullptr) : &e.literal;
      if (v->kind == Kind::Integer || v->kind == Kind::Long) return static_cast<int>(v->i);
      return static_cast<int>(ToLong(*v));
    }
    return static_cast<int>(ToLong(Eval(e)));
  }

  // The storage an expression names; its declared type into *type unless that is null.
  Value* LValue(const Expr& e, TypeRef* type) {
    // An element access holds the array in args[0] and one subscript per later argument. A null
    // from `at` is reported as a subscript error. A member access holds the record in args[0] and
    // the field position in `index`, which is checked against the record's fields.
    switch (e.kind) {
      case ExprKind::Var:
        return Slot(e.loc, type);
      case ExprKind::Element: {
        Value* arr = LValue(*e.args[0], nullptr);
        if (arr->kind != Kind::Array || !arr->array) Fail(kErrTypeMismatch);
        int idx[kMaxDimensions];
        size_t n = e.args.size() - 1;
        if (n > kMaxDimensions) Fail(kErrSubscript);
        for (size_t k = 0; k < n; ++k) idx[k] = Index(*e.args[k + 1]);
        Value* v = arr->array->at(idx, n);
        if (!v) Fail(kErrSubscript);
        if (type) *type = arr->array->element;
        return v;
      }
      case ExprKind::Member: {
        Value* rec = LValue(*e.args[0], nullptr);
        if (rec->kind != Kind::Record || !rec->record ||
            e.index >= static_cast<int>(rec->record->fields.size()))
          Fail(kErrTypeMismatch);
        if (type)
          *type = prog_.records[static_cast<size_t>(rec->record->recordId)]
                      .members[static_cast<size_t>(e.index)]
                      .shape.type;
        return &rec->record->fields[static_cast<size_t>(e.index)];
      }
      default:
        Fail(kErrIllegalCall);
    }
  }

  // Expressions --------------------------------------------------------------------------
  // A variable or literal operand is used where it is; anything else is evaluated into
  // `room`.
  const Value& Operand(const Expr& e, Value& room) {
    // The reference returned may point into variable storage, so it must be used before anything
    // can change that storage; an array variable is rejected here.
    if (e.kind == ExprKind::Literal) return e.literal;
    if (e.kind == ExprKind::Var) {
      const Value* v = Slot(e.loc, nullptr);
      if (v->kind == Kind::Array) Fail(kErrTypeMismatch);
      return *v;
    }
    room = Eval(e);
    return room;
  }

  // A condition: a comparison of whole numbers is decided without making a value.
  bool Test(const Expr& e) {
    // Only a comparison whose right side is a literal or variable takes the fast path. When both
    // operands are Integer or Long, their numbers are compared directly, as in `i < 10`; otherwise
    // ApplyBinary decides, and ToBool turns its value into a bool.
    if (e.kind == ExprKind::Binary && e.op >= BinOp::Eq && e.op <= BinOp::Ge) {
      const Expr& l = *e.args[0];
      const Expr& r = *e.args[1];
      if (r.kind == ExprKind::Literal || r.kind == ExprKind::Var) {
        Value roomL, roomR;
        const Value& a = Operand(l, roomL);
        const Value& b = Operand(r, roomR);
        if ((a.kind == Kind::Integer || a.kind == Kind::Long) &&
            (b.kind == Kind::Integer || b.kind == Kind::Long)) {
          switch (e.op) {
            case BinOp::Eq:
              return a.i == b.i;
            case BinOp::Ne:
              return a.i != b.i;
            case BinOp::Lt:
              return a.i < b.i;
            case BinOp::Gt:
              return a.i > b.i;
            case BinOp::Le:
              return a.i <= b.i;
            default:
              return a.i >= b.i;
          }
        }
        return ToBool(ApplyBinary(e.op, a, b));
      }
    }
    return ToBool(Eval(e));
  }

  // A variable, element or member is copied out of its storage; an array as a whole is not a value
  // here and fails with a type mismatch.
  Value Eval(const Expr& e) {
    switch (e.kind) {
      case ExprKind::Literal:
        return e.literal;
      case ExprKind::Var:
      case ExprKind::Element:
      case ExprKind::Member: {
        const Value* v = LValue(e, nullptr);
        if (v->kind == Kind::Array) Fail(kErrTypeMismatch);
        return *v;
      }
      case ExprKind::Binary: {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        Value roomL, roomR;
        // The left operand is read in place only when the right one cannot change it.
        if (r.kind == ExprKind::Literal || r.kind == ExprKind::Var)
          return ApplyBinary(e.op, Operand(l, roomL), Operand(r, roomR));
        // A right operand such as a call could assign to the variable the left names, as in `x +
        // F()`, so the left is copied before the right runs.
        roomL = Eval(l);
        return ApplyBinary(e.op, roomL, Operand(r, roomR));
      }
      case ExprKind::Negate:
        return ApplyNegate(Eval(*e.args[0]));
      case ExprKind::Not:
        return ApplyNot(Eval(*e.args[0]));
      case ExprKind::IsNothing: {
        Value a = Eval(*e.args[0]);
        Value b = Eval(*e.args[1]);
        // Both sides must be objects; the result is always True (-1).
        if (a.kind != Kind::Object || b.kind != Kind::Object) Fail(kErrTypeMismatch);
        return Value::integer(-1);  // every object of this engine is Nothing
      }
      case ExprKind::Builtin:
        return CallBuiltin(e);
      case ExprKind::Call:
        return CallProcedure(e);
      default:
        Fail(kErrIllegalCall);
    }
  }

  // Null both for an argument position beyond those given and for an omitted argument, which the
  // tree holds as a null pointer.
  const Expr* Arg(const Expr& e, size_t k) { return k < e.args.size() ? e.args[k].get() : nullptr; }

  // The text of an argument; takes the text out of a String argument rather than copying it.
  static std::string TextArg(Value& v) {
    // Null fails as invalid use of Null. A String argument is left empty after the move, so a
    // caller must check its kind before calling.
    if (v.kind == Kind::Null) Fail(kErrInvalidNull);
    if (v.kind == Kind::String) return std::move(v.s);
    return ToText(v);
  }

  // The evaluated arguments of a built-in function, without a heap allocation.
  // Only the arguments given are made and dropped.
  struct BuiltinArgs {
    // Values are placement-constructed into `room`, and `n` counts how many exist, so the
    // destructor destroys exactly those. A seventh argument fails as an illegal call. Copying is
    // deleted because a byte copy would destroy the same values twice.
    static constexpr size_t kCapacity = 6;
    alignas(Value) unsigned char room[kCapacity * sizeof(Value)];
    size_t n = 0;
    BuiltinArgs() = default;
    BuiltinArgs(const BuiltinArgs&) = delete;
    BuiltinArgs& operator=(const BuiltinArgs&) = delete;
    ~BuiltinArgs() {
      for (size_t k = 0; k < n; ++k) (*this)[k].~Value();
    }
    size_t size() const { return n; }
    Value& operator[](size_t k) { return reinterpret_cast<Value*>(room)[k]; }
    void push_back(Value&& x) {
      if (n == kCapacity) Fail(kErrIllegalCall);
      new (room + n * sizeof(Value)) Value(std::move(x));
      ++n;
    }
  };

  // Functions that look at storage itself (arrays included) or evaluate only some of their
  // arguments.
  Value CallSpecialBuiltin(const Expr& e, Builtin id) {
    // Choose floors its index and evaluates only the chosen argument: Choose(2.7, "a", "b", "c")
    // gives k = 2 and "b"; 0, 4 or an omitted choice give Null.
    if (id == Builtin::Choose) {
      // Choose(index, a, b, ...): the index-th choice, Null when there is none.
      int64_t k = static_cast<int64_t>(std::floor(ToDouble(Eval(*e.args[0]))));
      if (k < 1 || k >= static_cast<int64_t>(e.args.size()) || !e.args[static_cast<size_t>(k)])
        return Value::null();
      return Eval(*e.args[static_cast<size_t>(k)]);
    }
    if (id == Builtin::Switch) {
      // Switch(cond, value, cond, value, ...): the value of the first true condition.
      if (e.args.size() % 2) Fail(kErrIllegalCall);
      for (size_t k = 0; k + 1 < e.args.size(); k += 2) {
        if (!e.args[k] || !e.args[k + 1]) Fail(kErrIllegalCall);
        if (ToBool(Eval(*e.args[k]))) return Eval(*e.args[k + 1]);
      }
      return Value::null();
    }
    const Expr& x = *e.args[0];
    Value room;
    const Value* v;
    TypeRef declared;
    // A variable, element or member is inspected in its storage through LValue, since Eval rejects
    // arrays; other expressions are evaluated into `room`.
    bool storage =
        x.kind == ExprKind::Var || x.kind == ExprKind::Element || x.kind == ExprKind::Member;
    if (storage) {
      v = LValue(x, &declared);
    } else {
      room = Eval(x);
      v = &room;
    }
    switch (id) {
      case Builtin::IsMissing:
        return Value::integer(v->kind == Kind::Missing ? -1 : 0);
      case Builtin::IsArray:
        return Value::integer(v->kind == Kind::Array ? -1 : 0);
      case Builtin::VarType: {
        // Variant subtypes; a record is 36, an array 8192 plus its element's subtype.
        if (v->kind == Kind::Array) {
          const TypeRef& el = v->array->element;
          int sub = el.base == BaseType::Record    ? 36
                    : el.base == BaseType::Variant ? 12
                    : el.base == BaseType::Object  ? 9
                                                   : VariantSubtypeOf(DefaultValue(el));
          return Value::integer(8192 + sub);
        }
        if (v->kind == Kind::Record) return Value::integer(36);
        return Value::integer(VariantSubtypeOf(*v));
      }
      default: {  // TypeName
        auto name = [&](const Value& one) -> std::string {
          switch (one.kind) {
            case Kind::Empty:
              return "Empty";
            case Kind::Null:
              return "Null";
            case Kind::Integer:
              return "Integer";
            case Kind::Long:
              return "Long";
            case Kind::Single:
              return "Single";
            case Kind::Double:
              return "Double";
            case Kind::Currency:
              return "Currency";
            case Kind::String:
              return "String";
            case Kind::Object:
              return "Nothing";
            case Kind::Missing:
              return "Error";
            case Kind::Record:
              return prog_.records[static_cast<size_t>(one.record->recordId)].name;
            case Kind::Array:
              break;
          }
          return "";
        };
        // An array's name is its element's name followed by "()", such as "Integer()" or a record
        // name with "()".
        if (v->kind != Kind::Array) return Value::str(name(*v));
        const TypeRef& el = v->array->element;
        std::string element = el.base == BaseType::Variant  ? "Variant"
                              : el.base == BaseType::Object ? "Object"
                              : el.base == BaseType::Record
                                  ? prog_.records[static_cast<size_t>(el.recordId)].name
                                  : name(DefaultValue(el));
        return Value::str(element + "()");
      }
    }
  }

  // A compare argument: 0 compares character codes, 1 ignores case.
  static bool CompareMode(const Value& v) {
    // Any mode other than 0 or 1 fails as an illegal call.
    int64_t mode = ToLong(v);
    if (mode != 0 && mode != 1) Fail(kErrIllegalCall);
    return mode == 1;
  }

  // Only ASCII letters change; every other byte is kept, so the length never changes.
  static void ToUpper(std::string& s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static void ToLower(std::string& s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }

  // Apart from the special functions, every argument is evaluated left to right before the
  // function runs, and an omitted one becomes Missing; has(k) is false both for an argument not
  // given and for a Missing one. count() turns a negative length into an illegal call.
  Value CallBuiltin(const Expr& e) {
    auto id = static_cast<Builtin>(e.index);
    BuiltinArgs a;
    switch (id) {
      case Builtin::IsMissing:
      case Builtin::VarType:
      case Builtin::TypeName:
      case Builtin::IsArray:
      case Builtin::Choose:
      case Builtin::Switch:
        return CallSpecialBuiltin(e, id);  // arguments evaluated there, or not at all
      default:
        break;
    }
    for (const ExprPtr& x : e.args) a.push_back(x ? Eval(*x) : Value::missing());
    auto has = [&](size_t k) { return k < a.size() && a[k].kind != Kind::Missing; };
    auto count = [&](const Value& v) -> size_t {
      int64_t n = ToLong(v);
      if (n < 0) Fail(kErrIllegalCall);
      return static_cast<size_t>(n);
    };
    switch (id) {
      case Builtin::Len:
        if (a[0].kind == Kind::Null) return a[0];
        return Value::longInt(static_cast<int64_t>(TextArg(a[0]).size()));
      case Builtin::Left:
      case Builtin::Right: {
        if (a[0].kind == Kind::Null) return a[0];
        std::string s = TextArg(a[0]);
        // The length is clamped to the text, so Left("abc", 5) is "abc".
        size_t n = std::min(count(a[1]), s.size());
        return Value::str(id == Builtin::Left ? s.substr(0, n) : s.substr(s.size() - n));
      }
      case Builtin::Mid: {
        if (a[0].kind == Kind::Null) return a[0];
        std::string s = TextArg(a[0]);
        int64_t start = ToLong(a[1]);
        if (start < 1) Fail(kErrIllegalCall);
        // The start counts from 1: Mid("hello", 2, 3) starts at 1 and gives "ell". A start past
        // the end gives "" and no length check.
        size_t from = static_cast<size_t>(start - 1);
        if (from >= s.size()) return Value::str("");
        size_t n = has(2) ? count(a[2]) : s.size();
        return Value::str(s.substr(from, n));
      }
      case Builtin::UCase:
      case Builtin::LCase: {
        if (a[0].kind == Kind::Null) return a[0];
        std::string s = TextArg(a[0]);
        if (id == Builtin::UCase)
          ToUpper(s);
        else
          ToLower(s);
        return Value::str(std::move(s));
      }
      case Builtin::Trim:
      case Builtin::LTrim:
      case Builtin::RTrim: {
        if (a[0].kind == Kind::Null) return a[0];
        std::string s = TextArg(a[0]);
        size_t b = 0, en = s.size();
        // Only blanks are trimmed, not tabs.
        if (id != Builtin::RTrim)
          while (b < en && s[b] == ' ') ++b;
        if (id != Builtin::LTrim)
          while (en > b && s[en - 1] == ' ') --en;
        return Value::str(s.substr(b, en - b));
      }
      case Builtin::Str: {
        if (a[0].kind == Kind::Null) return a[0];
        if (a[0].kind == Kind::String) Fail(kErrTypeMismatch);
        // Empty prints as 0, and a non-negative number gets a leading blank, so Str(5) is " 5".
        std::string s = ToText(a[0].kind == Kind::Empty ? Value::integer(0) : a[0]);
        return Value::str(s[0] == '-' ? s : " " + s);
      }
      case Builtin::Val:
        return Value::dbl(ValOf(TextArg(a[0])));
      case Builtin::Chr: {
        int64_t c = ToLong(a[0]);
        // Only codes 0 to 255 are accepted, one byte each.
        if (c < 0 || c > 255) Fail(kErrIllegalCall);
        return Value::str(std::string(1, static_cast<char>(c)));
      }
      case Builtin::Asc: {
        std::string s = TextArg(a[0]);
        if (s.empty()) Fail(kErrIllegalCall);
        // The first byte, read as unsigned, so it is between 0 and 255.
        return Value::integer(static_cast<unsigned char>(s[0]));
      }
      case Builtin::InStr: {
        // InStr([start,] s, find[, compare]): with a compare mode the start must be given.
        size_t k = 0;
        int64_t start = 1;
        // With three or more arguments the first is the start and the texts shift right by one. A
        // text compare is used only when a fourth argument is given.
        if (a.size() >= 3) {
          if (a[0].kind == Kind::Null) Fail(kErrInvalidNull);
          start = ToLong(a[0]);
          if (start < 1) Fail(kErrIllegalCall);
          k = 1;
        }
        bool text = a.size() == 4 && has(3) && CompareMode(a[3]);
        if (a[k].kind == Kind::Null || a[k + 1].kind == Kind::Null) return Value::null();
        std::string s = TextArg(a[k]), t = TextArg(a[k + 1]);
        if (text) {
          ToLower(s);
          ToLower(t);
        }
        // A start one past the end is still searched, so an empty find there returns that
        // position. InStr(3, "abcabc", "c") searches from offset 2 and gives 3.
        if (static_cast<size_t>(start) > s.size() + 1) return Value::longInt(0);
        size_t p = s.find(t, static_cast<size_t>(start - 1));
        return Value::longInt(p == std::string::npos ? 0 : static_cast<int64_t>(p + 1));
      }
      case Builtin::InStrRev: {
        if (a[0].kind == Kind::Null || a[1].kind == Kind::Null) return Value::null();
        // -1, the default, means the end of the text; 0 and values below -1 are illegal.
        int64_t start = has(2) ? ToLong(a[2]) : -1;
        if (start == 0 || start < -1) Fail(kErrIllegalCall);
        bool text = has(3) && CompareMode(a[3]);
        std::string s = TextArg(a[0]), t = TextArg(a[1]);
        if (text) {
          ToLower(s);
          ToLower(t);
        }
        if (start == -1) start = static_cast<int64_t>(s.size());
        if (static_cast<size_t>(start) > s.size()) return Value::longInt(0);
        if (t.empty()) return Value::longInt(start);
        if (t.size() > static_cast<size_t>(start)) return Value::longInt(0);
        // The search begins where a match would end at `start`: InStrRev("abcabc", "bc") with
        // start 6 searches from offset 4, finds it there and gives 5. An empty find gives `start`
        // itself.
        size_t p = s.rfind(t, static_cast<size_t>(start) - t.size());
        return Value::longInt(p == std::string::npos ? 0 : static_cast<int64_t>(p + 1));
      }
      case Builtin::String: {
        if (a[1].kind == Kind::Null) return a[1];
        // The count is checked against the string limit before any text is made.
        size_t n = count(a[0]);
        if (n > StringLimit()) Fail(kErrStringSpace);
        char c;
        if (a[1].kind == Kind::String) {
          if (a[1].s.empty()) Fail(kErrIllegalCall);
          c = a[1].s[0];
        } else {
          int64_t code = ToLong(a[1]);
          // For example 321 & 0xFF is 65.
          c = static_cast<char>(code & 0xFF);  // codes beyond 255 count modulo 256
        }
        return Value::str(std::string(n, c));
      }
      case Builtin::StrReverse: {
        if (a[0].kind == Kind::Null) Fail(kErrInvalidNull);
        std::string s = TextArg(a[0]);
        std::reverse(s.begin(), s.end());
        return Value::str(std::move(s));
      }
      case Builtin::Replace: {
        // Replace(s, find, with[, start[, count[, compare]]]): the text from `start` on,
        // with at most `count` (-1: every) occurrences replaced.
        for (size_t k = 0; k < 3; ++k)
          if (a[k].kind == Kind::Null) Fail(kErrInvalidNull);
        std::string s = TextArg(a[0]), find = TextArg(a[1]), with = TextArg(a[2]);
        int64_t start = has(3) ? ToLong(a[3]) : 1;
        int64_t times = has(4) ? ToLong(a[4]) : -1;
        bool text = has(5) && CompareMode(a[5]);
        if (start < 1 || times < -1) Fail(kErrIllegalCall);
        if (static_cast<size_t>(start) > s.size()) return Value::str("");
        // Text before `start` is dropped from the result, so Replace("aXbXc", "X", "-", 3) works
        // on "bXc" and gives "b-c".
        s.erase(0, static_cast<size_t>(start - 1));
        if (find.empty() || times == 0) return Value::str(std::move(s));
        // Matches are looked for in lower-cased copies when comparing text, but pieces are copied
        // from the original; lowering keeps every byte in place, so the positions agree.
        std::string hay = s, needle = find;
        if (text) {
          ToLower(hay);
          ToLower(needle);
        }
        std::string out;
        size_t from = 0;
        for (int64_t done = 0; times < 0 || done < times; ++done) {
          size_t p = hay.find(needle, from);
          if (p == std::string::npos) break;
          out.append(s, from, p - from);
          out += with;
          // Checked after each replacement so that a growing result stops at the limit.
          if (out.size() > StringLimit()) Fail(kErrStringSpace);
          from = p + find.size();
        }
        out.append(s, from, std::string::npos);
        if (out.size() > StringLimit()) Fail(kErrStringSpace);
        return Value::str(std::move(out));
      }
      case Builtin::StrComp: {
        if (a[0].kind == Kind::Null || a[1].kind == Kind::Null) return Value::null();
        bool text = has(2) && CompareMode(a[2]);
        std::string x = TextArg(a[0]), y = TextArg(a[1]);
        if (text) {
          ToLower(x);
          ToLower(y);
        }
        int c = x.compare(y);
        return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
      }
      case Builtin::Command:
        return Value::str(opt_.command);
      case Builtin::MsgBox: {
        std::string prompt = TextArg(a[0]);
        int buttons = has(1) ? static_cast<int>(ToLong(a[1])) : 0;
        std::string title = has(2) ? TextArg(a[2]) : std::string();
        // Without a host the result is 1. Any host result is clamped to the Integer range.
        int r = host_ ? host_->ShowMessage(prompt, buttons, title) : 1;
        return Value::integer(std::max(-32768, std::min(32767, r)));
      }
      case Builtin::Assert:
        if (!ToBool(a[0]))
          throw ScriptError(kErrAssertion,
                            has(1) ? std::string(RunErrorText(kErrAssertion)) + ": " + TextArg(a[1])
                                   : std::string(RunErrorText(kErrAssertion)));
        return Value();
      case Builtin::Sleep: {
        int64_t ms = ToLong(a[0]);
        if (ms < 0) Fail(kErrIllegalCall);
        // The wait goes in slices of at most 50 ms, such as 50, 50, 20 for 120, so a stop request
        // ends it within one slice.
        while (ms > 0) {
          if (in_.stopRequested_.load()) throw StopSignal();
          // Each slice counts towards a statement budget, so that a budgeted run ends.
          if (opt_.maxStatements && ++statements_ > opt_.maxStatements) Fail(kErrStatementLimit);
          int slice = static_cast<int>(std::min<int64_t>(ms, 50));
          if (host_) host_->Sleep(slice);
          ms -= slice;
        }
        if (in_.stopRequested_.load()) throw StopSignal();
        return Value();
      }
      case Builtin::Abs:
        if (a[0].kind == Kind::Null) return a[0];
        // A value below 0 is negated. Otherwise Numeric returns a number, with Empty as 0 and a
        // text converted.
        return ToBool(ApplyBinary(BinOp::Lt, a[0], Value::integer(0))) ? ApplyNegate(a[0])
                                                                       : Numeric(a[0]);
      case Builtin::Int:
      case Builtin::Fix: {
        if (a[0].kind == Kind::Null) return a[0];
        Value v = Numeric(a[0]);
        if (v.kind == Kind::Integer || v.kind == Kind::Long) return v;
        if (v.kind == Kind::Currency) {
          // Currency is held as a whole number scaled by 10000. Int of -1.5 holds -15000,
          // truncates to -10000 and steps down to -20000, which is -2; Fix keeps -10000, which is
          // -1.
          int64_t whole = v.i / 10000 * 10000;
          if (id == Builtin::Int && v.i < 0 && whole != v.i) whole -= 10000;
          return Value::currency(whole);
        }
        double r = id == Builtin::Int ? std::floor(v.d) : std::trunc(v.d);
        return v.kind == Kind::Single ? Value::single(r) : Value::dbl(r);
      }
      case Builtin::Sqr:
      case Builtin::Exp:
      case Builtin::Log:
      case Builtin::Sin:
      case Builtin::Cos:
      case Builtin::Tan:
      case Builtin::Atn: {
        if (a[0].kind == Kind::Null) return a[0];
        double x = ToDouble(a[0]);
        if ((id == Builtin::Sqr && x < 0) || (id == Builtin::Log && x <= 0)) Fail(kErrIllegalCall);
        double r = id == Builtin::Sqr   ? std::sqrt(x)
                   : id == Builtin::Exp ? std::exp(x)
                   : id == Builtin::Log ? std::log(x)
                   : id == Builtin::Sin ? std::sin(x)
                   : id == Builtin::Cos ? std::cos(x)
                   : id == Builtin::Tan ? std::tan(x)
                                        : std::atan(x);
        if (!std::isfinite(r)) Fail(kErrOverflow);
        return Value::dbl(r);
      }
      case Builtin::Round: {
        if (a[0].kind == Kind::Null) return a[0];
        int64_t places = has(1) ? ToLong(a[1]) : 0;
        if (places < 0 || places > 15) Fail(kErrIllegalCall);
        // Only 0 to 15 places are accepted; whole numbers are returned unchanged once the places
        // are checked.
        if (a[0].kind == Kind::Integer || a[0].kind == Kind::Long) return a[0];
        double x = ToDouble(a[0]), scale = std::pow(10.0, static_cast<double>(places));
        // nearbyint uses the current rounding mode.
        double r = std::nearbyint(x * scale) / scale;  // halves to even
        if (a[0].kind == Kind::Currency)
          return ConvertForStorage(Value::dbl(r), TypeRef{BaseType::Currency});
        return a[0].kind == Kind::Single ? Value::single(r) : Value::dbl(r);
      }
      case Builtin::Hex:
      case Builtin::Oct: {
        if (a[0].kind == Kind::Null) return a[0];
        // Negative numbers as their two's complement: 16 bits for an Integer, else 32.
        int64_t n = ToLong(a[0]);
        // Hex(-1) of an Integer is "FFFF"; of a Long it is "FFFFFFFF".
        bool narrow = a[0].kind == Kind::Integer || a[0].kind == Kind::Empty;
        unsigned long bits = narrow ? static_cast<uint16_t>(n) : static_cast<uint32_t>(n);
        char buf[16];
        std::snprintf(buf, sizeof buf, id == Builtin::Hex ? "%lX" : "%lo", bits);
        return Value::str(buf);
      }
      case Builtin::IsNumeric:
        if (a[0].kind == Kind::String)
          return Value::integer(IsNumericText(a[0].s, nullptr) ? -1 : 0);
        // A text counts when IsNumericText accepts it; Empty counts as numeric, Null does not.
        return Value::integer(a[0].isNumeric() || a[0].kind == Kind::Empty ? -1 : 0);
      case Builtin::Sgn: {
        if (a[0].kind == Kind::Null) return a[0];
        double x = ToDouble(a[0]);
        return Value::integer(x > 0 ? 1 : x < 0 ? -1 : 0);
      }
      case Builtin::CInt:
        return ConvertForStorage(a[0], TypeRef{BaseType::Integer});
      case Builtin::CLng:
        return ConvertForStorage(a[0], TypeRef{BaseType::Long});
      case Builtin::CSng:
        return ConvertForStorage(a[0], TypeRef{BaseType::Single});
      case Builtin::CDbl:
        return ConvertForStorage(a[0], TypeRef{BaseType::Double});
      case Builtin::CCur:
        return ConvertForStorage(a[0], TypeRef{BaseType::Currency});
      case Builtin::CStr:
        return Value::str(TextArg(a[0]));
      case Builtin::IsNull:
        return Value::integer(a[0].kind == Kind::Null ? -1 : 0);
      case Builtin::IsEmpty:
        return Value::integer(a[0].kind == Kind::Empty ? -1 : 0);
      case Builtin::IIf:
        // Both choices were already evaluated above, whichever is returned.
        return ToBool(a[0]) ? a[1] : a[2];
      case Builtin::Space: {
        size_t n = count(a[0]);
        if (n > StringLimit()) Fail(kErrStringSpace);
        return Value::str(std::string(n, ' '));
      }
    }
    Fail(kErrIllegalCall);
  }

  static Value Numeric(const Value& v) {
    if (v.isNumeric()) return v;
    if (v.kind == Kind::Empty) return Value::integer(0);
    return Value::dbl(ToDouble(v));
  }

  // The number at the start of a text, 0 when there is none.
  static double ValOf(const std::string& s) {
    // Leading blanks and tabs are skipped. An &H prefix takes up to 8 hex digits. Otherwise the
    // longest prefix of sign, digits, point, digits and exponent is kept, and an exponent letter
    // counts only when a digit follows: "1e" keeps "1". The kept text goes to IsNumericText, so "
    // 12.5abc" gives 12.5, and text it does not accept gives 0.
    size_t p = 0;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    size_t b = p;
    if (p + 1 < s.size() && s[p] == '&' && (s[p + 1] == 'H' || s[p + 1] == 'h')) {
      size_t e = p + 2;
      while (e < s.size() && e < p + 10 && std::isxdigit(static_cast<unsigned char>(s[e]))) ++e;
      double out = 0;
      if (IsNumericText(s.substr(b, e - b), &out)) return out;
      return 0;
    }
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    if (p < s.size() && s[p] == '.') {
      ++p;
      while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E' || s[p] == 'd' || s[p] == 'D')) {
      size_t q = p + 1;
      if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
      if (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
        p = q;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
      }
    }
    double out = 0;
    if (IsNumericText(s.substr(b, p - b), &out)) return out;
    return 0;
  }

  // Calls --------------------------------------------------------------------------------
  void CheckStack() {
    // Stack use is measured from stackBase_ in either direction. Reaching maxDepth_ frames or
    // going past stackBytes_ fails as out of stack space.
    char here = 0;
    uintptr_t now = reinterpret_cast<uintptr_t>(&here);
    uintptr_t used = now > stackBase_ ? now - stackBase_ : stackBase_ - now;
    if (static_cast<int>(in_.frames_.size()) >= maxDepth_ || used > stackBytes_)
      Fail(kErrStackSpace);
  }

  // Arguments are bound before the new frame is pushed, so LValue and Eval resolve them in the
  // caller's frame. An omitted argument takes the parameter's default, a ByRef argument points at
  // the caller's storage with no conversion, and any other argument is converted to the
  // parameter's type.
  Value CallProcedure(const Expr& e) {
    CheckStack();
    const Procedure& p = prog_.procedures[static_cast<size_t>(e.index)];
    std::unique_ptr<Interpreter::Frame> f;
    if (spare_.empty()) {
      f = std::make_unique<Interpreter::Frame>();
    } else {
      f = std::move(spare_.back());
      spare_.pop_back();
    }
    f->proc = &p;
    f->procIndex = e.index;
    f->line = p.line;
    size_t np = p.params.size();
    f->slots.resize(np + p.locals.size() + 1);
    f->params.resize(np);
    for (size_t i = 0; i < np; ++i) {
      const Param& prm = p.params[i];
      const Expr* arg = Arg(e, i);
      if (!arg) {
        f->slots[i] = prm.defaultValue;
        f->params[i] = &f->slots[i];
      } else if (arg->ref) {
        TypeRef t;
        f->params[i] = LValue(*arg, &t);
      } else {
        f->slots[i] = ConvertForStorage(Eval(*arg), prm.shape.type);
        f->params[i] = &f->slots[i];
      }
    }
    // Locals and a function's result are charged to this frame so that their storage is given back
    // on return.
    for (size_t j = 0; j < p.locals.size(); ++j)
      f->slots[np + j] = MakeStorage(p.locals[j].shape, &f->storage);
    if (p.isFunction) f->slots.back() = MakeScalar(p.returnType, &f->storage);
    f->serial = ++serial_;
    in_.frames_.push_back(std::move(f));
    // Any ending flow ends the call, so which one it was does not matter. If an exception leaves
    // the body, the frame stays on frames_ for Run to report.
    Flow flow = ExecBlock(p.body);
    (void)flow;
    std::unique_ptr<Interpreter::Frame> done = std::move(in_.frames_.back());
    in_.frames_.pop_back();
    // For a Sub the last slot holds only the default-constructed Value the resize made.
    Value result = std::move(done->slots.back());
    storageUsed_ -= done->storage;
    // The frame's vectors keep their room for the next call.
    done->slots.clear();
    done->params.clear();
    done->storage = 0;
    if (spare_.size() < kSpareFrames) spare_.push_back(std::move(done));
    return result;
  }

  // Statements ---------------------------------------------------------------------------
  // Before each statement: stop requests, the statement budget, and for the first statement
  // of a line the debugger (breakpoints, steps, pause requests).
  void AtLine(int line, bool stop) {
    // The stop flag is read with relaxed ordering on every statement. The line is recorded even
    // without a debugger, so errors can name it; OnLine is called for every stop line.
    if (in_.stopRequested_.load(std::memory_order_relaxed)) throw StopSignal();
    if (opt_.maxStatements && ++statements_ > opt_.maxStatements) Fail(kErrStatementLimit);
    Interpreter::Frame& f = Top();
    f.line = line;
    if (!stop || !debug_) return;
    int moduleId = f.proc->module + 1;
    debug_->OnLine(moduleId, line);
    bool pause = false;
    PauseReason reason = PauseReason::Step;
    int depth = static_cast<int>(in_.frames_.size());
    switch (step_) {
      case StepMode::Into:
        pause = true;
        break;
      case StepMode::Over:
        pause = depth <= stepDepth_;
        break;
      case StepMode::Out:
        pause = depth < stepDepth_;
        break;
      case StepMode::None:
        break;
    }
    // The exchange consumes a pause request, so one request pauses once.
    if (in_.pauseRequested_.exchange(false)) {
      pause = true;
      reason = PauseReason::Request;
    }
    // The count is read first so that, when no breakpoint is set, the per-line lookup is skipped;
    // a breakpoint decides the reason even when a step or request also applies.
    if (in_.breakpointCount_.load() > 0 && in_.HasBreakpoint(moduleId, line)) {
      pause = true;
      reason = PauseReason::Breakpoint;
    }
    if (pause) Pause(f, moduleId, line, depth, reason);
  }

  // Fills in the position for the debugger, then blocks in OnPause with paused_ set. The step mode
  // chosen on resume decides the next pause; Over and Out remember the depth of this pause.
  void Pause(Interpreter::Frame& f, int moduleId, int line, int depth, PauseReason reason) {
    Position p;
    p.moduleId = moduleId;
    p.line = line;
    p.procedure = f.procIndex;
    p.procedureName = f.proc->name;
    p.depth = depth;
    p.frameSerial = f.serial;
    // Because a call's serial is unique, a recursive call of the same procedure also counts as a
    // change.
    p.procedureChanged = f.serial != lastSerial_;
    p.moduleChanged = moduleId != lastModule_;
    p.reason = reason;
    lastSerial_ = f.serial;
    lastModule_ = moduleId;
    in_.position_ = p;
    // A line that a trailing ";" or "," keeps open stays open across the
    // pause: the output is the same as in a run without the debugger.
    in_.paused_.store(true);
    ResumeAction action = debug_->OnPause(p);
    in_.paused_.store(false);
    // A pause request made during the pause is dropped, so it does not pause again at once.
    in_.pauseRequested_.store(false);
    switch (action) {
      case ResumeAction::Continue:
        step_ = StepMode::None;
        break;
      case ResumeAction::StepInto:
        step_ = StepMode::Into;
        break;
      case ResumeAction::StepOver:
        step_ = StepMode::Over;
        stepDepth_ = depth;
        break;
      case ResumeAction::StepOut:
        step_ = StepMode::Out;
        stepDepth_ = depth;
        break;
      case ResumeAction::Stop:
        throw StopSignal();
    }
    // A stop requested while paused ends the run even when the debugger chose to continue.
    if (in_.stopRequested_.load()) throw StopSignal();
  }

  // The first statement that does not end normally ends the block with its flow.
  Flow ExecBlock(const Block& b) {
    for (const StmtPtr& s : b) {
      Flow f = Exec(*s);
      if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
  }

  Flow Exec(const Stmt& s) {
    // Nop statements skip AtLine, so they cost no budget and never pause.
    if (s.kind == StmtKind::Nop) return Flow::Normal;
    AtLine(s.line, s.stop);
    switch (s.kind) {
      case StmtKind::Assign: {
        TypeRef t;
        Value* dst = LValue(*s.target, &t);
        // The in-place append is taken only for a statement marked `append` whose target holds a
        // String and is not a fixed-length String; anything else is a normal assignment.
        if (s.append && dst->kind == Kind::String && t.base != BaseType::FixedString) {
          Append(dst, *s.value);
          return Flow::Normal;
        }
        Value room;
        // The target may also appear in the value; Assign skips a record assigned to itself.
        Assign(dst, t, Operand(*s.value, room));
        return Flow::Normal;
      }
      case StmtKind::Call:
        Eval(*s.expr);
        return Flow::Normal;
      case StmtKind::Print:
        DoPrint(s);
        return Flow::Normal;
      case StmtKind::If:
        for (size_t k = 0; k < s.branches.size(); ++k) {
          const Branch& br = s.branches[k];
          // The first branch's line was handled by the AtLine above; each later branch, an ElseIf,
          // gets its own so it can be stepped and stopped on.
          if (k > 0) AtLine(br.line, br.stop);
          if (Test(*br.cond)) return ExecBlock(br.body);
        }
        return ExecBlock(s.elseBody);
      case StmtKind::For:
        return DoFor(s);
      case StmtKind::Do:
        return DoLoop(s);
      case StmtKind::Select:
        return DoSelect(s);
      case StmtKind::ExitFor:
        return Flow::ExitFor;
      case StmtKind::ExitDo:
        return Flow::ExitDo;
      case StmtKind::ExitProc:
        return Flow::ExitProc;
      case StmtKind::End:
        throw EndSignal();
      case StmtKind::ProcEnd:
      case StmtKind::Nop:
        return Flow::Normal;
    }
    return Flow::Normal;
  }

  // `x = x & a & b` with x holding a String: appends the texts of a, b to x in place, so
  // that building a text piece by piece takes time in proportion to its length.
  void Append(Value* dst, const Expr& value) {
    // For `x & a & b`, parsed as ((x & a) & b), the left-hand chain is walked and parts gets b
    // then a, so n = 2. All parts are evaluated before x changes, so a failing part leaves x as it
    // was. A Null part adds nothing.
    const Expr* parts[kMaxAppendParts];
    int n = 0;
    for (const Expr* e = &value; e->kind == ExprKind::Binary && e->op == BinOp::Concat;
         e = e->args[0].get())
      parts[n++] = e->args[1].get();
    std::string texts[kMaxAppendParts];
    size_t total = dst->s.size();
    for (int k = n - 1; k >= 0; --k) {  // left to right, as the join would evaluate them
      Value v = Eval(*parts[k]);
      if (v.kind == Kind::Array || v.kind == Kind::Record || v.kind == Kind::Object ||
          v.kind == Kind::Missing)
        Fail(kErrTypeMismatch);
      if (v.kind == Kind::Null) continue;
      if (v.kind == Kind::String)
        texts[k] = std::move(v.s);
      else
        texts[k] = ToText(v);
      total += texts[k].size();
    }
    // The whole new length is checked once, before any text is appended.
    if (total > StringLimit()) Fail(kErrStringSpace);
    for (int k = n - 1; k >= 0; --k) dst->s += texts[k];
  }

  // Start, limit and step are evaluated once, before the first pass, and the direction is fixed by
  // the step's sign then: a step of 0 counts as upward. The body is followed by an AtLine for the
  // Next line on every pass.
  Flow DoFor(const Stmt& s) {
    TypeRef t;
    Value* counter = LValue(*s.target, &t);
    Value start = Eval(*s.value);
    Value limit = Eval(*s.limit);
    Value step = s.step ? Eval(*s.step) : Value::integer(1);
    if (limit.kind == Kind::Null || step.kind == Kind::Null) Fail(kErrInvalidNull);
    bool down = ToBool(ApplyBinary(BinOp::Lt, step, Value::integer(0)));
    Assign(counter, t, start);
    auto whole = [](const Value& v) { return v.kind == Kind::Integer || v.kind == Kind::Long; };
    // The fast path needs a counter declared Integer or Long and a whole-number limit and step,
    // and it reads the counter's number directly each pass.
    if ((t.base == BaseType::Integer || t.base == BaseType::Long) && whole(limit) && whole(step)) {
      // A typed whole-number counter: compared and stepped without making values.
      int64_t lo = t.base == BaseType::Integer ? INT16_MIN : INT32_MIN;
      int64_t hi = t.base == BaseType::Integer ? INT16_MAX : INT32_MAX;
      for (;;) {
        if (down ? counter->i < limit.i : counter->i > limit.i) break;
        Flow f = ExecBlock(s.body);
        if (f == Flow::ExitFor) break;
        // An Exit Do inside a For leaves the For and passes on to the enclosing Do.
        if (f == Flow::ExitProc || f == Flow::ExitDo) return f;
        AtLine(s.endLine, s.endStop);
        int64_t next = counter->i + step.i;
        // Stepping past the counter's range is an overflow, not the end of the loop: For i% =
        // 32760 To 32767 Step 5 runs for 32760 and 32765, and then 32770 fails.
        if (next < lo || next > hi) Fail(kErrOverflow);
        counter->i = next;
      }
      return Flow::Normal;
    }
    for (;;) {
      bool more = ToBool(ApplyBinary(down ? BinOp::Ge : BinOp::Le, *counter, limit));
      if (!more) break;
      Flow f = ExecBlock(s.body);
      if (f == Flow::ExitFor) break;
      if (f == Flow::ExitProc || f == Flow::ExitDo) return f;
      AtLine(s.endLine, s.endStop);
      // The sum goes through Assign, so it is converted to the counter's declared type.
      Assign(counter, t, ApplyBinary(BinOp::Add, *counter, step));
    }
    return Flow::Normal;
  }

  // An Until loop runs while its condition is false.
  bool LoopCondition(const Stmt& s) {
    bool c = Test(*s.expr);
    return s.until ? !c : c;
  }

  // A While or Until at the top is tested before each pass; one at the bottom is tested after the
  // Loop line's AtLine. A loop with no condition ends only through Exit Do, Exit For, Exit Sub or
  // Function, an error, a stop or the budget.
  Flow DoLoop(const Stmt& s) {
    for (;;) {
      if (s.expr && s.testFirst && !LoopCondition(s)) break;
      Flow f = ExecBlock(s.body);
      if (f == Flow::ExitDo) break;
      if (f == Flow::ExitProc || f == Flow::ExitFor) return f;
      AtLine(s.endLine, s.endStop);
      if (s.expr && !s.testFirst && !LoopCondition(s)) break;
    }
    return Flow::Normal;
  }

  Flow DoSelect(const Stmt& s) {
    // The subject is evaluated once, while each case expression is evaluated when its test is
    // reached.
    Value subject = Eval(*s.expr);
    for (const CaseClause& c : s.cases) {
      // A clause with no tests, the Case Else, always matches. Tests are tried until one matches,
      // a range includes both of its ends, and the first matching clause is the only one run.
      bool match = c.tests.empty();
      for (const CaseTest& t : c.tests) {
        if (match) break;
        switch (t.kind) {
          case CaseTest::Equal:
            match = ToBool(ApplyBinary(BinOp::Eq, subject, Eval(*t.a)));
            break;
          case CaseTest::Range:
            match = ToBool(ApplyBinary(BinOp::Ge, subject, Eval(*t.a))) &&
                    ToBool(ApplyBinary(BinOp::Le, subject, Eval(*t.b)));
            break;
          case CaseTest::Compare:
            match = ToBool(ApplyBinary(t.op, subject, Eval(*t.a)));
            break;
        }
      }
      if (match) return ExecBlock(c.body);
    }
    return Flow::Normal;
  }

  void DoPrint(const Stmt& s) {
    bool newline = true;
    for (const PrintItem& item : s.items) {
      if (item.value) pending_ += PrintText(Eval(*item.value));
      if (pending_.size() > StringLimit()) Fail(kErrStringSpace);
      // A comma pads to the next multiple of 14 characters of the open line: 5 characters get 9
      // blanks, and exactly 14 get another 14.
      if (item.separator == ',') pending_.append(14 - pending_.size() % 14, ' ');
      // Only an item without a trailing separator ends the line, so a statement ending in ";" or
      // "," leaves its text in pending_ for the next Print. A Print with no items prints an empty
      // line.
      newline = item.separator == 0;
    }
    if (newline) {
      std::string line;
      line.swap(pending_);
      // Without a host the line is dropped.
      if (host_) host_->Print(line);
    }
  }

  // Writes a line left open by a trailing separator; nothing is written when none is open.
  void FlushPrint() {
    if (pending_.empty()) return;
    std::string line;
    line.swap(pending_);
    if (host_) host_->Print(line);
  }

  Interpreter& in_;
  const Program& prog_;
  const RunOptions& opt_;
  Host* host_;
  DebugHook* debug_;
  // Changed only by Pause and by a startPaused run; AtLine reads it.
  StepMode step_ = StepMode::None;
  // Frame depth at the pause where Over or Out was chosen.
  int stepDepth_ = 0;
  // Incremented for every call; the source of Frame::serial.
  uint32_t serial_ = 0;
  // Serial and module id of the last pause, for Position's changed flags.
  uint32_t lastSerial_ = 0;
  int lastModule_ = 0;
  // Statements run, plus the charges from Budget and Sleep slices, checked against
  // RunOptions::maxStatements.
  uint64_t statements_ = 0;
  uint64_t allocated_ = 0;  // values of storage set up during the run
  uintptr_t stackBase_ = 0;
  size_t stackBytes_;  // native stack the run may use
  int maxDepth_;
  std::vector<std::unique_ptr<Interpreter::Frame>> spare_;  // frames of returned calls
  // Values live now; grows in Budget and shrinks when a call returns.
  int64_t storageUsed_ = 0;
  std::string pending_;  // Print output not yet ended by a line end
};

// One atomic flag per entry of a module's stopLines, all cleared; the breakpoint methods index
// them by line number after isExecutableLine accepts the line.
Interpreter::Interpreter(std::shared_ptr<const Program> program, Host* host, DebugHook* debug)
    : program_(std::move(program)), host_(host), debug_(debug) {
  for (const Module& m : program_->modules) {
    size_t n = m.stopLines.size();
    auto flags = std::make_unique<std::atomic<uint8_t>[]>(n);
    for (size_t k = 0; k < n; ++k) flags[k].store(0);
    breakpoints_.push_back(std::move(flags));
  }
}

Interpreter::~Interpreter() = default;

// An Interpreter runs only once; a second call fails without running.
RunResult Interpreter::Run(const RunOptions& options) {
  if (ran_) {
    RunResult r;
    r.status = RunResult::Failed;
    r.error.number = kErrIllegalCall;
    r.error.description = "The script has already run";
    return r;
  }
  ran_ = true;
  RunResult result;
  // The string limit is set for the run and restored after it. Any std::exception that leaves the
  // Runner is reported as out of memory. RunOptions::maxStackBytes can only lower the stack
  // allowed.
  auto body = [&](size_t stackBytes) {
    if (options.maxStackBytes) stackBytes = std::min(stackBytes, options.maxStackBytes);
    size_t previousLimit = SetStringLimit(options.maxStringLength);
    try {
      Runner runner(*this, options, stackBytes);
      result = runner.Run();
    } catch (const std::exception&) {
      result.status = RunResult::Failed;
      result.error.number = kErrOutOfMemory;
      result.error.description = RunErrorText(kErrOutOfMemory);
    }
    SetStringLimit(previousLimit);
  };
  // The run goes on a thread with a large stack of its own, for deep recursion.
  if (!RunOnOwnStack(kRunStackBytes, [&] { body(kRunStackBytes - kStackReserve); }))
    body(kCallerStackBytes);
  return result;
}

// The lock keeps setters apart. The exchange keeps breakpointCount_ equal to the number of set
// flags, so setting a line twice counts once. A line that is not executable is refused with false.
bool Interpreter::SetBreakpoint(int moduleId, int line) {
  if (!program_->isExecutableLine(moduleId, line)) return false;
  std::lock_guard<std::mutex> lock(breakpointLock_);
  auto& flag = breakpoints_[static_cast<size_t>(moduleId - 1)][static_cast<size_t>(line)];
  if (flag.exchange(1) == 0) breakpointCount_.fetch_add(1);
  return true;
}

// False when the line is not executable or had no breakpoint; only a flag that was set lowers the
// count.
bool Interpreter::ClearBreakpoint(int moduleId, int line) {
  if (!program_->isExecutableLine(moduleId, line)) return false;
  std::lock_guard<std::mutex> lock(breakpointLock_);
  auto& flag = breakpoints_[static_cast<size_t>(moduleId - 1)][static_cast<size_t>(line)];
  if (flag.exchange(0) == 0) return false;
  breakpointCount_.fetch_sub(1);
  return true;
}

// Takes no lock: it reads the flag atomically, which lets AtLine call it on every stop line of the
// run.
bool Interpreter::HasBreakpoint(int moduleId, int line) const {
  if (!program_->isExecutableLine(moduleId, line)) return false;
  return breakpoints_[static_cast<size_t>(moduleId - 1)][static_cast<size_t>(line)].load() != 0;
}

// Flags are cleared under the lock, and the count is reset after them.
void Interpreter::ClearBreakpoints() {
  std::lock_guard<std::mutex> lock(breakpointLock_);
  for (size_t m = 0; m < breakpoints_.size(); ++m)
    for (size_t k = 0; k < program_->modules[m].stopLines.size(); ++k) breakpoints_[m][k].store(0);
  breakpointCount_.store(0);
}

// Lists the top frame's arguments, locals and function result, then the variables of `moduleId` (0
// means the top frame's module), then the globals, as the mask selects. Each `value` points at
// live storage, so it stays valid only while that frame or storage exists.
std::vector<VariableInfo> Interpreter::Variables(uint16_t scopeMask, int moduleId) const {
  std::vector<VariableInfo> out;
  const Frame* top = frames_.empty() ? nullptr : frames_.back().get();
  if (top) {
    const Procedure& p = *top->proc;
    if (scopeMask & kScopeArgument)
      for (size_t i = 0; i < p.params.size(); ++i) {
        VariableInfo v;
        v.name = p.params[i].name;
        v.scope = kScopeArgument;
        v.shape = p.params[i].shape;
        // An argument can be a ByRef view of the caller's storage, so no bounds are reported for
        // it.
        v.shape.bounds.clear();
        v.optional = p.params[i].optional;
        v.value = top->params[i];
        out.push_back(std::move(v));
      }
    if (scopeMask & kScopeLocal) {
      for (size_t j = 0; j < p.locals.size(); ++j) {
        VariableInfo v;
        v.name = p.locals[j].name;
        v.scope = kScopeLocal;
        v.shape = p.locals[j].shape;
        v.value = &top->slots[p.params.size() + j];
        out.push_back(std::move(v));
      }
      if (p.isFunction) {
        VariableInfo v;
        // A function's result is listed as a local under the function's own name.
        v.name = p.name;
        v.scope = kScopeLocal;
        v.shape.type = p.returnType;
        v.value = &top->slots.back();
        out.push_back(std::move(v));
      }
    }
    if (moduleId == 0) moduleId = p.module + 1;
  }
  if ((scopeMask & kScopeModule) && moduleId >= 1 &&
      moduleId <= static_cast<int>(moduleVars_.size())) {
    const Module& m = program_->modules[static_cast<size_t>(moduleId - 1)];
    for (size_t k = 0; k < m.vars.size(); ++k) {
      VariableInfo v;
      v.name = m.vars[k].name;
      v.scope = kScopeModule;
      v.shape = m.vars[k].shape;
      v.value = &moduleVars_[static_cast<size_t>(moduleId - 1)][k];
      out.push_back(std::move(v));
    }
  }
  if (scopeMask & kScopeGlobal)
    for (size_t k = 0; k < globals_.size() && k < program_->globals.size(); ++k) {
      VariableInfo v;
      v.name = program_->globals[k].name;
      v.scope = kScopeGlobal;
      v.shape = program_->globals[k].shape;
      v.value = &globals_[k];
      out.push_back(std::move(v));
    }
  return out;
}

}  // namespace qx::interp
