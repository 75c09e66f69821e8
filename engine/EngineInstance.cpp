/*
 * Keeps each engine instance behind a process-wide registry that maps handles, starting at 0x5100,
 * to owned instances. One mutex per Instance guards its windows, error record, module tables and
 * breakpoint slots, so both the editor's thread and the run's worker thread can use them. A run
 * goes StartRun, then Worker on its own thread: Prepare, the run-starting notification, Run, the
 * run-ended notification, and only then workerDone_ turns true again. Notifications are sent
 * synchronously to the editor's window, so any wait for the worker must keep letting sent messages
 * through, as WaitStopped and the destructor do.
 */
#include "engine/EngineInstance.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qxeng {

namespace {

constexpr uint32_t kContextMagic = 0x51584443;  // "QXDC"

// nextHandle only grows, so a destroyed handle is not handed out again until the counter wraps.
struct Registry {
  std::mutex mutex;
  std::map<int32_t, std::unique_ptr<Instance>> instances;
  int32_t nextHandle = 0x5100;
};

Registry& TheRegistry() {
  // Because the registry is never deleted, instances still registered at exit are never destroyed.
  static Registry* registry = new Registry;  // lives until the process ends
  return *registry;
}

UINT QxEditMessageId() {
  // Registered once on first use; every process that registers the same name gets the same id,
  // which is how the editor's window recognises these notifications.
  static const UINT message = RegisterWindowMessageA(qx::kQxEditMessageName);
  return message;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // The size check settles most mismatches cheaply; _stricmp then ignores case, so "Main.QX"
  // equals "main.qx".
  return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

void CopyCut(char* buffer, size_t size, const std::string& text) {
  // A null or zero-sized buffer is left untouched. Example: size 4 and text "abcdef" copy "abc"
  // and a terminator.
  if (buffer == nullptr || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string ModuleNameOfPath(const std::string& path) {
  // A colon counts as a separator, so "C:main.qx" gives "main"; only the last dot goes, so
  // "C:\s\a.b.qx" gives "a.b".
  const size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

Instance::Instance(int32_t handle) : handle_(handle) {
  // context_ lives inside the instance, so its address stays fixed for the instance's life;
  // FindInstanceByContext matches that address, not the magic.
  context_.magic = kContextMagic;
  context_.instance = this;
  memset(&error_, 0, sizeof error_);
}

// RequestStop first so a running or paused body starts ending; WaitStopped then waits when it can.
Instance::~Instance() {
  RequestStop();
  if (!WaitStopped() && worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    // Destroyed while answering the worker's notification: release the
    // worker (its block is engine memory, so the late answer is harmless),
    // then wait for it.
    ReplyMessage(0);
    // The 20 ms timeout rechecks the flag, which no message signals; PeekMessageA with
    // PM_QS_SENDMESSAGE dispatches whatever the worker sends meanwhile.
    while (!workerDone_.load()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    worker_.join();
  }
  // Destroying a joinable std::thread calls std::terminate, so a worker that cannot be joined here
  // is detached.
  if (worker_.joinable()) worker_.detach();  // only the worker destroying its own instance
}

void Instance::SetNotifyWindow(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  notifyWindow_ = window;
}

HWND Instance::notifyWindow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifyWindow_;
}

void Instance::SetHostWindow(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostWindow_ = window;
}

HWND Instance::hostWindow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hostWindow_;
}

void Instance::SetError(int32_t number, uint16_t line, const std::string& file,
                        const std::string& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Zeroing first keeps no text of an earlier error behind the new terminators.
  memset(&error_, 0, sizeof error_);
  error_.errorNumber = number;
  error_.line = line;
  CopyCut(error_.fileName, sizeof error_.fileName, file);
  CopyCut(error_.description, sizeof error_.description, description);
  hasError_ = true;
}

bool Instance::GetError(EngErrorInfo* info) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hasError_ || info == nullptr) return false;
  memcpy(info, &error_, sizeof error_);
  return true;
}

void Instance::ClearError() {
  std::lock_guard<std::mutex> lock(mutex_);
  hasError_ = false;
  memset(&error_, 0, sizeof error_);
}

void Instance::SetModules(const std::vector<ModuleInfo>& modules) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_ = modules;
  // Ids follow table position: the third module gets 3, whatever id the caller set.
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i].id = static_cast<uint32_t>(i + 1);
}

