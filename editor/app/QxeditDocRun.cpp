// Run control: the script document's Check Syntax, Start/Continue, Pause,
// Stop and Step commands, compiling before a run, and error reports.
#include <windows.h>

#include "editor/app/Breakpoints.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

namespace {
// The engine API takes the handle as a signed 32-bit value.
int32_t Handle() {
  return static_cast<int32_t>(QxeditApp().engineHandle);
}
uint32_t State() {
  return QxeditApp().runState;
}
// The folder of a path (without its last separator); empty when it has none.
std::string DirectoryOf(const std::string& path) {
  // Both separators count. Examples: "D:\s\a.qxs" has its last slash at 4 and gives "D:\s".
  // "C:\x.qxs" has it at 2 after a colon and gives "C:\". "a.qxs" gives an empty string.
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return std::string();
  // "C:\x.qxs" keeps its root separator.
  return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}
bool Stepping(uint32_t s) {
  // Pause stays enabled in all three stepping states, as well as while running.
  return s == RunStateSteppingInto || s == RunStateSteppingOver || s == RunStateSteppingOut;
}
}  // namespace

CQxeditView* CQxeditDoc::View() const {
  return dynamic_cast<CQxeditView*>(GetView());
}

void CQxeditDoc::RegisterRunCommands() {
  // Only a script-format document that has been opened or saved can be checked, run, stepped or
  // given breakpoints.
  auto debugAllowed = [this] { return scriptFormat() && !untouchedNew; };
  m_commands.On(
      ID_DEBUG_CHECKSYNTAX, [this] { CheckSyntax(); },
      [debugAllowed](fw::CCmdUI& ui) { ui.Enable(State() == RunStateIdle && debugAllowed()); });
  m_commands.On(
      ID_DEBUG_START, [this] { Run(1); },
      [debugAllowed](fw::CCmdUI& ui) {
        ui.Enable(debugAllowed() && (State() == RunStateIdle || State() == RunStatePaused));
        // One command serves both cases: Paused continues the run, and Idle starts it.
        ui.SetText(State() == RunStatePaused ? "&Continue\tF5" : "&Start\tF5");
      });
  m_commands.On(
      ID_DEBUG_STOP, [this] { Stop(); },
      [debugAllowed](fw::CCmdUI& ui) { ui.Enable(debugAllowed() && State() != RunStateIdle); });
  m_commands.On(
      ID_DEBUG_PAUSE, [this] { Pause(); },
      [debugAllowed](fw::CCmdUI& ui) {
        ui.Enable(debugAllowed() && (State() == RunStateRunning || Stepping(State())));
      });
  m_commands.On(
      ID_DEBUG_STEPINTO, [this] { Step(qx::kControlStepInto); },
      [debugAllowed](fw::CCmdUI& ui) {
        // From Idle, Step Into starts a run through Run(8); from Paused it steps one statement.
        ui.Enable(debugAllowed() && (State() == RunStateIdle || State() == RunStatePaused));
      });
  m_commands.On(
      ID_DEBUG_STEPOVER, [this] { Step(qx::kControlStepOver); },
      [debugAllowed](fw::CCmdUI& ui) { ui.Enable(debugAllowed() && State() == RunStatePaused); });
  m_commands.On(
      ID_DEBUG_STEPOUT, [this] { Step(qx::kControlStepOut); },
      [debugAllowed](fw::CCmdUI& ui) { ui.Enable(debugAllowed() && State() == RunStatePaused); });
  m_commands.On(
      ID_DEBUG_TOGGLEBREAKPOINT, [] { BreakpointList::Instance().Toggle(); },
      [debugAllowed](fw::CCmdUI& ui) {
        ui.Enable(debugAllowed() && (State() == RunStateIdle || State() == RunStatePaused));
      });
  m_commands.On(
      ID_DEBUG_BREAKPOINTS,
      [] {
        fw::CWnd* main = QxeditApp().MainWnd();
        BreakpointList::Instance().ShowDialog(main ? main->m_hWnd : nullptr);
      },
      [debugAllowed](fw::CCmdUI& ui) {
        // The dialog opens only when at least one breakpoint exists.
        ui.Enable(debugAllowed() && (State() == RunStateIdle || State() == RunStatePaused) &&
                  !BreakpointList::Instance().Empty());
      });
  m_commands.OnUpdate(ID_FILE_NEW, [](fw::CCmdUI& ui) { ui.Enable(State() == RunStateIdle); });
  m_commands.OnUpdate(ID_FILE_SAVE, [this](fw::CCmdUI& ui) {
    // Saving is blocked during a run and for an untouched new document.
    ui.Enable(State() == RunStateIdle && !untouchedNew);
  });
  m_commands.OnUpdate(ID_FILE_SAVE_AS, [this](fw::CCmdUI& ui) {
    ui.Enable(State() == RunStateIdle && !untouchedNew);
  });
}

