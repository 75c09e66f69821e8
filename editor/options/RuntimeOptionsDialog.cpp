/*
 * Runs the Runtime Options dialog on a copy of the caller's RuntimeOptions. OnInitDialog limits
 * the arguments field to kMaxScriptArguments characters, and ShowRuntimeOptions copies the values
 * back only after IDOK.
 */
#include "editor/options/RuntimeOptionsDialog.h"

#include "resources/options_ids.h"

namespace qx {

CRuntimeOptionsDialog::CRuntimeOptionsDialog(HWND owner, const RuntimeOptions& initial)
    : COptionsDialog(IDD_OPTIONS_RUNTIME, owner), values(initial) {}

bool CRuntimeOptionsDialog::OnInitDialog() {
  SendDlgItemMessageA(m_hWnd, IDC_RUNTIME_ARGUMENTS, EM_LIMITTEXT, kMaxScriptArguments, 0);
  return COptionsDialog::OnInitDialog();
}

void CRuntimeOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  std::string arguments = values.scriptArguments;
  int autoSave = values.autoSaveRun ? 1 : 0;
  fw::DDX_Text(dx, IDC_RUNTIME_ARGUMENTS, arguments);
  // A longer value given by the caller is refused rather than silently cut.
  fw::DDV_MaxChars(dx, arguments, kMaxScriptArguments);
  fw::DDX_Check(dx, IDC_RUNTIME_AUTOSAVE, autoSave);
  // Neither field is stored if the length check failed, so a failed save leaves values exactly as
  // they came in.
  if (dx.Saving() && !dx.Failed()) {
    values.scriptArguments = arguments;
    values.autoSaveRun = autoSave != 0;
  }
}

bool ShowRuntimeOptions(HWND owner, RuntimeOptions* values) {
  if (!values) return false;
  CRuntimeOptionsDialog dialog(owner, *values);
  if (dialog.DoModal() != IDOK) return false;
  *values = dialog.values;
  return true;
}

}  // namespace qx
