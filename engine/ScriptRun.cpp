// The engine's language: scripts are compiled and run by the interpreter of
// core/interp. A run goes on a worker thread; pauses block that thread in
// OnPause while the editor inspects the script, and resume on EngControl.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/interp/Compiler.h"
#include "core/interp/Interpreter.h"
#include "engine/DebugImages.h"
#include "engine/HostApi.h"
#include "engine/Language.h"
#include "engine/ScriptSource.h"

namespace qxeng {

namespace in = qx::interp;

namespace {

// ---------------------------------------------------------------------------
// Compiling
// ---------------------------------------------------------------------------

in::CompileOptions OptionsOf(int32_t flags) {
  // Only the two declaration-requirement bits reach the compiler; every other bit of the flags is
  // ignored here.
  in::CompileOptions options;
  options.requireSubDecl = (flags & qx::kCompileRequireSubDecl) != 0;
  options.requireDim = (flags & qx::kCompileRequireDim) != 0;
  return options;
}

std::string DirectoryOf(const std::string& path) {
  // Keeps the trailing separator, so the result can be joined to a name directly: "C:\s\a.qxs"
  // gives "C:\s\", and a bare name gives an empty string.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path) {
  // A drive-letter form such as "C:x" or a leading separator counts as absolute, so such include
  // names are never joined to the including file's directory.
  return (path.size() >= 2 && path[1] == ':') ||
         (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  // Falls back to the path as given when GetFullPathNameA fails or the full path would not fit in
  // MAX_PATH.
  return n > 0 && n < MAX_PATH ? std::string(full, n) : path;
}

// '$Include files: beside the including file, else as named (from the
// current directory).
class FileIncludeLoader : public in::IncludeLoader {
 public:
  bool Load(const std::string& name, const std::string& fromFile, std::string* text,
            std::string* resolvedFile) override {
    std::vector<std::string> candidates;
    // Checked text has no file name, so its includes are looked up only as named.
    if (!IsAbsolute(name) && !DirectoryOf(fromFile).empty()) {
      candidates.push_back(DirectoryOf(fromFile) + name);
    }
    candidates.push_back(name);
    for (const std::string& candidate : candidates) {
      // The first candidate that reads wins, so a file beside the includer shadows one of the same
      // name in the current directory.
      if (ReadScriptSource(candidate, text) == SourceStatus::kOk) {
        *resolvedFile = FullPath(candidate);
        return true;
      }
    }
    return false;
  }
};

// Reads and compiles a saved script. On failure *error is filled.
std::shared_ptr<const in::Program> CompileFile(const std::string& path, int32_t flags,
                                               in::Diagnostic* error) {
  std::string text;
  // Each read failure becomes its own diagnostic with its own error number, carrying the script's
  // module name and path, so callers report it like a compile error.
  switch (ReadScriptSource(path, &text)) {
    case SourceStatus::kOk:
      break;
    case SourceStatus::kNotFound:
      *error =
          in::Diagnostic{kErrFileNotFound, 0, 1, ModuleNameOfPath(path), path, "File not found"};
      return nullptr;
    case SourceStatus::kTooLarge:
      *error =
          in::Diagnostic{in::kErrTooLarge, 0, 1, ModuleNameOfPath(path), path, "Script too large"};
      return nullptr;
    case SourceStatus::kUnreadable:
      *error = in::Diagnostic{kErrFileAccess,         0,    1,
                              ModuleNameOfPath(path), path, "Path/File access error"};
      return nullptr;
  }
  FileIncludeLoader loader;
  in::CompileResult result = in::Compile(text, path, OptionsOf(flags), &loader);
  if (!result.ok()) {
    *error = result.error;
    return nullptr;
  }
  return result.program;
}

void SetDiagnostic(Instance& instance, const in::Diagnostic& d, const std::string& file) {
  instance.SetError(d.number, static_cast<uint16_t>(d.line < 0 ? 0 : d.line), file, d.description);
}

// The program's modules become the instance's; breakpoints may stand only on
// their stop lines.
void ApplyProgram(Instance& instance, const std::shared_ptr<const in::Program>& program) {
  // Module order is kept. The validator passes the instance's module id straight to the program as
  // its module index, and it holds its own reference to the program.
  std::vector<ModuleInfo> modules;
  for (const in::Module& module : program->modules) {
    ModuleInfo info;
    info.name = module.name;
    info.path = module.fileName;
    modules.push_back(info);
  }
  instance.SetModules(modules);
  instance.SetLineValidator([program](uint32_t moduleId, uint16_t line) {
    return program->isExecutableLine(static_cast<int>(moduleId), line);
  });
}

// Compile flags of the last EngCompileFile per instance handle and path.
struct FlagsTable {
  std::mutex mutex;
  // Keyed by instance handle and upper-cased path, so the same path written in another ASCII case
  // finds the same flags. Entries are only added or overwritten, never removed.
  std::map<std::pair<int32_t, std::string>, int32_t> flags;
};

FlagsTable& Flags() {
  // Allocated with new and never destroyed, so the table stays usable while other statics are
  // being destroyed.
  static FlagsTable* table = new FlagsTable;
  return *table;
}

std::string UpperPath(std::string path) {
  for (char& c : path) {
    // Only ASCII letters are changed; all other bytes stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------

class RunSession;

// The name of a variable as its record carries it: at most 47 characters. A
// longer name is cut; when the cut name is already given in the same scope,
// its end is replaced by "~2", "~3", ... (no name of the language holds a
// "~"), so that the variables window never takes two variables for one. The
// numbering follows the engine's fixed order of variables, so it is the same
// at every fetch.
std::string RecordName(const std::string& full, uint16_t scope,
                       std::set<std::pair<uint16_t, std::string>>* used) {
  // The record's name size minus the terminating zero, which gives the 47 characters above.
  constexpr size_t kMax = sizeof(qx::EngVariableRecord::name) - 1;
  if (full.size() <= kMax) return full;
  std::string name = full.substr(0, kMax);
  // Worked case: a 60-character name whose first 47 characters are already taken becomes its first
  // 45 characters plus "~2". If that is taken too, "~3" is tried. At k = 10 the kept part shrinks
  // to 44 characters.
  for (int k = 2; used->count({scope, name}) != 0; ++k) {
    const std::string tail = "~" + std::to_string(k);
    name = full.substr(0, kMax - tail.size()) + tail;
  }
  // Only cut names are entered here. Names that fit are entered by the caller beforehand, so a cut
  // name never takes the place of a short name.
  used->insert({scope, name});
  return name;
}

struct SessionRegistry {
  std::mutex mutex;
  // Raw pointers to every live session. A session is added in its constructor and removed in its
  // destructor, so array lookups can search all sessions by their references alone.
  std::set<RunSession*> sessions;
};

SessionRegistry& Sessions() {
  // Never destroyed, for the same reason as the flags table.
  static SessionRegistry* registry = new SessionRegistry;
  return *registry;
}

// One run of one script: the RunBody the instance drives, the Host the interpreter prints and asks
// through, and the DebugHook it pauses in. Prepare compiles before the run, and Run executes the
// script on the run's thread. Control and Stop arrive from other threads and reach a paused run
// through mutex_ and resume_.
class RunSession : public RunBody, public in::Host, public in::DebugHook {
 public:
  RunSession(std::string path, std::string arguments, bool step, int32_t flags)
      : path_(std::move(path)), arguments_(std::move(arguments)), step_(step), flags_(flags) {
    std::lock_guard<std::mutex> lock(Sessions().mutex);
    Sessions().sessions.insert(this);
  }
  ~RunSession() override {
    std::lock_guard<std::mutex> lock(Sessions().mutex);
    Sessions().sessions.erase(this);
  }

  bool Prepare(Instance& instance) override {
    instance_ = &instance;
    // Breakpoints of an earlier run are gone; the editor hands over its own
    // at notification 1.
    for (int slot = static_cast<int>(instance.Slots().size()); slot >= 1; --slot) {
      instance.SetSlot(slot, qx::EngBreakpointSlot{0, 0}, true);
    }
    instance.ClearInertModules();
    // On a compile failure, Build has already set the error record, and the instance keeps its
    // previous modules.
    if (!Build(instance)) return false;
    ApplyProgram(instance, program_);
    // The observer is set only after the program is applied, so slots written from now on reach
    // this interpreter.
    ObserveSlots(instance);
    return true;
  }

  bool Run(Instance& instance) override {
    in::RunOptions options;
    options.command = arguments_;
    options.startPaused = step_;
    // A stop requested during Prepare ends the run before it starts, and this counts as a normal
    // end.
    if (stopRequested_.load()) return true;
    // The editor may have saved the script while agreeing to the run: then
    // the saved text runs, with the breakpoints it handed over.
    if (SourcesChanged() && !Rebuild(instance)) return false;
    // Blocks until the script ends or is stopped. Every pause happens inside this call, in
    // OnPause.
    const in::RunResult result = interp_->Run(options);
    // Any status other than Failed, a stop included, counts as success. Only a failure sets the
    // error record, named after the failing module or else after the script's own module.
    if (result.status != in::RunResult::Failed) return true;
    const in::Diagnostic& d = result.error;
    SetDiagnostic(instance, d, d.moduleName.empty() ? ModuleNameOfPath(path_) : d.moduleName);
    return false;
  }

  // Returns 0 when the command is taken and 1 when it does not apply. Continue and the steps need
  // a pause with no action pending yet. A pause request needs an interpreter that exists and is
  // not already paused.
  int32_t Control(int32_t command) override {
    switch (command) {
      case qx::kControlContinue:
        return Resume(in::ResumeAction::Continue);
      case qx::kControlStepInto:
        return Resume(in::ResumeAction::StepInto);
      case qx::kControlStepOver:
        return Resume(in::ResumeAction::StepOver);
      case qx::kControlStepOut:
        return Resume(in::ResumeAction::StepOut);
      case qx::kControlPause: {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paused_ || interp_ == nullptr) return 1;
        interp_->RequestPause();
        return 0;
      }
      case qx::kControlStop:
        Stop();
        return 0;
      default:
        return 1;
    }
  }

  void Stop() override {
    // The flag is set before the lock is taken, so both OnPause's early test and its wait
    // predicate see it. RequestStop reaches a running script, while a script that is paused sits
    // in OnPause and is woken here with a Stop action.
    stopRequested_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    if (interp_ != nullptr) interp_->RequestStop();
    if (paused_) {
      pending_ = in::ResumeAction::Stop;
      hasPending_ = true;
      resume_.notify_all();
    }
  }

  // in::DebugHook
  in::ResumeAction OnPause(const in::Position& where) override {
    // A stop that arrives before the pause is announced ends the run without telling the editor of
    // a pause.
    if (stopRequested_.load()) return in::ResumeAction::Stop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      paused_ = true;
      hasPending_ = false;
      // where_ is what Position reports until the run resumes.
      where_ = where;
    }
    instance_->SetRunState(qx::kRunStatePaused);
    // The reason is kEngResultAtBreakpoint only for a breakpoint, otherwise 0. The last argument
    // is the debug context pointer narrowed to 32 bits.
    const int32_t reason =
        where.reason == in::PauseReason::Breakpoint ? qx::kEngResultAtBreakpoint : 0;
    instance_->Notify(qx::kNotifyStateChanged, reason, qx::kRunStatePaused,
                      static_cast<int32_t>(reinterpret_cast<intptr_t>(instance_->debugContext())));
    in::ResumeAction action;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The run thread waits here until Control or Stop hands over an action. A stop with no
      // pending action resumes as Stop.
      resume_.wait(lock, [this] { return hasPending_ || stopRequested_.load(); });
      action = hasPending_ ? pending_ : in::ResumeAction::Stop;
      hasPending_ = false;
      paused_ = false;
      // Value images are dropped on every resume, so array references given to the editor during
      // this pause no longer resolve once the run goes on.
      images_.Clear();
    }
    // A stop is not reported as a state change here; the run simply ends.
    if (action == in::ResumeAction::Stop) return action;
    int32_t state = qx::kRunStateRunning;
    if (action == in::ResumeAction::StepInto) state = qx::kRunStateSteppingInto;
    if (action == in::ResumeAction::StepOver) state = qx::kRunStateSteppingOver;
    if (action == in::ResumeAction::StepOut) state = qx::kRunStateSteppingOut;
    instance_->SetRunState(state);
    instance_->Notify(qx::kNotifyStateChanged, 0, state, 0);
    return action;
  }

  // in::Host
  void Print(const std::string& line) override {
    char path[MAX_PATH + 1];
    // When QXENGINE_PRINT names a file that fits the buffer, each line is also appended to it with
    // CRLF. The file is opened and closed again for every line.
    const DWORD n = GetEnvironmentVariableA("QXENGINE_PRINT", path, sizeof path);
    if (n > 0 && n < sizeof path) {
      FILE* file = fopen(path, "ab");
      if (file != nullptr) {
        fwrite(line.data(), 1, line.size(), file);
        fwrite("\r\n", 1, 2, file);
        fclose(file);
      }
    }
    // The host shows the output: one WM_COPYDATA per line to its window.
    HWND host = instance_->hostWindow();
    if (host != nullptr && IsWindow(host)) {
      COPYDATASTRUCT data;
      data.dwData = kPrintCopyDataId;
      // The size counts the terminating zero, so the host receives a zero-terminated line.
      data.cbData = static_cast<DWORD>(line.size() + 1);
      data.lpData = const_cast<char*>(line.c_str());
      DWORD_PTR result = 0;
      // Blocks the run for up to 10 seconds per line while the host handles the message. The
      // host's answer is not used.
      SendMessageTimeoutA(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                          &result);
    }
  }
  int ShowMessage(const std::string& prompt, int buttons, const std::string& title) override {
    const int answer = ::MessageBoxA(instance_->hostWindow(), prompt.c_str(),
                                     title.empty() ? "Velmor Script Host" : title.c_str(),
                                     static_cast<UINT>(buttons) | MB_TASKMODAL);
    // A failed MessageBoxA call (0) is answered as 2, the value of IDCANCEL.
    return answer == 0 ? 2 : answer;
  }
  // A negative time is slept as 0.
  void Sleep(int ms) override { ::Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms)); }