void CQxeditDoc::ClearErrorState() {
  if (CQxeditView* view = View()) view->ClearErrorLine();
  errorNumber = 0;
  errorLine = 0xFFFF;
  errorText.clear();
}

bool CQxeditDoc::FetchLastError(std::string* fileName, bool* inCheckedText) {
  qx::EngErrorInfo info{};
  // A nonzero result means there is no error record, and the fields stay as they were.
  if (qx::Eng().EngGetLastError(Handle(), &info) != 0) return false;
  info.fileName[sizeof info.fileName - 1] = '\0';
  info.description[sizeof info.description - 1] = '\0';
  errorLine = static_cast<uint16_t>(info.line - 1);
  errorNumber = info.errorNumber;
  errorText = info.description;
  *inCheckedText = info.fileName[0] == qx::kErrorInCheckedText;
  *fileName = *inCheckedText ? std::string() : std::string(info.fileName);
  return true;
}

// Checks the text now in the view, not the saved file, so unsaved edits are checked too.
void CQxeditDoc::CheckSyntax() {
  ClearErrorState();
  CQxeditView* view = View();
  std::string block;
  // Without a view or its text, the check ends silently after the error state is cleared.
  if (!view || !view->GetTextBlock(&block)) return;
  int32_t flags = qx::kCompileMemoryText | (requireDim ? qx::kCompileRequireDim : 0) |
                  (requireSubDecl ? qx::kCompileRequireSubDecl : 0);
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // The engine finds '$Include files of text in memory from the current
  // directory; a run finds them beside the script. The check looks where the
  // run will: from the script's own folder.
  char previous[MAX_PATH] = {};
  // GetCurrentDirectoryA returns the needed size when the buffer is too small. A result of
  // MAX_PATH or more means it cannot be restored, so the directory is left unchanged.
  DWORD kept = GetCurrentDirectoryA(sizeof previous, previous);
  bool moved = false;
  const std::string folder = DirectoryOf(GetPathName());
  if (!folder.empty() && kept > 0 && kept < sizeof previous)
    moved = SetCurrentDirectoryA(folder.c_str()) != FALSE;
  int ok =
      qx::Eng().EngCheckSyntax(Handle(), block.c_str(), static_cast<int32_t>(block.size()), flags);
  if (moved) SetCurrentDirectoryA(previous);
  SetCursor(old);
  // A nonzero result is success, and no error is fetched.
  if (ok != 0) {
    fw::MessageBoxText("The syntax check is complete.", MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::string file;
  bool inText = false;
  // An error in the checked text gives an empty file name, which ReportError treats as this
  // document.
  if (FetchLastError(&file, &inText)) ReportError(true, file);
}

bool CQxeditDoc::Compile(bool report) {
  return Compile(report, GetPathName());
}

bool CQxeditDoc::Compile(bool report, const std::string& path) {
  ClearErrorState();
  int32_t flags = qx::kCompileSavedFile | (requireDim ? qx::kCompileRequireDim : 0) |
                  (requireSubDecl ? qx::kCompileRequireSubDecl : 0);
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // Compiles the file on disk, not the view text, so callers must have saved first.
  int ok = qx::Eng().EngCompileFile(Handle(), path.c_str(), flags);
  SetCursor(old);
  if (ok != 0) return true;
  std::string file;
  bool inText = false;
  // The error fields are filled even without `report`, so callers can read them later.
  if (FetchLastError(&file, &inText) && report) ReportError(true, file);
  return false;
}

void CQxeditDoc::Run(int mode) {
  CQxeditApp& app = QxeditApp();
  if (State() == RunStateRunning) return;
  ClearErrorState();
  // A paused run only continues: there is no save, compile or new run.
  if (State() == RunStatePaused) {
    if (CQxeditView* view = View()) view->ClearTracedLine();
    qx::Eng().EngControl(Handle(), qx::kControlContinue);
    return;
  }
  // A modified document, or one not in a storage file, must be saved before it can run.
  if (IsModified() || !isStorageFile()) {
    if (!autoSaveRun) {
      std::string name = GetPathName().empty() ? "Untitled" : GetPathName();
      std::string text = fw::FormatMessageText(
          "Changes to %1 must be saved before running.\n\nDo you wish to save the script and "
          "continue?",
          name);
      if (fw::MessageBoxText(text, MB_YESNO) != IDYES) return;
    }
    // A failed or cancelled save aborts the run.
    if (!DoFileSave()) return;
    // Text-only documents are not compiled; a compile error is reported and stops the run.
    if (scriptFormat() && !Compile(true)) return;
  }
  // The last argument is 0 only for mode 1, so Step Into (8) and Step Over (2) both pass 1.
  qx::Eng().EngRunScript(Handle(), GetPathName().c_str(), scriptArguments.c_str(),
                         mode == 1 ? 0 : 1);
  app.runStartedHere = 1;
}

void CQxeditDoc::Stop() {
  uint32_t state = State();
  if (state == RunStateIdle) return;
  // Only a paused or stepping run has a traced line to clear.
  if (state != RunStateRunning)
    if (CQxeditView* view = View()) view->ClearTracedLine();
  qx::Eng().EngControl(Handle(), qx::kControlStop);
  // Returns only once the engine reports that the run has stopped.
  qx::Eng().EngWaitStopped(Handle());
}

void CQxeditDoc::Pause() {
  qx::Eng().EngControl(Handle(), qx::kControlPause);
}

void CQxeditDoc::Step(int32_t command) {
  // The state comes from the engine itself, not from the application's cached runState.
  int32_t state = qx::EngineQueryRunState(Handle());
  if (state == RunStatePaused) {
    if (CQxeditView* view = View()) view->ClearTracedLine();
    qx::Eng().EngControl(Handle(), command);
    return;
  }
  // A running or stepping script ignores the step.
  if (state != RunStateIdle) return;
  if (command == qx::kControlStepInto) {
    Run(8);
  } else if (command == qx::kControlStepOver) {
    // From Idle, Step Over starts a run with mode 2 and beeps. Step Out from Idle does nothing.
    Run(2);
    MessageBeep(0);
  }
}

void CQxeditDoc::ReportError(bool nameIsPath, const std::string& name) {
  std::string message = fw::LoadStr(1033);
  // With no description, this message replaces the string 1033 prefix entirely.
  if (errorText.empty())
    message = fw::FormatMessageText("Error (%1) occurred.  Description not available.",
                                    std::to_string(errorNumber));
  message += errorText;
  MessageBeep(MB_ICONEXCLAMATION);
  // An empty name means the error lies in this document's own text.
  bool here = name.empty();
  if (!here) {
    std::string path = name;
    if (!nameIsPath) {
      char buffer[262] = {};
      // The module name is turned into a path; if that fails, the module name itself is compared
      // as a path.
      if (qx::Eng().EngModuleToPath(Handle(), name.c_str(), buffer)) path = buffer;
    }
    here = lstrcmpiA(path.c_str(), GetPathName().c_str()) == 0;
    // An error in another module (an included file) opens that module's
    // source, found on the search path, so that its line can be marked.
    if (!here) here = OpenErrorSource(path);
  }
  CQxeditView* view = View();
  if (here) {
    // The line is marked only when the engine gave one.
    if (errorLine != 0xFFFF && view) view->ShowErrorLine(errorLine, errorText);
  } else {
    if (view && view->GetParentFrame()) view->GetParentFrame()->SetMessageText(errorText);
    message += fw::FormatMessageText(" at line %1 in %2", std::to_string(errorLine + 1), name);
  }
  fw::MessageBoxText(message, MB_OK | MB_ICONEXCLAMATION);
  // Set after the message box, so the error mark stays until the caret moves.
  if (here && view) view->clearErrorOnMove = true;
  // The engine's record is cleared, so the next FetchLastError does not report the same error
  // again.
  qx::Eng().EngClearError(Handle());
}

bool CQxeditDoc::OpenErrorSource(const std::string& path) {
  if (path.empty()) return false;
  char found[MAX_PATH];
  // With no search path given, SearchPathA uses the system search order. A length of MAX_PATH or
  // more means the name did not fit.
  DWORD len = SearchPathA(nullptr, path.c_str(), nullptr, sizeof found, found, nullptr);
  if (len == 0 || len >= sizeof found) return false;
  // Opening reuses this document and clears its error fields: keep them.
  const uint16_t line = errorLine;
  const int32_t number = errorNumber;
  const std::string text = errorText;
  if (QxeditApp().OpenDocumentFile(found) == nullptr) return false;
  errorLine = line;
  errorNumber = number;
  errorText = text;
  // True only when the open actually left the found file as this document.
  return lstrcmpiA(found, GetPathName().c_str()) == 0;
}
