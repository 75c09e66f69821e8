#pragma once
// "Compiler Options" (template 5002): the two declaration requirements.
#include "editor/options/OptionDialogs.h"
#include "editor/options/OptionsCommon.h"

namespace qx {

class CCompilerOptionsDialog : public COptionsDialog {
 public:
  CCompilerOptionsDialog(HWND owner, const CompilerOptions& values);
  CompilerOptions values;

 protected:
  void DoDataExchange(fw::CDataExchange& dx) override;
};

}  // namespace qx
