#pragma once
// What the programs' dialogs share: a place over their owner, the Help
// button's topic, and F1 pressing the Help button while a dialog runs.
#include <windows.h>

#include <string>

namespace fw {

// The id of every dialog's "&Help" button.
constexpr int kDialogHelpButton = 100;

// Centres the window over its owner (the work area without a visible owner)
// and keeps it inside the work area of the owner's monitor.
void CentreOverOwner(HWND window, HWND owner);

// The running application's help file, "qx.hlp" without one.
std::string HelpFile();
// Opens the help topic found by `keyword` (a partial-key search).
void ShowHelpTopic(HWND owner, const std::string& keyword);

// While held, F1 in a dialog of this thread presses the Help button of the
// dialog's top-level window. Nested holders share one hook, removed when the
// last one goes.
class F1HelpHook {
 public:
  F1HelpHook();
  ~F1HelpHook();
  F1HelpHook(const F1HelpHook&) = delete;
  F1HelpHook& operator=(const F1HelpHook&) = delete;
  static bool Installed();
};

}  // namespace fw
