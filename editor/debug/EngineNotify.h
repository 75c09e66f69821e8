#pragma once
// Dispatch of the engine's "WM_QXEDIT" notifications. The main frame calls
// DispatchEngineNotification with the message's wParam and lParam; codes 1 to 3
// and 5 to 9 reach one handler each, code 4 and codes above 9 are ignored. The
// dispatcher reads the arguments from the EngNotifyBlock and writes the answer
// back into it.
#include "editor/debug/EngineAbi.h"

#include <string>

namespace qx {

// The message number of "WM_QXEDIT" (registered on first use).
UINT QxEditMessage();

// The notification being handled. A handler that must show a message box
// first releases the engine with ReleaseEngine: the answer given so far is
// written into the block, the engine's SendMessage returns, and the block is
// not touched again (the engine may have reused it).
class EngineNotification {
 public:
  EngineNotification(int32_t code, EngNotifyBlock* block) : code_(code), block_(block) {}
  int32_t code() const { return code_; }
  // The answer that goes to +8 (codes 1, 3, 7, 8) or to +0 (code 5).
  void SetAnswer(int32_t answer) { answer_ = answer; }
  int32_t answer() const { return answer_; }
  // Writes the answer now and ends the engine's wait (ReplyMessage(result)).
  void ReleaseEngine(LRESULT result);
  bool released() const { return released_; }
  // Writes the answer into the block unless the engine was released already.
  void Complete();

 private:
  int32_t code_;
  EngNotifyBlock* block_;
  int32_t answer_ = 0;
  bool released_ = false;
};

// What the main frame does for each code. The defaults answer as an editor
// with no script open would, so a partial implementation stays safe.
class EngineNotificationHandler {
 public:
  virtual ~EngineNotificationHandler() = default;
  // 1: a script is about to run. Answer 0 = proceed (the default), -1 = refused.
  virtual void OnRunStarting(EngineNotification& n, const char* fileName) {
    (void)fileName;
    n.SetAnswer(0);
  }
  // 2: the run has ended; withError is nonzero when it ended with an error.
  virtual void OnRunEnded(EngineNotification& n, bool withError) { (void)n, (void)withError; }
  // 3: the run state changed. The answer is the reason (set before the call).
  virtual void OnStateChanged(EngineNotification& n, int16_t reason, int32_t newState,
                              EngContext pausedContext) {
    (void)n, (void)reason, (void)newState, (void)pausedContext;
  }
  // 5: may the editor close? Answer 1 = yes (the default), 0 = no.
  virtual void OnMayClose(EngineNotification& n) { n.SetAnswer(1); }
  // 6: close without saving.
  virtual void OnCloseWithoutSaving(EngineNotification& n) { (void)n; }
  // 7: open the named script; an empty name asks for a new script.
  virtual void OnOpenScript(EngineNotification& n, const char* fileName) {
    (void)n, (void)fileName;
  }
  // 8: describe the open script: its document path and modified flag. The
  // dispatcher copies the path into the engine's buffer (cut to its size).
  virtual void OnDescribeScript(std::string* path, bool* modified) {
    path->clear();
    *modified = false;
  }
  // 9: the open script's file was changed by another program (posted by the
  // frame itself, lParam 0).
  virtual void OnFileChangedOutside() {}
};

// Dispatches one "WM_QXEDIT" message; returns the message result (always 0).
// Codes that need the block are ignored when lParam is 0. Never throws.
LRESULT DispatchEngineNotification(EngineNotificationHandler& handler, WPARAM wParam,
                                   LPARAM lParam);

}  // namespace qx
