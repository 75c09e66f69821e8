#pragma once
// What the option dialogs share: the Help button, F1 while a dialog runs, and
// placing a dialog over its owner.
#include <windows.h>

#include <string>

#include "fw/Dialog.h"

namespace qx {

// An option dialog: a framework dialog whose Help button (id 100) opens the
// topic of its caption.
class COptionsDialog : public fw::CDialog {
 public:
  COptionsDialog(UINT templateId, HWND owner) : fw::CDialog(templateId, owner) {}

 protected:
  bool OnCommand(UINT id, UINT code, HWND control) override;
};

// The help file of the running application, "qx.hlp" without one.
std::string OptionsHelpFile();
// The help keyword of a dialog: "<caption> Dialog Box (Editor)".
std::string DialogHelpKeyword(HWND dialog);
// Opens the help topic of the dialog's keyword (a partial-key search).
void ShowDialogHelp(HWND dialog);

// While held, F1 in a dialog of this thread presses the Help button (id 100)
// of the dialog's top-level window. Nested holders share one hook, removed
// when the last one goes.
class F1HelpHook {
 public:
  F1HelpHook();
  ~F1HelpHook();
  F1HelpHook(const F1HelpHook&) = delete;
  F1HelpHook& operator=(const F1HelpHook&) = delete;
  static bool Installed();
};

// Centres the window over its owner (the screen without one) and keeps it
// inside the work area of the owner's monitor.
void CentreOverOwner(HWND window, HWND owner);

}  // namespace qx