  // Inspection, while paused.
  bool paused() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
  }
  int Position(qx::EngPosition* position) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns 1 when the run is not paused, and 0 with the position filled.
    if (!paused_) return 1;
    memset(position, 0, sizeof *position);
    position->moduleId = static_cast<uint32_t>(where_.moduleId);
    position->line = static_cast<uint16_t>(where_.line);
    // The call depth and the low 16 bits of the frame serial are the procedure marks the editor
    // compares between pauses.
    position->procedureMarkA = static_cast<uint16_t>(where_.depth);
    position->procedureMarkB = static_cast<uint16_t>(where_.frameSerial & 0xFFFF);
    // The call serial has more bits than the 16 the editor compares: a pause
    // in another call than the last one asks for a full rebuild itself.
    position->rebuild = where_.moduleChanged || where_.procedureChanged ? 1 : 0;
    return 0;
  }
  bool Variables(uint32_t moduleId, uint32_t mask, std::vector<qx::EngVariableRecord>* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns false while running. The records follow the interpreter's order of variables, which
    // keeps the "~n" numbering stable.
    if (!paused_) return false;
    const std::vector<in::VariableInfo> variables =
        interp_->Variables(static_cast<uint16_t>(mask), static_cast<int>(moduleId));
    // Names given, per scope: first every name that fits as it is.
    std::set<std::pair<uint16_t, std::string>> used;
    for (const in::VariableInfo& v : variables) {
      // A name shorter than the record's name field fits with its terminating zero.
      if (v.name.size() < sizeof(qx::EngVariableRecord::name)) used.insert({v.scope, v.name});
    }
    for (const in::VariableInfo& v : variables) {
      qx::EngVariableRecord record;
      memset(&record, 0, sizeof record);
      const std::string name = RecordName(v.name, v.scope, &used);
      memcpy(record.name, name.data(), name.size());
      record.type = v.typeCode();
      record.scope = v.scope;
      record.tag = 0;
      // Each value gets a reference from images_ that is valid only until the run resumes. A
      // variable with no value carries 0.
      void* ref = v.value != nullptr ? images_.Reference(*program_, *v.value, v.shape) : nullptr;
      record.valueRef = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ref));
      out->push_back(record);
    }
    return true;
  }
  const in::RecordType* Record(uint32_t typeId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Type ids are indexes into the program's record table. An id past its end, or a call made
    // while running, gives null.
    if (!paused_ || typeId >= program_->records.size()) return nullptr;
    return &program_->records[typeId];
  }
  const in::Program& program() const { return *program_; }
  // Array access by cell, under the session's lock; false when the cell is not this session's.
  bool ArrayInfo(const void* cell, uint16_t* dims, uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns false both when the run is not paused and when the cell was not handed out by this
    // session's images, so WithArrayOwner moves on to the next session.
    return paused_ && images_.ArrayInfo(cell, dims, count);
  }
  bool ArrayBounds(const void* cell, std::vector<std::pair<int, int>>* bounds) {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_ && images_.ArrayBounds(cell, bounds);
  }
  bool ArrayElement(const void* cell, const std::vector<int>& indexes, void** element) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint16_t dims = 0;
    uint32_t count = 0;
    // ArrayInfo serves only to prove that the cell belongs to this session. A missing element
    // still counts as owned, with *element null.
    if (!paused_ || !images_.ArrayInfo(cell, &dims, &count)) return false;
    *element = images_.ArrayElement(*program_, cell, indexes);
    return true;
  }

 private:
  // File stamps (last write time and size) of the program's source files.
  static std::pair<uint64_t, uint64_t> Stamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file that cannot be queried stamps as {0, 0}, so a source that has vanished since the
    // build counts as changed.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {0, 0};
    const uint64_t time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return {time, size};
  }

  // Compiles the script into program_ with a fresh interpreter and notes the
  // stamps of its source files. False: the error record is set.
  bool Build(Instance& instance) {
    in::Diagnostic error;
    // Compiles outside the lock; inspection calls keep seeing the old program until the swap
    // below.
    std::shared_ptr<const in::Program> program = CompileFile(path_, flags_, &error);
    if (program == nullptr) {
      SetDiagnostic(instance, error,
                    error.moduleName.empty() ? ModuleNameOfPath(path_) : error.moduleName);
      return false;
    }
    std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> stamps;
    for (const in::Module& module : program->modules) {
      stamps.push_back({module.fileName, Stamp(module.fileName)});
    }
    // The interpreter is created before the lock is taken, so the lock is held only for the swap.
    // The session serves as both its host and its debug hook.
    auto interp = std::make_unique<in::Interpreter>(program, this, this);
    std::lock_guard<std::mutex> lock(mutex_);
    program_ = program;
    stamps_ = std::move(stamps);
    interp_ = std::move(interp);
    // A stop that arrived while compiling reached only the old interpreter, so it is passed on to
    // the new one.
    if (stopRequested_.load()) interp_->RequestStop();
    return true;
  }

  bool SourcesChanged() const {
    // Any difference in write time or size of any source file from the last build counts as a
    // change.
    for (const auto& stamp : stamps_) {
      if (Stamp(stamp.first) != stamp.second) return true;
    }
    return false;
  }

  // Compiles the changed sources again and carries the breakpoints over to
  // the new program where their lines can still stop.
  bool Rebuild(Instance& instance) {
    // The observer is removed first because it points at the interpreter that Build is about to
    // replace.
    instance.SetSlotObserver(nullptr);
    if (!Build(instance)) return false;
    ApplyProgram(instance, program_);
    const std::vector<qx::EngBreakpointSlot> slots = instance.Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
      // Empty slots and slots in inert modules are left as they are. A slot whose line cannot stop
      // in the new program is freed; slot numbers are the index plus 1.
      if (slots[i].moduleId == 0 || Instance::IsInertModule(slots[i].moduleId)) continue;
      if (!interp_->SetBreakpoint(static_cast<int>(slots[i].moduleId), slots[i].line)) {
        instance.SetSlot(static_cast<int32_t>(i + 1), qx::EngBreakpointSlot{0, 0}, true);
      }
    }
    ObserveSlots(instance);
    return true;
  }

  // Slots written or freed during the run reach the interpreter.
  void ObserveSlots(Instance& instance) {
    // The observer holds a raw pointer to the current interpreter, so it has to be reset, as
    // Rebuild does, before interp_ is replaced.
    in::Interpreter* interp = interp_.get();
    instance.SetSlotObserver([interp](const qx::EngBreakpointSlot& slot, bool clear) {
      if (clear) {
        interp->ClearBreakpoint(static_cast<int>(slot.moduleId), slot.line);
        return true;
      }
      return interp->SetBreakpoint(static_cast<int>(slot.moduleId), slot.line);
    });
  }

  int32_t Resume(in::ResumeAction action) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refused when the run is not paused or an action is already waiting, so a second command
    // before the run thread wakes does not overwrite the first.
    if (!paused_ || hasPending_) return 1;
    pending_ = action;
    hasPending_ = true;
    resume_.notify_all();
    return 0;
  }

  const std::string path_;
  const std::string arguments_;
  const bool step_;
  const int32_t flags_;
  Instance* instance_ = nullptr;
  std::shared_ptr<const in::Program> program_;
  std::unique_ptr<in::Interpreter> interp_;  // replaced only before the run begins
  std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> stamps_;
  // Read without the lock by Run and OnPause, and set by Stop from other threads.
  std::atomic<bool> stopRequested_{false};

  std::mutex mutex_;
  std::condition_variable resume_;
  // paused_, hasPending_, pending_, where_ and images_ are guarded by mutex_.
  bool paused_ = false;
  bool hasPending_ = false;
  in::ResumeAction pending_ = in::ResumeAction::Continue;
  in::Position where_;
  ValueImages images_;
};

