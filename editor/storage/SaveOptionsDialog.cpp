/*
 * Runs the Save Options dialog and its Confirm Password step. EditSaveOptions opens the dialog
 * with the password currently shown for the summary set. The dialog's OnOK reads the field and
 * asks for the password again when ProtectionNeedsConfirmation says so. It ends with IDOK only
 * when both entries match under the platform case fold. Only then does EditSaveOptions pass the
 * accepted text to ApplyProtectionPassword, which writes it into the set.
 */
#include "editor/storage/SaveOptionsDialog.h"

#include <cstdlib>

#include "core/storage/Password.h"
#include "core/storage/SaveProtection.h"
#include "editor/storage/ScriptFile.h"
#include "fw/Strings.h"
#include "resources/saveoptions_ids.h"

namespace qx {

// ---- Confirm Password ----

CConfirmPasswordDialog::CConfirmPasswordDialog(HWND owner)
    : fw::CDialog(IDD_CONFIRM_PASSWORD, owner) {}

bool CConfirmPasswordDialog::OnInitDialog() {
  SendDlgItemMessageA(m_hWnd, IDC_CONFIRM_PASSWORD, EM_LIMITTEXT, kMaxPasswordLength, 0);
  return fw::CDialog::OnInitDialog();
}

void CConfirmPasswordDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, IDC_CONFIRM_PASSWORD, password);
  // The check runs only when reading the control into the string and rejects text longer than
  // kMaxPasswordLength.
  if (dx.Saving()) fw::DDV_MaxChars(dx, password, static_cast<int>(kMaxPasswordLength));
}

// ---- Save Options ----

CSaveOptionsDialog::CSaveOptionsDialog(HWND owner, const std::string& shown)
    : fw::CDialog(IDD_SAVE_OPTIONS, owner), password(shown), shown_(shown) {}

bool CSaveOptionsDialog::OnInitDialog() {
  SendDlgItemMessageA(m_hWnd, IDC_PROTECTION_PASSWORD, EM_LIMITTEXT, kMaxPasswordLength, 0);
  return fw::CDialog::OnInitDialog();
}

void CSaveOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, IDC_PROTECTION_PASSWORD, password);
  // The edit limit stops typing, not text put there otherwise; a longer
  // password would be stored cut short and then never match.
  if (dx.Saving()) fw::DDV_MaxChars(dx, password, static_cast<int>(kMaxPasswordLength));
}

// WM_NEXTDLGCTL with lParam TRUE treats wParam as the control handle; EM_SETSEL 0..-1 selects the
// whole text.
void CSaveOptionsDialog::FocusPassword(bool selectAll) {
  HWND edit = Item(IDC_PROTECTION_PASSWORD);
  SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
  if (selectAll) SendMessageA(edit, EM_SETSEL, 0, -1);
}

void CSaveOptionsDialog::OnOK() {
  if (!UpdateData(true)) return;
  // Each failed confirmation returns without EndDialog, so the dialog stays open for another try.
  if (ProtectionNeedsConfirmation(password, shown_, PlatformCaseFold())) {
    CConfirmPasswordDialog confirm(m_hWnd);
    if (confirm.DoModal() != IDOK) {
      SetItemText(IDC_PROTECTION_PASSWORD, std::string());
      FocusPassword(false);
      return;
    }
    if (!PasswordsEqual(confirm.password, password, PlatformCaseFold())) {
      fw::MessageBoxId(IDS_PASSWORD_CONFIRM_FAILED, MB_OK | MB_ICONEXCLAMATION);
      FocusPassword(true);
      return;
    }
  }
  EndDialog(IDOK);
}

bool EditSaveOptions(HWND owner, PropertySet* summary, bool* changed) {
  *changed = false;
  CSaveOptionsDialog dialog(owner, ProtectionPasswordShown(*summary));
  // On Cancel, *changed stays false and the set is left untouched.
  if (dialog.DoModal() != IDOK) return false;
  *changed = ApplyProtectionPassword(summary, dialog.password,
                                     [] { return static_cast<unsigned>(std::rand()); });
  return true;
}

}  // namespace qx
