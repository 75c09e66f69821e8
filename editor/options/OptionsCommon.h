#pragma once
// What the option dialogs share: the Help button and its topic.
#include <windows.h>

#include <string>

#include "fw/Dialog.h"
#include "fw/DialogHelp.h"

namespace qx {

// An option dialog: a framework dialog whose Help button (id 100) opens the
// topic of its caption.
class COptionsDialog : public fw::CDialog {
 public:
  COptionsDialog(UINT templateId, HWND owner) : fw::CDialog(templateId, owner) {}

 protected:
  bool OnCommand(UINT id, UINT code, HWND control) override;
};

// The help keyword of a dialog: "<caption> Dialog Box (Editor)".
std::string DialogHelpKeyword(HWND dialog);
// Opens the help topic of the dialog's keyword (a partial-key search).
void ShowDialogHelp(HWND dialog);

}  // namespace qx
