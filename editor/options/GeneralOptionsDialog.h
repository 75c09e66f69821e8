#pragma once
// "General Options" (template 5003): script author, summary prompt, tool tips
// and tab stops.
#include "editor/options/OptionDialogs.h"
#include "editor/options/OptionsCommon.h"

namespace qx {

constexpr int kMinTabSize = 2;
constexpr int kMaxTabSize = 24;
constexpr int kTabSizeDigits = 3;
constexpr int kAuthorLimit = 45;  // characters the field takes; 44 of them are kept

class CGeneralOptionsDialog : public COptionsDialog {
 public:
  CGeneralOptionsDialog(HWND owner, const GeneralOptions& values);
  GeneralOptions values;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(fw::CDataExchange& dx) override;
  void OnOK() override;
};

}  // namespace qx
