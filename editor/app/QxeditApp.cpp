#include "editor/app/QxeditApp.h"

#include <ole2.h>

#include <memory>

#include "core/cmdline/EditorCommandLine.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/QxeditAboutDialog.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditFrame.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "editor/ledit/Ledit.h"
#include "editor/options/OptionDialogs.h"
#include "editor/print/ScriptPrinting.h"
#include "editor/search/Search.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/DocView.h"
#include "fw/FilePath.h"
#include "fw/Ids.h"
#include "fw/Proc.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

uint32_t g_engineHandle = 0;
int newShell = 0;
UINT WM_QXEDIT = RegisterWindowMessageA("WM_QXEDIT");
UINT WM_QX2 = RegisterWindowMessageA("WM_QX2");

namespace {
VersionSource g_versionSource = &GetVersion;
}  // namespace

// The variables window's two classes (either failing fails the start), the
// colour grid of the Color dialog, then the source editor control.
bool CQxeditApp::RegisterEditorClasses() {
  HINSTANCE instance = fw::ResourceInstance();
  if (!qx::RegisterVariableWindowClasses(instance)) return false;
  if (!qx::RegisterColourGrid(instance)) return false;
  if (qx::RegisterLedit(instance, 1) == 0) return false;
  // Find and replace of every source editor control made from here on.
  qx::InstallLeditSearch();
  return true;
}

void SetVersionSource(VersionSource source) {
  g_versionSource = source != nullptr ? source : &GetVersion;
}

int RunEditor(const char* commandLine) {
  try {
    CQxeditApp& app = QxeditApp();
    if (!app.InitEditor(commandLine ? commandLine : "")) return 0;
    if (app.MainWnd()) SetForegroundWindow(app.MainWnd()->m_hWnd);
    app.Run();
  } catch (...) {
    // Nothing may unwind into the host.
  }
  return 0;
}

CQxeditApp& QxeditApp() {
  static CQxeditApp app;
  return app;
}

CQxeditApp::CQxeditApp() : fw::CWinApp("Velmor Basic Editor") {
  m_commands.On(ID_APP_ABOUT,
                [this] { CQxeditAboutDialog(m_mainWnd ? m_mainWnd->m_hWnd : nullptr).DoModal(); });
  m_commands.On(ID_TOOLS_DIALOG, [this] {
    dialogEditor.Launch(m_mainWnd ? m_mainWnd->m_hWnd : nullptr, HelpFilePath());
  });
}

bool CQxeditApp::InitEditor(const char* commandLine) {
  m_exited = false;
  m_initialised = false;
  m_helpFile = kInitialHelpFile;
  m_profileName = kInitialProfile;
  // 1. The shell generation.
  newShell = (LOBYTE(LOWORD(g_versionSource())) >= 4) ? 1 : 0;

  // 2. The command line.
  startFile.clear();
  engineHandle = 0;
  qx::EditorCommandLine parsed = qx::ParseEditorCommandLine(commandLine);
  engineHandle = parsed.engineHandle;
  g_engineHandle = engineHandle;
  qx::SetVariablesEngineHandle(static_cast<int32_t>(engineHandle));
  qx::SetVariablesNewShell(newShell != 0);
  startFile = parsed.startFile;

  // 3. Without an engine the editor cannot do anything.
  if (engineHandle == 0) {
    fw::ShowMessageBox(
        nullptr, "The Velmor Basic Editor/Debugger can only run from within a Velmor product.",
        AppName().c_str(), MB_OK | MB_ICONSTOP);
    return false;
  }

  // The engine's entry points. Without them the editor cannot reach the engine.
  if (!qx::Engine::Load()) {
    fw::ShowMessageBox(nullptr, qx::Engine::error().c_str(), AppName().c_str(),
                       MB_OK | MB_ICONSTOP);
    return false;
  }

  // 4. OLE.
  if (FAILED(OleInitialize(nullptr))) {
    fw::MessageBoxText(
        "OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
        MB_OK);
    return false;
  }
  m_oleStarted = true;

  // 5. 3-D controls on old shells only.
  if (newShell == 0) {
    UINT oldMode = SetErrorMode(0x8000);
    m_ctl3d = LoadLibraryA("ctl3d32.dll");
    SetErrorMode(oldMode);
    if (m_ctl3d) {
      using Ctl3dFn = BOOL(WINAPI*)(HINSTANCE);
      auto reg = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dRegister");
      if (!reg || reg(fw::ResourceInstance()) != 1) {
        FreeLibrary(m_ctl3d);
        m_ctl3d = nullptr;
      } else if (auto sub = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dAutoSubclass")) {
        sub(fw::ResourceInstance());
      }
    }
  }

  // 6. Window classes; a failure ends the start silently.
  if (!RegisterEditorClasses()) {
    ExitInstance();
    return false;
  }

  // 7. The document template, with the first empty document, its frame and view.
  AddDocTemplate(std::make_unique<fw::CSingleDocTemplate>(
      IDR_QXEDIT, [] { return new CQxeditDoc(); }, [] { return new CQxeditFrame(); },
      [] { return new CQxeditView(); }));
  if (!OpenDocumentFile(nullptr) || !m_mainWnd) {
    ExitInstance();
    return false;
  }

  // 8. The engine's notification window and paths; settings use the engine's file from here on.
  {
    char helpPath[260];
    char profilePath[260];
    lstrcpynA(helpPath, m_helpFile.c_str(), sizeof helpPath);
    lstrcpynA(profilePath, m_profileName.c_str(), sizeof profilePath);
    qx::EngineAttachMainWindow(static_cast<int32_t>(engineHandle), m_mainWnd->m_hWnd, helpPath,
                               profilePath);
    m_helpFile = helpPath;
    m_profileName = profilePath;
  }

  // 9. The script named on the command line.
  if (!startFile.empty()) OpenDocumentFile(startFile.c_str());

  // 10. The engine's run state.
  runState = static_cast<uint32_t>(qx::EngineQueryRunState(static_cast<int32_t>(engineHandle)));

  // 11. Recent files; 12. the variables window preference.
  LoadStdProfileSettings(4);
  watchEnabled = static_cast<int>(GetProfileInt("QX Misc Options", "WatchEnabled", 0));
  m_initialised = true;
  return true;
}

