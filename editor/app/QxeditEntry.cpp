// The library's entry points: DllMain and the one export, _qxEditorRun.
#include <windows.h>

#include <exception>

#include "editor/app/QxeditApp.h"
#include "fw/Strings.h"
#include "fw/Wnd.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    fw::SetResourceInstance(instance);
    QxeditApp().SetInstance(instance);
  }
  return TRUE;
}

// Exported as "_qxEditorRun" (see qxe220ex.def): the host passes its command
// line; the call returns when the user has closed the editor. Always 0.
extern "C" int __cdecl qxEditorRun(const char* commandLine) {
  return RunEditor(commandLine);
}