std::shared_ptr<RunSession> SessionOf(Instance& instance) {
  // Null when the instance has no active body or its body is not a RunSession.
  return std::dynamic_pointer_cast<RunSession>(instance.activeBody());
}

// Runs fn on the paused session that owns an array cell.
template <class Fn>
bool WithArrayOwner(Fn fn) {
  // The registry lock is held while fn runs, so no session can leave the registry during the
  // search. fn takes each session's own lock inside it, so the registry lock always comes first.
  SessionRegistry& registry = Sessions();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (RunSession* session : registry.sessions) {
    if (fn(*session)) return true;
  }
  return false;
}

// Variable enumerations handed out by BeginVariables.
struct VariableEnumeration {
  // A copy taken at BeginVariables, so the enumeration stays readable after the run resumes.
  std::vector<qx::EngVariableRecord> records;
  size_t next = 0;
};

struct EnumerationRegistry {
  std::mutex mutex;
  // Handles are checked against this set, so a handle that was already ended or never handed out
  // gives 1 instead of being used.
  std::set<VariableEnumeration*> live;
};

EnumerationRegistry& Enumerations() {
  static EnumerationRegistry* registry = new EnumerationRegistry;
  return *registry;
}

}  // namespace

bool CheckScriptText(Instance& instance, const char* text, int32_t length, int32_t flags) {
  if (text == nullptr || length < 0) {
    instance.SetError(in::kErrIllegalCall, 0, std::string(1, qx::kErrorInCheckedText),
                      "Invalid procedure call");
    return false;
  }
  FileIncludeLoader loader;
  const in::CompileResult result = in::Compile(std::string_view(text, static_cast<size_t>(length)),
                                               std::string(), OptionsOf(flags), &loader);
  if (result.ok()) return true;
  const in::Diagnostic& d = result.error;
  // Errors in the checked text itself (module id 0 or 1) are marked with kErrorInCheckedText.
  // Errors inside an included file carry that file's name.
  const std::string file = d.moduleId <= 1 ? std::string(1, qx::kErrorInCheckedText) : d.fileName;
  SetDiagnostic(instance, d, file);
  return false;
}

