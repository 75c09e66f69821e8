/*
 * Shows the password prompt for a protected script: the author label falls back to a fixed text
 * when the name is empty, and OK copies the typed text into `password`.
 */
#include "editor/storage/PasswordDialog.h"

#include "core/storage/Password.h"

namespace qx {

CPasswordDialog::CPasswordDialog(HWND owner, const std::string& lastAuthor)
    : fw::CDialog(5012, owner), lastAuthor_(lastAuthor) {}

bool CPasswordDialog::OnInitDialog() {
  SetDlgItemTextA(m_hWnd, kIdcPasswordAuthor,
                  lastAuthor_.empty() ? "Unknown author." : lastAuthor_.c_str());
  // Typing stops at kMaxPasswordLength characters; unlike the Save Options dialogs, DoDataExchange
  // adds no length check.
  SendDlgItemMessageA(m_hWnd, kIdcPasswordEdit, EM_LIMITTEXT, kMaxPasswordLength, 0);
  return fw::CDialog::OnInitDialog();
}

void CPasswordDialog::DoDataExchange(fw::CDataExchange& dx) {
  fw::DDX_Text(dx, kIdcPasswordEdit, password);
}

}  // namespace qx
