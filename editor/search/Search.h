#pragma once
// Find and replace of the "ledit" source editor control: the Find (5008),
// Replace (5009) and Replace Verify (5010) dialogs and the runs behind
// LEM_FIND, LEM_CANFINDNEXT and LEM_REPLACE.
//
//   LEM_FIND, wParam 0: the Find dialog, then one search; wParam 1: search
//     again with the control's current pattern. lParam unused. Returns 1 when
//     a match was found and selected or the dialog was cancelled, 0 when
//     nothing was found or no pattern exists yet.
//   LEM_CANFINDNEXT: 1 when the control has a compiled pattern.
//   LEM_REPLACE (wParam, lParam unused): the Replace dialog, then the run.
//     Returns 1 when a match was found (changed or skipped) or the dialog was
//     cancelled, 0 when nothing was found or the edit was refused.
// The caller shows "The search item was not found." on a 0 from LEM_FIND or
// LEM_REPLACE.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx {

// Installs the handler of the three messages in the "ledit" class. Every
// control created afterwards reads the find options from the application's
// settings (defaults without an application object).
void InstallLeditSearch();
void UninstallLeditSearch();

// The process-wide find-options word (FindOption bits of core/search) and
// the two histories; for tests and for an application that wants to show them.
unsigned GetFindOptions();
void SetFindOptions(unsigned options);
const std::vector<std::string>& FindHistory();
const std::vector<std::string>& ReplaceHistory();
void ClearSearchHistories();

// The matcher's work guard for each start position (0: the default); a
// test lowers it to see the run stop with its message.
void SetSearchWorkLimit(uint64_t limit);

// Called instead of MessageBeep for the beeps of the runs (nullptr: beep).
void SetSearchBeepHook(std::function<void()> hook);

// Called each time a confirmed replace waits for a button of the Replace
// Verify dialog (the dialog's window is passed), so that a test can press one.
void SetReplaceVerifyWaitHook(std::function<void(HWND dialog)> hook);

}  // namespace qx
