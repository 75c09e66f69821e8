/*
 * Shows a modal dialog with one check box per variable scope and turns the checks into a scope bit
 * mask. ShowDebuggerOptions seeds the dialog with the current mask from Vars(), applies the edited
 * mask only on OK, and repaints a visible variables window whichever button was pressed.
 * DoDataExchange maps each scope's bit to its check box in both directions. The help button opens
 * the topic named by kHelpKeyword.
 */
#include "editor/variables/DebuggerOptionsDialog.h"

#include "core/variables/VariableTree.h"
#include "editor/variables/VariablesInternal.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/DialogHelp.h"
#include "resources/variables_ids.h"

namespace qx {

namespace {

// The help topic of a dialog is found by its caption.
constexpr char kHelpKeyword[] = "Debugger Options Dialog Box (Editor)";

}  // namespace

CDebuggerOptionsDialog::CDebuggerOptionsDialog(HWND owner, uint16_t initialMask)
    : fw::CDialog(IDD_DEBUGGER_OPTIONS, owner), mask(initialMask), owner_(owner) {}

bool CDebuggerOptionsDialog::OnInitDialog() {
  fw::CentreOverOwner(m_hWnd, owner_);
  return fw::CDialog::OnInitDialog();
}

void CDebuggerOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  for (const vars::ScopeInfo& scope : vars::kScopes) {
    // Only the scope's own bits are read or changed. For example, mask 0b101 with the scope coded
    // 0b100 unchecked becomes 0b001.
    int checked = (mask & scope.code) ? 1 : 0;
    fw::DDX_Check(dx, scope.checkBox, checked);
    if (dx.Saving()) {
      mask = static_cast<uint16_t>(checked ? (mask | scope.code) : (mask & ~scope.code));
    }
  }
}

bool CDebuggerOptionsDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (id == IDC_DEBUGGER_HELP) {
    fw::ShowHelpTopic(m_hWnd, kHelpKeyword);
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

void ShowDebuggerOptions(HWND owner) {
  CDebuggerOptionsDialog dialog(owner, Vars().mask);
  if (dialog.DoModal() == IDOK) ApplyVariableScopeMask(dialog.mask);
  // The frame, and the list when it exists, are invalidated so they redraw with the current scope
  // mask.
  if (IsVariableWindowVisible()) {
    InvalidateRect(Vars().frame, nullptr, TRUE);
    if (Vars().list != nullptr) InvalidateRect(Vars().list, nullptr, TRUE);
  }
}

}  // namespace qx
