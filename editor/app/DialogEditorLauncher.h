#pragma once
// "Dia&log...": brings the dialog editor this editor started to the front,
// or starts a new one (found along the standard search path, given the
// editor's help file) and remembers its main window.
#include <windows.h>

#include <string>

class DialogEditorLauncher {
 public:
  static constexpr const char* kProgramName = "QXD220EX.EXE";
  static constexpr const char* kWindowTitle = "Velmor Dialog Editor";

  // Activates or starts the dialog editor; `helpFile` goes on its command line.
  void Launch(HWND mainWindow, const std::string& helpFile);
  HWND dialogEditorWindow() const { return m_window; }

 private:
  bool ActivateRemembered();
  HWND m_window = nullptr;
};
