// Runs a compiled Program (on a thread of its own with a large stack, while the caller
// waits), with the debugger controls that another thread may use while it runs: pause, stop, steps
// and breakpoints, and the inspection of the paused position and of the variables.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/interp/Compiler.h"
#include "core/interp/Program.h"

namespace qx::interp {

// What the script does to the outside world. Called on the run's thread.
class Host {
 public:
  virtual ~Host() = default;
  // One line of Print output, without its line end.
  virtual void Print(const std::string& line) = 0;
  // MsgBox prompt, buttons, title: returns the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No...).
  // (Not named after the Win32 function, whose name is a macro where <windows.h> is seen.)
  virtual int ShowMessage(const std::string& prompt, int buttons, const std::string& title) = 0;
  // Sleep: waits `ms` milliseconds. The interpreter calls it with at most 50 ms at a time and
  // looks for a stop request in between.
  virtual void Sleep(int ms) = 0;
};

enum class PauseReason : uint8_t {
  Breakpoint,  // the line carries a breakpoint
  Step,        // a step finished, or the run started in single-step mode
  Request,     // RequestPause()
};

// The statement at which the script stands. Lines are counted from 1.
struct Position {
  int moduleId = 0;
  int line = 0;
  int procedure = -1;  // index into Program::procedures
  std::string procedureName;
  int depth = 0;                  // number of active calls; 1 in Sub Main
  uint32_t frameSerial = 0;       // distinct for every call made during the run
  bool procedureChanged = false;  // another call than at the previous pause (always at the first)
  bool moduleChanged = false;     // another module than at the previous pause (always at the first)
  PauseReason reason = PauseReason::Step;
};

enum class ResumeAction : uint8_t { Continue, StepInto, StepOver, StepOut, Stop };

// The engine's side of a paused run.
class DebugHook {
 public:
  virtual ~DebugHook() = default;
  // Called before every statement that begins a line (module id, line), on the running thread.
  virtual void OnLine(int moduleId, int line) {
    (void)moduleId;
    (void)line;
  }
  // The run stops before the statement at `where`; the call blocks for as long as the script
  // stays paused and returns what to do next. Meanwhile any thread may call the inspection
  // functions of the Interpreter. Step actions count from this position: StepInto stops at
  // the next line that runs, StepOver at the next line in this call or a caller, StepOut at
  // the next line in a caller. To stop a paused run, return Stop: RequestStop() does not
  // wake a blocked OnPause (the run ends as soon as OnPause returns, whatever it returns).
  virtual ResumeAction OnPause(const Position& where) = 0;
};

// Scope codes of variables as the debugger entries use them.
enum ScopeCode : uint16_t {
  kScopeLocal = 0x01,
  kScopeModule = 0x04,
  kScopeGlobal = 0x08,
  kScopeArgument = 0x10,
  kScopeAll = 0x1D,
};

// One variable visible at the paused position.
struct VariableInfo {
  std::string name;
  uint16_t scope = kScopeLocal;
  Shape shape;                   // declared type; for arrays the element type and isArray
  bool optional = false;         // an Optional argument
  const Value* value = nullptr;  // valid until the script resumes or the Interpreter is gone
  uint32_t typeCode() const { return TypeCode(shape, optional); }
};

struct RunOptions {
  std::string command;       // what Command$ returns
  std::string entry;         // the Sub to run (it takes no arguments); empty: Sub Main
  bool startPaused = false;  // stop before the first line of Sub Main
  // Deeper calls end the run with "Out of stack space"; 0 allows 100 000.
  int maxCallDepth = 0;
  // Likewise when the run's native stack grows beyond this; 0 lets it use the stack of the
  // thread Run makes for it.
  size_t maxStackBytes = 0;
  // 0 = no limit; else the run ends with an error past this many statements (each 50 ms
  // slice of a Sleep and each 1024 values of storage set up count as a statement).
  uint64_t maxStatements = 0;
  size_t maxStringLength = kMaxStringLength;  // longer strings are "Out of string space"
};

struct RunResult {
  enum Status : uint8_t { Completed, Ended, Stopped, Failed } status = Completed;
  Diagnostic error;  // Failed; for Stopped the module and line where the run stood
};

class Interpreter {
 public:
  Interpreter(std::shared_ptr<const Program> program, Host* host, DebugHook* debug = nullptr);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  const Program& program() const { return *program_; }

  // Runs Sub Main to its end, an End statement, a stop or an error. One run per Interpreter.
  RunResult Run(const RunOptions& options);

  // Thread-safe requests, acted on before the next statement.
  void RequestPause() { pauseRequested_.store(true); }
  void RequestStop() { stopRequested_.store(true); }
  bool StopRequested() const { return stopRequested_.load(); }

  // Breakpoints by module id and line; thread-safe. SetBreakpoint refuses (false) a line
  // that is not executable or a module that does not exist.
  bool SetBreakpoint(int moduleId, int line);
  bool ClearBreakpoint(int moduleId, int line);
  bool HasBreakpoint(int moduleId, int line) const;
  void ClearBreakpoints();

  // Inspection: only while paused (from OnPause or another thread while OnPause blocks) or
  // after Run returned.
  bool paused() const { return paused_.load(); }
  Position position() const { return position_; }
  // Variables visible at the paused position, in the scopes of `scopeMask`: arguments and
  // locals of the paused call, module variables of `moduleId` (0: the paused module) and
  // the globals. In declaration order, arguments first.
  std::vector<VariableInfo> Variables(uint16_t scopeMask, int moduleId = 0) const;

 private:
  struct Frame;
  friend class Runner;

  std::shared_ptr<const Program> program_;
  Host* host_;
  DebugHook* debug_;
  std::atomic<bool> pauseRequested_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int> breakpointCount_{0};
  // One flag per line of each module, readable without a lock.
  std::vector<std::unique_ptr<std::atomic<uint8_t>[]>> breakpoints_;
  mutable std::mutex breakpointLock_;  // serialises writers of the flags and the count

  // Run state; the running thread writes it, inspection reads it while the run is paused.
  std::vector<Value> globals_;
  std::vector<std::vector<Value>> moduleVars_;
  std::vector<std::unique_ptr<Frame>> frames_;
  Position position_;
  bool ran_ = false;
};

// Text of a value as Print shows it and the debugger's conversion to text gives it;
// "<Empty>"-style names are the caller's business, so Empty gives "", Null gives "Null",
// Nothing gives "Nothing".
std::string DisplayText(const Value& v);

}  // namespace qx::interp
