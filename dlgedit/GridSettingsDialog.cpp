#include "dlgedit/GridSettingsDialog.h"

#include "fw/DialogHelp.h"
#include "resources/dlgedit_ids.h"

CGridSettingsDialog::CGridSettingsDialog(HWND owner) : fw::CDialog(IDD_GRIDSETTINGS, owner) {}

bool CGridSettingsDialog::OnInitDialog() {
  ::SendMessageA(Item(IDC_GRID_X), EM_LIMITTEXT, 3, 0);
  ::SendMessageA(Item(IDC_GRID_Y), EM_LIMITTEXT, 3, 0);
  return fw::CDialog::OnInitDialog();
}

void CGridSettingsDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, IDC_GRID_X, m_x);
  fw::DDV_MinMaxInt(dx, m_x, 1, 99);
  fw::DDX_Text(dx, IDC_GRID_Y, m_y);
  fw::DDV_MinMaxInt(dx, m_y, 1, 99);
}

bool CGridSettingsDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (id == static_cast<UINT>(fw::kDialogHelpButton) && code == BN_CLICKED) {
    // The dialog's title is its help keyword.
    char title[128] = "";
    GetWindowTextA(m_hWnd, title, sizeof title);
    fw::ShowHelpTopic(m_hWnd, title);
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}
