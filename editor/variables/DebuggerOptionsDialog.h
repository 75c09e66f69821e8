#pragma once
// The Debugger Options dialog (5004): which scopes the variables window shows.
#include <cstdint>

#include "fw/Dialog.h"

namespace qx {

class CDebuggerOptionsDialog : public fw::CDialog {
 public:
  CDebuggerOptionsDialog(HWND owner, uint16_t mask);
  // In: the mask shown; out (after OK): the mask chosen.
  uint16_t mask;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;

 private:
  HWND owner_;
};

}  // namespace qx