// Full path first, then the bare name, so "D:\other\Main.qx" finds a module named "main". Inert
// modules are not searched here.
bool Instance::FindModuleByPath(const std::string& path, uint32_t* id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ModuleInfo& module : modules_) {
    if (EqualNoCase(module.path, path)) {
      if (id != nullptr) *id = module.id;
      return true;
    }
  }
  const std::string name = ModuleNameOfPath(path);
  for (const ModuleInfo& module : modules_) {
    if (EqualNoCase(module.name, name)) {
      if (id != nullptr) *id = module.id;
      return true;
    }
  }
  return false;
}

bool Instance::FindModuleByName(const std::string& name, uint32_t* id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Program modules come before inert ones, so a name in both gives the program module's id.
  for (const std::vector<ModuleInfo>* table : {&modules_, &inert_}) {
    for (const ModuleInfo& module : *table) {
      if (EqualNoCase(module.name, name)) {
        if (id != nullptr) *id = module.id;
        return true;
      }
    }
  }
  return false;
}

// A path seen before keeps its id; a new one gets kFirstInertModule plus its position, so the
// second new path gets kFirstInertModule + 1.
uint32_t Instance::InertModule(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ModuleInfo& module : inert_) {
    if (EqualNoCase(module.path, path)) return module.id;
  }
  ModuleInfo info;
  info.id = kFirstInertModule + static_cast<uint32_t>(inert_.size());
  info.name = ModuleNameOfPath(path);
  info.path = path;
  inert_.push_back(info);
  return info.id;
}

void Instance::ClearInertModules() {
  std::lock_guard<std::mutex> lock(mutex_);
  inert_.clear();
}

bool Instance::ModuleName(uint32_t id, std::string* name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Inert ids index inert_ from kFirstInertModule; program ids 1..size index modules_ at id - 1,
  // so id 0 names nothing.
  if (IsInertModule(id)) {
    if (id - kFirstInertModule >= inert_.size()) return false;
    *name = inert_[id - kFirstInertModule].name;
    return true;
  }
  if (id == 0 || id > modules_.size()) return false;
  *name = modules_[id - 1].name;
  return true;
}

bool Instance::ModulePath(const std::string& name, std::string* path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ModuleInfo& module : modules_) {
    if (EqualNoCase(module.name, name)) {
      *path = module.path;
      return true;
    }
  }
  return false;
}

int16_t Instance::GetSlot(int32_t slot, EngBreakpointSlot* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Any number outside 1..size, including 0 and negatives, reports past-the-last, so the editor's
  // scan stops.
  if (slot < 1 || static_cast<size_t>(slot) > slots_.size()) {
    return static_cast<int16_t>(qx::kEngResultPastLastSlot);
  }
  const EngBreakpointSlot& record = slots_[slot - 1];
  // A free slot inside the table answers 1 and leaves out untouched.
  if (record.moduleId == 0) return 1;
  if (out != nullptr) *out = record;
  return 0;
}