bool CompileScriptFile(Instance& instance, const std::string& path, int32_t flags) {
  {
    FlagsTable& table = Flags();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The flags are recorded before compiling, so a later run of this path uses them even when
    // this compile fails.
    table.flags[{instance.handle(), UpperPath(path)}] = flags;
  }
  in::Diagnostic error;
  std::shared_ptr<const in::Program> program = CompileFile(path, flags, &error);
  if (program == nullptr) {
    SetDiagnostic(instance, error, error.fileName.empty() ? path : error.fileName);
    return false;
  }
  // While a run is active, the running program's modules stay in place; the compile only reports
  // errors.
  if (!instance.runActive()) ApplyProgram(instance, program);
  return true;
}

std::shared_ptr<RunBody> MakeRunBody(Instance& instance, const std::string& path,
                                     const std::string& arguments, bool step) {
  int32_t flags = 0;
  {
    FlagsTable& table = Flags();
    std::lock_guard<std::mutex> lock(table.mutex);
    // A path never compiled through CompileScriptFile runs with flags 0.
    auto it = table.flags.find({instance.handle(), UpperPath(path)});
    if (it != table.flags.end()) flags = it->second;
  }
  // Only the two lowest flag bits are passed on.
  return std::make_shared<RunSession>(path, arguments, step, flags & 3);
}

