#include "editor/variables/DebuggerOptionsDialog.h"

#include "core/variables/VariableTree.h"
#include "editor/variables/VariablesInternal.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/App.h"
#include "fw/Seams.h"
#include "resources/variables_ids.h"

namespace qx {

namespace {

// The help topic of a dialog is found by its caption.
constexpr char kHelpKeyword[] = "Debugger Options Dialog Box (Editor)";

void CentreOn(HWND dialog, HWND owner) {
  RECT outer, box;
  if (owner == nullptr || !GetWindowRect(owner, &outer) || !GetWindowRect(dialog, &box)) return;
  const int width = box.right - box.left, height = box.bottom - box.top;
  SetWindowPos(dialog, nullptr, outer.left + ((outer.right - outer.left) - width) / 2,
               outer.top + ((outer.bottom - outer.top) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CDebuggerOptionsDialog::CDebuggerOptionsDialog(HWND owner, uint16_t initialMask)
    : fw::CDialog(IDD_DEBUGGER_OPTIONS, owner), mask(initialMask), owner_(owner) {}

bool CDebuggerOptionsDialog::OnInitDialog() {
  CentreOn(m_hWnd, owner_);
  return fw::CDialog::OnInitDialog();
}

void CDebuggerOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  for (const vars::ScopeInfo& scope : vars::kScopes) {
    int checked = (mask & scope.code) ? 1 : 0;
    fw::DDX_Check(dx, scope.checkBox, checked);
    if (dx.Saving()) {
      mask = static_cast<uint16_t>(checked ? (mask | scope.code) : (mask & ~scope.code));
    }
  }
}

bool CDebuggerOptionsDialog::OnCommand(UINT id, UINT code, HWND control) {
  if (id == IDC_DEBUGGER_HELP) {
    fw::CWinApp* app = fw::AfxGetApp();
    const std::string file = app != nullptr ? app->HelpFilePath() : std::string();
    fw::CallHelp(m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(kHelpKeyword));
    return true;
  }
  return fw::CDialog::OnCommand(id, code, control);
}

void ShowDebuggerOptions(HWND owner) {
  CDebuggerOptionsDialog dialog(owner, Vars().mask);
  if (dialog.DoModal() == IDOK) ApplyVariableScopeMask(dialog.mask);
  if (IsVariableWindowVisible()) {
    InvalidateRect(Vars().frame, nullptr, TRUE);
    if (Vars().list != nullptr) InvalidateRect(Vars().list, nullptr, TRUE);
  }
}

}  // namespace qx
