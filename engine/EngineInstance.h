#pragma once
// One engine instance per handle that the host creates: the notification
// window, the pending error, the run state, the known modules and the
// breakpoint slots. Entries find their instance through the registry; an
// unknown handle or context finds none and the entry answers with failure.
#include "editor/debug/EngineAbi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxeng {

using qx::EngBreakpointSlot;
using qx::EngErrorInfo;

// Largest number of breakpoint slots an instance keeps.
constexpr int kMaxBreakpointSlots = 256;
// Module ids of sources that are not part of the running program start here,
// far above the ids of a program's modules (at most a few dozen).
constexpr uint32_t kFirstInertModule = 0x10000;

struct ModuleInfo {
  uint32_t id = 0;   // counted from 1
  std::string name;  // file name without directory and extension
  std::string path;  // full path of the source file
};

class Instance;

// The debugger context handed out by EngGetDebugContext: its address is the
// context value; it names its instance.
struct DebugContext {
  uint32_t magic;
  Instance* instance;
};

// A script run on the worker thread. The interpreter plugs in here.
class RunBody {
 public:
  virtual ~RunBody() = default;
  // Before notification 1 (the script is compiled here, so that its modules
  // are known while the editor hands over its breakpoints). False: the run
  // fails once announced; the error record is set.
  virtual bool Prepare(Instance& instance) {
    (void)instance;
    return true;
  }
  // Runs the script. Returns true when it ended normally; on false the
  // instance's error record has been set through Instance::SetError.
  virtual bool Run(Instance& instance) = 0;
  // EngControl commands other than QueryState, from any thread; 0 = done.
  virtual int32_t Control(int32_t command) {
    (void)command;
    return 1;
  }
  // Ends the run as soon as possible (also when it is paused).
  virtual void Stop() {}
};

class Instance {
 public:
  explicit Instance(int32_t handle);
  ~Instance();  // stops a run and waits for it
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  int32_t handle() const { return handle_; }
  DebugContext* debugContext() { return &context_; }

  void SetNotifyWindow(HWND window);
  HWND notifyWindow() const;
  void SetHostWindow(HWND window);
  HWND hostWindow() const;

  // Error record.
  void SetError(int32_t number, uint16_t line, const std::string& file,
                const std::string& description);
  bool GetError(EngErrorInfo* info) const;  // false when none is pending
  void ClearError();

  // Modules: those of the last compiled program (ids counted from 1 in
  // table order).
  void SetModules(const std::vector<ModuleInfo>& modules);
  bool FindModuleByPath(const std::string& path, uint32_t* id) const;
  // A source file that is no module of the program (a script the editor has
  // open besides the one that runs) gets an inert module id: a breakpoint in
  // it is kept in its slot and never reached. The same path keeps its id
  // until the next run starts.
  uint32_t InertModule(const std::string& path);
  static bool IsInertModule(uint32_t id) { return id >= kFirstInertModule; }
  void ClearInertModules();
  bool FindModuleByName(const std::string& name, uint32_t* id) const;
  bool ModuleName(uint32_t id, std::string* name) const;
  bool ModulePath(const std::string& name, std::string* path) const;

  // Breakpoint slots, numbered from 1. GetSlot: 0 in use, -1101 past the
  // last, 1 free. SetSlot writes (clear=false) or frees a slot; a slot number
  // one past the last appends; returns 0 or a nonzero failure.
  int16_t GetSlot(int32_t slot, EngBreakpointSlot* out) const;
  int32_t SetSlot(int32_t slot, const EngBreakpointSlot& record, bool clear);
  std::vector<EngBreakpointSlot> Slots() const;  // in slot order; moduleId 0 = free
  // Decides whether a breakpoint may stand on a line (set by the language);
  // without one any line of a known module is accepted.
  void SetLineValidator(std::function<bool(uint32_t moduleId, uint16_t line)> validator);
  // Told of every slot that is written (clear=false) or freed while a run
  // goes on; refusing a write refuses the slot.
  void SetSlotObserver(std::function<bool(const EngBreakpointSlot&, bool clear)> observer);
  // Run control.
  int32_t runState() const { return runState_.load(); }
  void SetRunState(int32_t state) { runState_.store(state); }
  // Starts a run on a worker thread; false when one is already going on.
  bool StartRun(const std::string& path, std::shared_ptr<RunBody> body);
  bool runActive() const;
  // The run going on, or null.
  std::shared_ptr<RunBody> activeBody() const;
  void RequestStop();
  // Waits until the worker has ended, handling messages sent to this thread
  // meanwhile (the worker may be waiting in SendMessage to it). Returns false
  // without waiting when called on the worker itself or while this thread
  // handles a message sent to it from another thread (the worker's
  // notification): that wait could not end.
  bool WaitStopped();

  // Sends "WM_QXEDIT" to the notify window and waits for the answer;
  // returns the 16-bit answer (for code 5 the +0 field), 0 without a window.
  // Called by the worker, and by the host for the codes it causes.
  int32_t Notify(int32_t code, int32_t arg1, int32_t arg2, int32_t arg3);

 private:
  void Worker(std::shared_ptr<RunBody> body);
  void JoinFinished();

  const int32_t handle_;
  DebugContext context_;
  mutable std::mutex mutex_;
  HWND notifyWindow_ = nullptr;
  HWND hostWindow_ = nullptr;
  bool hasError_ = false;
  EngErrorInfo error_;
  std::vector<ModuleInfo> modules_;
  std::vector<ModuleInfo> inert_;         // ids from kFirstInertModule
  std::vector<EngBreakpointSlot> slots_;  // moduleId 0 = free
  std::function<bool(uint32_t, uint16_t)> lineValidator_;
  std::function<bool(const EngBreakpointSlot&, bool)> slotObserver_;
  std::shared_ptr<RunBody> activeBody_;
  // Notification blocks, used in turn.
  static constexpr int kNotifyBlocks = 4;
  qx::EngNotifyBlock blocks_[kNotifyBlocks] = {};
  int nextBlock_ = 0;
  std::atomic<int32_t> runState_{qx::kRunStateIdle};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> workerDone_{true};
  std::thread worker_;
  std::string runPath_;
};

// Registry of instances (host-facing create and destroy).
int32_t CreateInstance();
bool DestroyInstance(int32_t handle);
// The instance of a handle, or null. The pointer stays valid while the
// instance exists; instances are destroyed only by the host.
Instance* FindInstance(int32_t handle);
Instance* FindInstanceByContext(const void* context);

// Copies text into a buffer of `size` bytes, cut to size - 1 and terminated.
void CopyCut(char* buffer, size_t size, const std::string& text);
// The file name of a path without directory and extension.
std::string ModuleNameOfPath(const std::string& path);

}  // namespace qxeng