int32_t Instance::SetSlot(int32_t slot, const EngBreakpointSlot& record, bool clear) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot < 1) return 1;
  const size_t index = static_cast<size_t>(slot - 1);
  if (clear) {
    if (index >= slots_.size()) return 1;
    // Inert breakpoints were never handed to the observer, so only a used, non-inert slot is
    // withdrawn from it.
    if (slotObserver_ && slots_[index].moduleId != 0 && !IsInertModule(slots_[index].moduleId)) {
      slotObserver_(slots_[index], true);
    }
    slots_[index] = EngBreakpointSlot{0, 0};
    // Free slots at the end are dropped, so the table ends at its last use.
    while (!slots_.empty() && slots_.back().moduleId == 0) slots_.pop_back();
    return 0;
  }
  if (record.moduleId == 0 || record.line == 0) return 1;
  const bool inert = IsInertModule(record.moduleId);
  if (inert ? record.moduleId - kFirstInertModule >= inert_.size()
            : record.moduleId > modules_.size()) {
    return 1;  // no such module
  }
  // index equal to size appends and anything beyond is refused, so writes never leave gaps.
  if (index > slots_.size() || index >= static_cast<size_t>(kMaxBreakpointSlots)) return 1;
  // An inert breakpoint is only kept: no line of the program stands there.
  if (!inert && lineValidator_ && !lineValidator_(record.moduleId, record.line)) return 1;
  // The breakpoint being replaced is withdrawn from the observer before the new one is offered; a
  // refused offer leaves the table unchanged.
  if (slotObserver_) {
    if (index < slots_.size() && slots_[index].moduleId != 0 &&
        !IsInertModule(slots_[index].moduleId)) {
      slotObserver_(slots_[index], true);
    }
    if (!inert && !slotObserver_(record, false)) return 1;
  }
  if (index < slots_.size()) {
    slots_[index] = record;
  } else {
    slots_.push_back(record);
  }
  return 0;
}

std::vector<EngBreakpointSlot> Instance::Slots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_;
}

void Instance::SetLineValidator(std::function<bool(uint32_t, uint16_t)> validator) {
  std::lock_guard<std::mutex> lock(mutex_);
  lineValidator_ = std::move(validator);
}

void Instance::SetSlotObserver(std::function<bool(const EngBreakpointSlot&, bool)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  slotObserver_ = std::move(observer);
}

int32_t Instance::Notify(int32_t code, int32_t arg1, int32_t arg2, int32_t arg3) {
  // The window is read under the lock but the message is sent without it, since the receiver may
  // call back into this instance.
  const HWND window = notifyWindow();
  if (window == nullptr || !IsWindow(window)) return 0;
  // The block is engine memory that outlives the call: a receiver that
  // answers late (after releasing the engine early) writes into a block
  // that no later notification is using yet.
  qx::EngNotifyBlock* slot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Blocks rotate: with four of them, the fifth notification reuses the first block.
    slot = &blocks_[nextBlock_];
    nextBlock_ = (nextBlock_ + 1) % kNotifyBlocks;
  }
  qx::EngNotifyBlock& block = *slot;
  memset(&block, 0, sizeof block);
  block.arg1 = arg1;
  block.arg2 = arg2;
  block.arg3 = arg3;
  // SendMessageA returns only after the window's thread has handled the message, so the answer
  // fields are filled by then.
  SendMessageA(window, QxEditMessageId(), static_cast<WPARAM>(code),
               reinterpret_cast<LPARAM>(&block));
  if (code == qx::kNotifyMayClose) return block.handled;
  return block.answer;
}

bool Instance::StartRun(const std::string& path, std::shared_ptr<RunBody> body) {
  // JoinFinished must come before worker_ is assigned, since assigning to a joinable std::thread
  // calls std::terminate.
  if (!workerDone_.load()) return false;
  JoinFinished();
  runPath_ = path;
  stopRequested_.store(false);
  workerDone_.store(false);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Published before the thread starts, so a RequestStop right after StartRun already reaches
    // the body.
    activeBody_ = body;
  }
  try {
    worker_ = std::thread(&Instance::Worker, this, std::move(body));
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    activeBody_.reset();
    workerDone_.store(true);
    return false;
  }
  return true;
}

bool Instance::runActive() const {
  return !workerDone_.load();
}

std::shared_ptr<RunBody> Instance::activeBody() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return activeBody_;
}

void Instance::RequestStop() {
  stopRequested_.store(true);
  std::shared_ptr<RunBody> body = activeBody();
  if (body != nullptr) body->Stop();
}

