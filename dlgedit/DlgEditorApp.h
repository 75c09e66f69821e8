#pragma once
// The dialog editor's application object.
#include <windows.h>

#include <string>

#include "fw/App.h"

class CDlgEditorApp : public fw::CWinApp {
 public:
  CDlgEditorApp();
  // Start-up with the program's command line (the help file to use).
  bool InitInstance(const char* commandLine);
  int ExitInstance() override;

  const std::string& DialogBoxClass() const { return m_dialogBoxClass; }
  bool NewShell() const { return m_newShell; }

 private:
  void OnHelpContents();
  std::string m_dialogBoxClass;
  bool m_newShell = false;
  HMODULE m_ctl3d = nullptr;
};

CDlgEditorApp& DlgEditorApp();
