/*
 * Runs the General Options dialog on a copy of the caller's GeneralOptions. The tab size stays
 * outside DoDataExchange: OnInitDialog writes it into its field, and OnOK validates and stores it,
 * while DoDataExchange moves the check boxes and the author. ShowGeneralOptions copies the values
 * back only after EndDialog(IDOK).
 */
#include "editor/options/GeneralOptionsDialog.h"

#include "fw/Strings.h"
#include "resources/options_ids.h"

namespace qx {

CGeneralOptionsDialog::CGeneralOptionsDialog(HWND owner, const GeneralOptions& initial)
    : COptionsDialog(IDD_OPTIONS_GENERAL, owner), values(initial) {}

bool CGeneralOptionsDialog::OnInitDialog() {
  // Three digits still allow values up to 999, so the 2..24 range is checked in OnOK.
  SendDlgItemMessageA(m_hWnd, IDC_GENERAL_TABSTOPS, EM_LIMITTEXT, kTabSizeDigits, 0);
  SendDlgItemMessageA(m_hWnd, IDC_GENERAL_AUTHOR, EM_LIMITTEXT, kAuthorLimit, 0);
  SetDlgItemInt(m_hWnd, IDC_GENERAL_TABSTOPS, static_cast<UINT>(values.tabSize), FALSE);
  return COptionsDialog::OnInitDialog();
}

void CGeneralOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  int prompt = values.promptForSummary ? 1 : 0;
  int tips = values.showToolTips ? 1 : 0;
  fw::DDX_Check(dx, IDC_GENERAL_SUMMARY, prompt);
  fw::DDX_Check(dx, IDC_GENERAL_TOOLTIPS, tips);
  if (dx.Saving()) {
    values.promptForSummary = prompt != 0;
    values.showToolTips = tips != 0;
    // The author is read into a buffer of 45 bytes: the first 44 characters.
    char author[kAuthorLimit] = "";
    GetDlgItemTextA(m_hWnd, IDC_GENERAL_AUTHOR, author, sizeof author);
    values.scriptAuthor = author;
  } else {
    SetItemText(IDC_GENERAL_AUTHOR, values.scriptAuthor);
  }
}

void CGeneralOptionsDialog::OnOK() {
  BOOL isNumber = FALSE;
  UINT tabSize = GetDlgItemInt(m_hWnd, IDC_GENERAL_TABSTOPS, &isNumber, FALSE);
  // isNumber is false for empty or non-numeric text, so "" and "abc" are refused like "1" or "25";
  // the field then gets the focus with its whole text selected.
  if (!isNumber || tabSize < kMinTabSize || tabSize > kMaxTabSize) {
    fw::MessageBoxText(fw::LoadStr(IDS_OPTIONS_BAD_TAB_SIZE), MB_OK | MB_ICONEXCLAMATION);
    HWND field = Item(IDC_GENERAL_TABSTOPS);
    SetFocus(field);
    SendMessageA(field, EM_SETSEL, 0, -1);
    return;
  }
  if (!UpdateData(true)) return;
  values.tabSize = static_cast<int>(tabSize);
  EndDialog(IDOK);
}

bool ShowGeneralOptions(HWND owner, GeneralOptions* values) {
  if (!values) return false;
  CGeneralOptionsDialog dialog(owner, *values);
  if (dialog.DoModal() != IDOK) return false;
  *values = dialog.values;
  return true;
}

}  // namespace qx
