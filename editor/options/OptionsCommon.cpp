/*
 * Gives each option dialog a Help button: a BN_CLICKED from IDC_OPTIONS_HELP opens the topic named
 * by the caption plus " Dialog Box (Editor)", e.g. "Color Dialog Box (Editor)"; every other
 * command goes to fw::CDialog.
 */
#include "editor/options/OptionsCommon.h"

#include "resources/options_ids.h"

namespace qx {

std::string DialogHelpKeyword(HWND dialog) {
  char caption[256] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  return std::string(caption) + " Dialog Box (Editor)";
}

void ShowDialogHelp(HWND dialog) {
  fw::ShowHelpTopic(dialog, DialogHelpKeyword(dialog));
}

bool COptionsDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (id == IDC_OPTIONS_HELP && code == BN_CLICKED) {
    ShowDialogHelp(m_hWnd);
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

}  // namespace qx
