#pragma once
// The editor's application object: one per loaded library. Holds the engine
// handle and the run state, initialises the editor for _qxEditorRun and runs
// the exit step once per run.
#include <windows.h>

#include <cstdint>
#include <string>

#include "editor/app/DialogEditorLauncher.h"
#include "fw/App.h"

class CQxeditDoc;

// Run states shared with the engine.
enum RunState : uint32_t {
  RunStateRunning = 1,
  RunStatePaused = 2,
  RunStateIdle = 4,
  RunStateSteppingInto = 8,
  RunStateSteppingOver = 16,
  RunStateSteppingOut = 32,
};

class CQxeditApp : public fw::CWinApp {
 public:
  CQxeditApp();

  // Initialisation for one _qxEditorRun call; false when the editor cannot start.
  bool InitEditor(const char* commandLine);
  int ExitInstance() override;
  // Every open goes through here: a modified script that is asked for again
  // may be reloaded from its file, after the user agrees to lose the changes.
  fw::CDocument* OpenDocumentFile(const char* path) override;
  std::string FileDialogHelpTopic(bool open) const override {
    return open ? "Open Dialog Box (Editor)" : "Save As Dialog Box (Editor)";
  }
  // Reads the current document's file `path` again, even though it is the
  // open one, without asking to save. When the file cannot be read the
  // document keeps its text and its modified flag.
  fw::CDocument* ReopenDocumentFile(const std::string& path);
  // The only place the run state changes: the view is read-only while a
  // script runs or is paused and editable again when it is idle.
  void SetRunState(uint32_t state);
  // The system colours changed: the 3-D control library, when loaded, is told.
  void SystemColoursChanged();

  uint32_t engineHandle = 0;
  HWND variablesWindow = nullptr;
  int watchEnabled = 0;
  int runStartedHere = 0;
  uint32_t runState = RunStateIdle;
  CQxeditDoc* currentDocument = nullptr;
  uint32_t documentModule = 0;
  std::string startFile;
  DialogEditorLauncher dialogEditor;  // "Dia&log..."

  // Where the settings are read from: "qx.ini" until the engine names its file.
  static constexpr const char* kInitialProfile = "qx.ini";
  static constexpr const char* kInitialHelpFile = "qx.hlp";

 private:
  bool RegisterEditorClasses();
  bool m_initialised = false;
  bool m_oleStarted = false;
  HMODULE m_ctl3d = nullptr;
};

// The application object and the global copy of the engine handle that the
// breakpoint and variables code read.
CQxeditApp& QxeditApp();
extern uint32_t g_engineHandle;
// Set when the Windows major version is 4 or more.
extern int newShell;
// "WM_QXEDIT" and "WM_QX2", registered when the library is loaded.
extern UINT WM_QXEDIT;
extern UINT WM_QX2;

// What _qxEditorRun does: initialise, run the message loop until the main
// window is gone, return 0. Never throws.
int RunEditor(const char* commandLine);

// Where the Windows version comes from; tests replace it to take the old-shell path.
using VersionSource = DWORD(WINAPI*)();
void SetVersionSource(VersionSource source);
