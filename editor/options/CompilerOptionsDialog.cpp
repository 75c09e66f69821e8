/*
 * Runs the Compiler Options dialog on a copy of the caller's CompilerOptions. DoDataExchange
 * passes each flag through an int for DDX_Check and writes the ints back only when saving;
 * ShowCompilerOptions copies the edited flags out only after DoModal returns IDOK, so Cancel
 * changes nothing.
 */
#include "editor/options/CompilerOptionsDialog.h"

#include "resources/options_ids.h"

namespace qx {

CCompilerOptionsDialog::CCompilerOptionsDialog(HWND owner, const CompilerOptions& initial)
    : COptionsDialog(IDD_OPTIONS_COMPILER, owner), values(initial) {}

void CCompilerOptionsDialog::DoDataExchange(fw::CDataExchange& dx) {
  int requireDim = values.requireDim ? 1 : 0;
  int requireSubDecl = values.requireSubDecl ? 1 : 0;
  fw::DDX_Check(dx, IDC_COMPILER_REQUIRE_DIM, requireDim);
  fw::DDX_Check(dx, IDC_COMPILER_REQUIRE_DECL, requireSubDecl);
  if (dx.Saving()) {
    values.requireDim = requireDim != 0;
    values.requireSubDecl = requireSubDecl != 0;
  }
}

bool ShowCompilerOptions(HWND owner, CompilerOptions* values) {
  if (!values) return false;
  CCompilerOptionsDialog dialog(owner, *values);
  if (dialog.DoModal() != IDOK) return false;
  *values = dialog.values;
  return true;
}

}  // namespace qx