bool IsPaused(Instance& instance) {
  std::shared_ptr<RunSession> session = SessionOf(instance);
  return session != nullptr && session->paused();
}

int GetPausedPosition(Instance& instance, qx::EngPosition* position) {
  std::shared_ptr<RunSession> session = SessionOf(instance);
  if (session == nullptr || position == nullptr) return 1;
  return session->Position(position);
}

int16_t BeginVariables(Instance& instance, uint32_t moduleId, uint32_t scopeMask,
                       qx::EngEnumeration* enumeration) {
  if (enumeration == nullptr) return 1;
  *enumeration = nullptr;
  std::shared_ptr<RunSession> session = SessionOf(instance);
  if (session == nullptr) return 1;
  auto list = std::make_unique<VariableEnumeration>();
  // Returns 1 when the run is not paused. No enumeration is created then, and *enumeration stays
  // null.
  if (!session->Variables(moduleId, scopeMask, &list->records)) return 1;
  EnumerationRegistry& registry = Enumerations();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // The enumeration is registered before its pointer is handed out, so NextVariable and
  // EndVariables accept it.
  registry.live.insert(list.get());
  *enumeration = list.release();
  return 0;
}

int16_t NextVariable(qx::EngEnumeration enumeration, qx::EngVariableRecord* record) {
  EnumerationRegistry& registry = Enumerations();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto* list = static_cast<VariableEnumeration*>(enumeration);
  if (record == nullptr || registry.live.count(list) == 0) return 1;
  // Returns 1 once every record has been read.
  if (list->next >= list->records.size()) return 1;
  *record = list->records[list->next++];
  return 0;
}

