#pragma once
// The About box: its version label's template text ("Version %s") is filled
// with the FileVersion of the module's own version resource.
#include "fw/Dialog.h"

namespace fw {

class CAboutDialog : public CDialog {
 public:
  CAboutDialog(UINT templateId, int versionLabelId, HWND owner)
      : CDialog(templateId, owner), m_versionLabelId(versionLabelId) {}

  // The module's FileVersion text, from the first language/code page of its
  // translation table; empty when the module has no version resource.
  static std::string ModuleFileVersion(HMODULE module);

 protected:
  bool OnInitDialog() override;

 private:
  int m_versionLabelId;
};

}  // namespace fw
