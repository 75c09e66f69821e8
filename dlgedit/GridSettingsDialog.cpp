/*
 * Runs the Grid Settings dialog: its two edit fields accept at most three characters, and data
 * exchange moves them to and from m_x and m_y, checking each against 1..99. Help comes from the
 * Help button or from F1 anywhere in the dialog, and both open the topic whose keyword is built
 * from the dialog's title.
 */
#include "dlgedit/GridSettingsDialog.h"

#include "core/dialog/Properties.h"
#include "fw/DialogHelp.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"

CGridSettingsDialog::CGridSettingsDialog(HWND owner) : fw::CDialog(IDD_GRIDSETTINGS, owner) {}

bool CGridSettingsDialog::OnInitDialog() {
  ::SendMessageA(Item(IDC_GRID_X), EM_LIMITTEXT, 3, 0);
  ::SendMessageA(Item(IDC_GRID_Y), EM_LIMITTEXT, 3, 0);
  return fw::CDialog::OnInitDialog();
}

void CGridSettingsDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, IDC_GRID_X, m_x);
  // Each value is checked right after its own field is read, so the range rule applies to X and Y
  // separately.
  fw::DDV_MinMaxInt(dx, m_x, 1, 99);
  fw::DDX_Text(dx, IDC_GRID_Y, m_y);
  fw::DDV_MinMaxInt(dx, m_y, 1, 99);
}

bool CGridSettingsDialog::OnCommand(UINT id, UINT code, HWND control) {
  // Only a click on the help button is handled here. OK, Cancel and all other commands go to the
  // base dialog.
  if (id == static_cast<UINT>(fw::kDialogHelpButton) && code == BN_CLICKED) {
    OnHelp();
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

void CGridSettingsDialog::OnHelp() {
  // The dialog's title is the keyword of its own topic.
  char title[65] = "";
  // The buffer holds 64 characters plus the terminator, so a longer title would be cut short.
  GetWindowTextA(m_hWnd, title, sizeof title);
  // HelpKeywordOf combines the IDS_PROP_HELP_KEY string with the title to form the keyword passed
  // to the help file.
  const std::string keyword = qx::dlg::HelpKeywordOf(fw::LoadStr(IDS_PROP_HELP_KEY), title);
  fw::CallHelp(m_hWnd, fw::HelpFile().c_str(), HELP_KEY,
               reinterpret_cast<ULONG_PTR>(keyword.c_str()));
}

bool CGridSettingsDialog::OnMessage(UINT msg, WPARAM, LPARAM, INT_PTR* result) {
  if (msg != WM_HELP) return false;  // F1 anywhere in the dialog
  OnHelp();
  *result = TRUE;
  return true;
}