int EndVariables(qx::EngEnumeration enumeration) {
  EnumerationRegistry& registry = Enumerations();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto* list = static_cast<VariableEnumeration*>(enumeration);
  // Erasing first makes a second EndVariables on the same handle return 1 instead of deleting
  // twice.
  if (registry.live.erase(list) == 0) return 1;
  delete list;
  return 0;
}

int16_t GetRecordInfo(Instance& instance, uint32_t typeId, qx::EngItemInfo* info) {
  std::shared_ptr<RunSession> session = SessionOf(instance);
  if (session == nullptr || info == nullptr) return 1;
  const in::RecordType* type = session->Record(typeId);
  if (type == nullptr) return 1;
  memset(info, 0, sizeof *info);
  // Only the member count is filled; every other field stays zero.
  info->memberCount = static_cast<uint16_t>(type->members.size());
  return 0;
}

int16_t GetRecordItems(Instance& instance, uint32_t typeId, qx::EngItemEntry* table,
                       size_t entries) {
  std::shared_ptr<RunSession> session = SessionOf(instance);
  if (session == nullptr || table == nullptr) return 1;
  const in::RecordType* type = session->Record(typeId);
  // The caller's table must hold every member; a shorter table is left unfilled.
  if (type == nullptr || entries < type->members.size()) return 1;
  for (size_t k = 0; k < type->members.size(); ++k) {
    const in::RecordMember& member = type->members[k];
    qx::EngItemEntry& entry = table[k];
    memset(&entry, 0, sizeof entry);
    // Names are cut to leave room for the terminating zero.
    const size_t n =
        member.name.size() < sizeof entry.name - 1 ? member.name.size() : sizeof entry.name - 1;
    memcpy(entry.name, member.name.data(), n);
    entry.type = in::TypeCode(member.shape);
    entry.offset = static_cast<uint16_t>(member.offset);
  }
  return 0;
}