fw::CDocument* CQxeditApp::OpenDocumentFile(const char* path) {
  CQxeditDoc* doc = currentDocument;
  if (path && doc && !doc->untouchedNew && doc->IsModified() &&
      fw::SameFilePath(path, doc->GetPathName())) {
    if (fw::MessageBoxId(IDS_ALREADY_OPEN, MB_YESNO) != IDYES)
      return fw::CWinApp::OpenDocumentFile(path);
    // The user gives up the changes; they stay if the file cannot be read.
    return ReopenDocumentFile(doc->GetPathName());
  }
  return fw::CWinApp::OpenDocumentFile(path);
}

fw::CDocument* CQxeditApp::ReopenDocumentFile(const std::string& path) {
  CQxeditDoc* doc = currentDocument;
  if (!doc || !m_template) return nullptr;
  const bool wasModified = doc->IsModified();
  doc->SetModifiedFlag(false);  // no question to save what is being given up
  fw::CDocument* opened = m_template->OpenDocumentFile(path.c_str());
  if (!opened) doc->SetModifiedFlag(wasModified);
  return opened;
}

void CQxeditApp::SetRunState(uint32_t state) {
  HWND view = nullptr;
  if (auto* frame = dynamic_cast<fw::CFrameWnd*>(m_mainWnd))
    if (frame->GetActiveView()) view = frame->GetActiveView()->m_hWnd;
  if (state == RunStateIdle) {
    qx::DestroyVariableWindow(variablesWindow);
    variablesWindow = nullptr;
  }
  if (view) {
    if (state == RunStateRunning || state == RunStatePaused) {
      SendMessageA(view, LEM_ENABLEEDIT, 0, 0);
    } else if (state == RunStateIdle && runState != RunStateIdle) {
      SendMessageA(view, LEM_ENABLEEDIT, 1, 0);
    }
  }
  // The variable list can be used only while the script is paused.
  if (variablesWindow && state != RunStateIdle && state != RunStateSteppingInto)
    qx::EnableVariableList(state == RunStatePaused);
  runState = state;
}

void CQxeditApp::SystemColoursChanged() {
  if (!m_ctl3d) return;
  using ColourChangeFn = BOOL(WINAPI*)();
  if (auto change = fw::GetProc<ColourChangeFn>(m_ctl3d, "Ctl3dColorChange")) change();
}

int CQxeditApp::ExitInstance() {
  if (m_exited) return 0;
  if (m_ctl3d) {
    using Ctl3dFn = BOOL(WINAPI*)(HINSTANCE);
    if (auto unreg = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dUnRegister"))
      unreg(fw::ResourceInstance());
    FreeLibrary(m_ctl3d);
    m_ctl3d = nullptr;
  }
  if (!BreakpointList::Instance().Empty()) BreakpointList::Instance().ClearAllBreakpoints();
  if (m_initialised) WriteProfileInt("QX Misc Options", "WatchEnabled", watchEnabled);
  qx::ReleasePrinterChoice();
  qx::UnregisterVariableWindowClasses(fw::ResourceInstance());
  qx::UnregisterColourGrid(fw::ResourceInstance());
  fw::CWinApp::ExitInstance();
  m_template.reset();
  qx::Engine::Unload();
  if (m_oleStarted) {
    OleUninitialize();
    m_oleStarted = false;
  }
  m_initialised = false;
  return 0;
}
