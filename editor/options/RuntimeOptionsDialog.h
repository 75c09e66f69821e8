#pragma once
// "Runtime Options" (template 5007): the script's arguments and saving before a run.
#include "editor/options/OptionDialogs.h"
#include "editor/options/OptionsCommon.h"

namespace qx {

constexpr int kMaxScriptArguments = 256;

class CRuntimeOptionsDialog : public COptionsDialog {
 public:
  CRuntimeOptionsDialog(HWND owner, const RuntimeOptions& values);
  RuntimeOptions values;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
};

}  // namespace qx
