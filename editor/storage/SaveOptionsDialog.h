#pragma once
// The Save As dialog's options: Save Options (template 5013) with the
// script's protection password, and Confirm Password (5015) asked when OK
// sets a new password.
#include <windows.h>

#include <string>

#include "core/storage/PropertySet.h"
#include "fw/Dialog.h"

namespace qx {

class CConfirmPasswordDialog : public fw::CDialog {
 public:
  explicit CConfirmPasswordDialog(HWND owner);
  std::string password;  // after OK: the text typed again

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
};

class CSaveOptionsDialog : public fw::CDialog {
 public:
  // `shown` is the password the field starts with (the stored one when the
  // script is protected, else empty).
  CSaveOptionsDialog(HWND owner, const std::string& shown);
  std::string password;  // after OK: the accepted password ("" = no protection)

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  // A new password is confirmed first: Cancel there empties the field, a
  // different text shows message 1045 and selects the field; either way the
  // dialog stays open.
  void OnOK() override;

 private:
  void FocusPassword(bool selectAll);
  std::string shown_;
};

// Runs Save Options for `summary`. On OK the protection is stored in it
// (PIDSI_SECURITY and PID_SCRIPT_PASSWORD). Returns false when cancelled;
// *changed tells whether OK changed the set.
bool EditSaveOptions(HWND owner, PropertySet* summary, bool* changed);

}  // namespace qx
