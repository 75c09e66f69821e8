#pragma once
// The Grid Settings dialog: the grid's X and Y step in dialog units (1..99).
#include "fw/Dialog.h"

class CGridSettingsDialog : public fw::CDialog {
 public:
  explicit CGridSettingsDialog(HWND owner);
  int m_x = 5;
  int m_y = 5;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  // Help at the dialog's title ("Grid Settings"), the keyword of its own topic.
  void OnHelp();
};
