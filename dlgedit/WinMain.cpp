// The dialog editor program's entry point.
#include <windows.h>

#include "dlgedit/DlgEditorApp.h"
#include "fw/Strings.h"

// The resource instance is set first, before InitInstance runs. A failed InitInstance still calls
// ExitInstance, and any escaping exception makes the exit code 1.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  fw::SetResourceInstance(instance);
  CDlgEditorApp& app = DlgEditorApp();
  app.SetInstance(instance);
  app.m_nCmdShow = showCommand;
  int code = 0;
  try {
    if (!app.InitInstance(commandLine)) {
      app.ExitInstance();
      return 1;
    }
    code = app.Run();
  } catch (...) {
    code = 1;
  }
  return code;
}