int GetArrayInfo(qx::EngValueRef array, qx::EngArrayInfo* info) {
  if (info == nullptr) return 1;
  uint16_t dims = 0;
  uint32_t count = 0;
  // The reference alone does not say which run it came from, so every registered session is asked.
  if (!WithArrayOwner([&](RunSession& s) { return s.ArrayInfo(array, &dims, &count); })) {
    return 1;
  }
  memset(info, 0, sizeof *info);
  info->dimensions = dims;
  // Counts above 65535 are reported as 65535.
  info->elementCount = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  return 0;
}

int GetArrayBounds(qx::EngValueRef array, qx::EngArrayBound* bounds, int32_t dimensions) {
  if (bounds == nullptr) return 1;
  std::vector<std::pair<int, int>> found;
  if (!WithArrayOwner([&](RunSession& s) { return s.ArrayBounds(array, &found); })) {
    return 1;
  }
  // The caller must ask for exactly the array's number of dimensions.
  if (dimensions != static_cast<int32_t>(found.size())) return 1;
  for (size_t d = 0; d < found.size(); ++d) {
    bounds[d].lower = static_cast<int16_t>(found[d].first);
    bounds[d].upper = static_cast<int16_t>(found[d].second);
  }
  return 0;
}

int GetArrayElement(qx::EngValueRef array, const uint16_t* indexes, int32_t dimensions,
                    qx::EngValueRef* element) {
  if (element == nullptr) return 1;
  *element = nullptr;
  if (indexes == nullptr || dimensions <= 0 || dimensions > 8) return 1;
  std::vector<int> at;
  // Each index is read as a signed 16-bit value, so 0xFFFF becomes -1 and elements below a zero
  // lower bound can be reached.
  for (int32_t d = 0; d < dimensions; ++d) at.push_back(static_cast<int16_t>(indexes[d]));
  void* found = nullptr;
  if (!WithArrayOwner([&](RunSession& s) { return s.ArrayElement(array, at, &found); })) {
    return 1;
  }
  *element = found;
  // An owned array without that element returns 1, with *element null.
  return found != nullptr ? 0 : 1;
}

}  // namespace qxeng