void Instance::Worker(std::shared_ptr<RunBody> body) {
  // A local copy, so the pointer handed out in the run-starting notification stays valid while the
  // editor reads it.
  const std::string path = runPath_;
  bool prepared = false;
  try {
    prepared = body != nullptr && body->Prepare(*this);
  } catch (...) {
    SetError(51, 0, ModuleNameOfPath(path), "Internal error");
  }
  // Answering -1 cancels the run; then no run-ended notification follows either.
  const int32_t answer = Notify(
      qx::kNotifyRunStarting, static_cast<int32_t>(reinterpret_cast<intptr_t>(path.c_str())), 0, 0);
  bool ok = false;
  if (answer == -1) {
    SetRunState(qx::kRunStateIdle);
  } else {
    SetRunState(qx::kRunStateRunning);
    // A stop requested during Prepare or the starting notification skips Run.
    if (prepared && !stopRequested_.load()) {
      try {
        ok = body->Run(*this);
      } catch (...) {
        SetError(51, 0, ModuleNameOfPath(path), "Internal error");
        ok = false;
      }
    } else {
      ok = prepared;  // stopped before it began: ended without an error
    }
    SetRunState(qx::kRunStateIdle);
  }
  {
    // The run's breakpoint observer and body go with it, before the next run can start.
    std::lock_guard<std::mutex> lock(mutex_);
    slotObserver_ = nullptr;
    activeBody_.reset();
  }
  // The worker's reference goes before the run-ended notification, so the body is destroyed first
  // unless another holder still has it.
  body.reset();
  if (answer != -1) Notify(qx::kNotifyRunEnded, ok ? 0 : 1, 0, 0);
  // Set last: StartRun, runActive and WaitStopped see the run as over only after every step above.
  workerDone_.store(true);
}

void Instance::JoinFinished() {
  // Joins only an ended worker, so it does not block.
  if (worker_.joinable() && workerDone_.load()) worker_.join();
}

bool Instance::WaitStopped() {
  if (!worker_.joinable()) return true;
  if (worker_.get_id() == std::this_thread::get_id()) return false;
  // Called while handling a notification the worker is still waiting for:
  // waiting here could never end, so the caller goes on and the run ends
  // once the notification has been answered.
  if (!workerDone_.load() && InSendMessage()) return false;
  // Polls every 20 ms because setting workerDone_ wakes nothing; PM_QS_SENDMESSAGE runs pending
  // sent messages and leaves posted ones queued.
  while (!workerDone_.load()) {
    // Let the worker's SendMessage to this thread's windows through.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  worker_.join();
  return true;
}

int32_t CreateInstance() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  int32_t handle = registry.nextHandle++;
  // Should the counter reach 0, that value is skipped so 0 stays free to mean failure.
  if (handle == 0) handle = registry.nextHandle++;
  registry.instances[handle] = std::make_unique<Instance>(handle);
  return handle;
}

bool DestroyInstance(int32_t handle) {
  std::unique_ptr<Instance> instance;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.instances.find(handle);
    if (it == registry.instances.end()) return false;
    instance = std::move(it->second);
    registry.instances.erase(it);
  }
  // The destructor may wait while handling the worker's notifications, whose handlers call entries
  // that lock the registry.
  instance.reset();  // stops a run outside the registry's lock
  return true;
}

Instance* FindInstance(int32_t handle) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.instances.find(handle);
  // The lock covers only the lookup; the pointer is returned after it is released.
  return it == registry.instances.end() ? nullptr : it->second.get();
}

Instance* FindInstanceByContext(const void* context) {
  if (context == nullptr) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Matches by address only; the context is never dereferenced, so a pointer naming no context
  // just finds nothing.
  for (auto& entry : registry.instances) {
    if (entry.second->debugContext() == context) return entry.second.get();
  }
  return nullptr;
}

}  // namespace qxeng
