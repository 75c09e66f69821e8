/*
 * Runs the editor's main window: it builds the toolbar and status bar, restores and saves the
 * window placement through the settings, and turns the engine's WM_QXEDIT messages into the
 * run-state handlers below. OnRunStarting, OnStateChanged and OnRunEnded move the application's
 * shared runState between idle, running and paused. They also mark or clear the traced line in the
 * active view, and on a pause they open module sources and the variables window. Closing, ending
 * the session and the host's close request all ask about a running script before the document.
 * pendingClose ties a stop requested at close time to the run-ended notification that finishes the
 * close. Activation keeps the host window behind the editor and posts a reload check that
 * OnFileChangedOutside answers later.
 */
#include "editor/app/QxeditFrame.h"

#include "core/settings/SettingsKeys.h"
#include "editor/app/EditorSettings.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineApi.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

namespace {
// The toolbar's 24 slots (0 = separator).
const UINT kToolbarSlots[24] = {ID_FILE_NEW,
                                ID_FILE_OPEN,
                                ID_FILE_SAVE,
                                ID_SEPARATOR,
                                ID_FILE_PRINT,
                                ID_SEPARATOR,
                                ID_EDIT_CUT,
                                ID_EDIT_COPY,
                                ID_EDIT_PASTE,
                                ID_SEPARATOR,
                                ID_DEBUG_CHECKSYNTAX,
                                ID_SEPARATOR,
                                ID_DEBUG_START,
                                ID_DEBUG_PAUSE,
                                ID_DEBUG_STOP,
                                ID_SEPARATOR,
                                ID_DEBUG_STEPINTO,
                                ID_DEBUG_STEPOVER,
                                ID_DEBUG_STEPOUT,
                                ID_SEPARATOR,
                                ID_DEBUG_TOGGLEBREAKPOINT,
                                ID_DEBUG_VIEWVARIABLES,
                                ID_SEPARATOR,
                                ID_TOOLS_DIALOG};

// The tip of each slot ("New" ... "Dialog Editor"), 0 for separators.
const UINT kToolbarTips[24] = {1072, 1073, 1074, 0, 1075, 0,    1076, 1077, 1078, 0,    1079, 0,
                               1080, 1081, 1082, 0, 1083, 1084, 1085, 0,    1086, 1087, 0,    1088};

// The status bar panes, in order: the message pane (index 0, given the stretch in OnCreate), then
// the run state, the modified flag and the line number. CQxeditView writes its line text to pane
// 3, so this order must not change.
const UINT kIndicators[4] = {ID_SEPARATOR, ID_INDICATOR_RUN, ID_INDICATOR_MOD, ID_INDICATOR_LINE};

// The host application's main window, as the engine names it.
HWND HostWindow() {
  // The result is null unless the engine handle is set, the engine library is loaded and the
  // handle the engine returns is still a live window, so callers need only a null check.
  uint32_t handle = QxeditApp().engineHandle;
  if (handle == 0 || !qx::Engine::IsLoaded()) return nullptr;
  HWND host = qx::Eng().EngGetHostWindow(static_cast<int32_t>(handle));
  return IsWindow(host) ? host : nullptr;
}
}  // namespace

CQxeditFrame::CQxeditFrame() {
  // The run-state pane: " ", "Running" (also while stepping) or "Paused",
  // written only when the state differs from the one it shows.
  m_commands.OnUpdate(ID_INDICATOR_RUN, [this](fw::CCmdUI& ui) {
    uint32_t state = QxeditApp().runState;
    // The pane is only written when it shows a different state. The valid flag forces the first
    // write, since m_shownRunState starts at 0 and could otherwise match idle.
    if (m_shownRunStateValid && state == m_shownRunState) return;
    // Any state that is neither idle nor paused shows the running string, stepping included.
    UINT id = state == RunStateIdle     ? IDS_STATE_IDLE
              : state == RunStatePaused ? IDS_STATE_PAUSED
                                        : IDS_STATE_RUNNING;
    ui.SetText(fw::LoadStr(id).c_str());
    m_shownRunState = state;
    m_shownRunStateValid = true;
  });
  // Each bar toggle flips the bar's visibility, and its update handler checks the menu item to
  // match.
  m_commands.On(
      ID_VIEW_TOOLBAR, [this] { ShowControlBar(&m_toolBar, !m_toolBar.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_toolBar.IsVisible() ? 1 : 0); });
  m_commands.On(
      ID_VIEW_STATUS_BAR,
      [this] { ShowControlBar(&m_statusBarPanes, !m_statusBarPanes.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_statusBarPanes.IsVisible() ? 1 : 0); });
  // Window menu: the host application, named by its window's title.
  m_commands.On(
      ID_WINDOW_HOST,
      [] {
        HWND host = HostWindow();
        if (!host) return;
        // A minimised host is restored before it is raised, so the user actually sees it.
        if (IsIconic(host)) ShowWindow(host, SW_SHOWNORMAL);
        BringWindowToTop(host);
      },
      [](fw::CCmdUI& ui) {
        HWND host = HostWindow();
        char title[256] = {};
        // With no host the title stays empty: the item is disabled and its text is only the "&"
        // prefix, which makes the title's first character the access key otherwise.
        if (host) ::GetWindowTextA(host, title, sizeof title);
        ui.Enable(host != nullptr);
        ui.SetText((std::string("&") + title).c_str());
      });
}

bool CQxeditFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  namespace s = qx::settings;
  CQxeditApp& app = QxeditApp();
  // An empty stored value means no placement was saved, and the window opens where Windows places
  // it.
  std::string stored = ReadTextSetting(s::kMiscOptions, s::kSizePos);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  s::WindowSizePos pos = s::ParseSizePos(stored);
  int showCommand = SW_SHOWDEFAULT;
  if (!stored.empty()) {
    // When newShell is set, the stored left and top are offsets within the work area, so its
    // origin is added. With the work area starting at x 40, a stored left of 10 becomes 50.
    if (newShell) {
      // Placements are in work-area coordinates.
      RECT work{};
      if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        pos.left += work.left;
        pos.top += work.top;
      }
    }
    // The placement is kept only if a point 5 pixels inside its top-left or top-right corner lies
    // on the desktop. For example, left 2000 and width 600 on a 1920-wide desktop test x 2005 and
    // x 2595; both are off the desktop, so the stored text is dropped and the default is used.
    POINT topLeft{pos.left + 5, pos.top + 5};
    POINT topRight{pos.left + pos.width - 5, pos.top + 5};
    if (!PtInRect(&desktop, topLeft) && !PtInRect(&desktop, topRight)) stored.clear();
  }
  if (stored.empty()) {
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    app.m_nCmdShow = SW_SHOWDEFAULT;
    return true;
  }
  // A stored placement must give a window the user can see: a hidden or
  // unknown show command opens normally, and an empty rectangle gets the default.
  if (pos.width <= 0 || pos.height <= 0) {
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    app.m_nCmdShow = SW_SHOWDEFAULT;
    return true;
  }
  if (pos.showCommand <= SW_HIDE || pos.showCommand > SW_FORCEMINIMIZE)
    pos.showCommand = SW_SHOWNORMAL;
  // A minimised start command from the application wins over the stored state; otherwise the
  // stored show command is used.
  showCommand = app.m_nCmdShow == SW_SHOWMINIMIZED ? SW_SHOWMINIMIZED : pos.showCommand;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.flags = 0;
  placement.showCmd = showCommand;
  placement.rcNormalPosition = {pos.left, pos.top, pos.left + pos.width, pos.top + pos.height};
  // The engine may change the normal rectangle and the show command; both are read back from
  // placement afterwards.
  if (app.engineHandle && qx::Engine::IsLoaded())
    qx::Eng().EngAdjustPlacement(static_cast<int32_t>(app.engineHandle), &placement);
  const RECT& r = placement.rcNormalPosition;
  cs.x = r.left;
  cs.y = r.top;
  cs.cx = r.right - r.left;
  cs.cy = r.bottom - r.top;
  // Every path out of this method sets app.m_nCmdShow, so the show command always matches the
  // rectangle chosen.
  app.m_nCmdShow = static_cast<int>(placement.showCmd);
  return true;
}

int CQxeditFrame::OnCreate(CREATESTRUCTA* cs) {
  // Each failed step returns -1, the WM_CREATE result that aborts creation of the window.
  if (fw::CFrameWnd::OnCreate(cs) != 0) return -1;
  // The tips window is created before the toolbar because SetTips below attaches to it. When the
  // setting is off, the window still exists but is disabled, so EnableToolTips can turn it on
  // later without recreating it.
  if (!m_toolTips.Create(m_hWnd, newShell != 0)) return -1;
  if (!ReadFlagSetting(qx::settings::kMiscOptions, qx::settings::kToolTipsEnabled))
    EnableWindow(m_toolTips.m_hWnd, FALSE);
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR, false) ||
      !m_toolBar.LoadBitmap(IDB_QXEDIT_TOOLBAR, IDB_QXEDIT_TOOLBAR_DISABLED) ||
      !m_toolBar.SetButtons(kToolbarSlots, 24))
    return -1;
  // kToolbarTips is parallel to kToolbarSlots: index i holds the tip of slot i, with 0 at each
  // separator. Both arrays and the count 24 must change together.
  m_toolBar.SetTips(&m_toolTips, kToolbarTips, 24);
  SetWindowTextA(m_toolBar.m_hWnd, fw::LoadStr(IDS_TOOLBAR_NAME).c_str());
  if (!m_statusBarPanes.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  // The frame owns this font and deletes it in OnDestroy; if creation fails, the bar keeps its
  // default font.
  m_statusFont = fw::CreateStatusBarFont(newShell != 0);
  if (m_statusFont) m_statusBarPanes.SetFont(m_statusFont);
  if (!m_statusBarPanes.SetIndicators(kIndicators, 4)) return -1;
  m_statusBarPanes.SetPaneStretch(0, 100);
  SetMenuPrompts(IDS_MENU_SYSTEM, IDS_MENU_FILE);
  AddBar(&m_toolBar);
  AddBar(&m_statusBarPanes);
  SetStatusBar(&m_statusBarPanes);
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  return 0;
}

void CQxeditFrame::OnDestroy() {
  namespace s = qx::settings;
  CQxeditApp& app = QxeditApp();
  // The engine is told the main window is going before the placement is read and the window is
  // destroyed.
  if (app.engineHandle) qx::EngineDetachMainWindow(static_cast<int32_t>(app.engineHandle));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // Only the normal (restored) rectangle is saved, as left, top, width and height, together with
  // the show command converted by StoredShowCommand. PreCreateWindow parses this same value at the
  // next start.
  if (GetWindowPlacement(m_hWnd, &placement)) {
    const RECT& r = placement.rcNormalPosition;
    s::WindowSizePos pos{s::StoredShowCommand(static_cast<int32_t>(placement.showCmd)), r.left,
                         r.top, r.right - r.left, r.bottom - r.top};
    WriteTextSetting(s::kMiscOptions, s::kSizePos, s::FormatSizePos(pos));
  }
  WriteFlagSetting(s::kMiscOptions, s::kToolTipsEnabled, m_toolTips.enabled);
  fw::CFrameWnd::OnDestroy();
  // The font is released after the base class's OnDestroy has run. The handle is then cleared so
  // it cannot be deleted twice.
  if (m_statusFont) {
    DeleteObject(m_statusFont);
    m_statusFont = nullptr;
  }
}

void CQxeditFrame::RecalcLayout() {
  fw::CFrameWnd::RecalcLayout();
  // Where the tips may show: the toolbar, in client coordinates.
  RECT hot{};
  // A hidden or not yet created toolbar leaves the rectangle empty.
  if (m_toolBar.m_hWnd && m_toolBar.IsVisible()) {
    GetWindowRect(m_toolBar.m_hWnd, &hot);
    // Mapping two points converts both corners of the toolbar's screen rectangle into the frame's
    // client coordinates.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&hot), 2);
  }
  m_toolTips.SetHotRect(hot);
}

void CQxeditFrame::OnClose() {
  CQxeditApp& app = QxeditApp();
  // The question is asked only when a script is active and no close is already pending; otherwise
  // the base class closes as usual.
  if (app.engineHandle && app.runState != RunStateIdle && pendingClose == 0 &&
      qx::Engine::IsLoaded()) {
    const int32_t h = static_cast<int32_t>(app.engineHandle);
    int answer = fw::MessageBoxId(IDS_SCRIPT_RUNNING, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
      // The run-ended notification closes the frame (it may arrive while waiting).
      pendingClose = 2;
      qx::Eng().EngControl(h, qx::kControlStop);
      // The method returns without closing. OnRunEnded sees pendingClose at 2 and sends WM_CLOSE,
      // which then finds the state idle and reaches the base class.
      qx::Eng().EngWaitStopped(h);
      return;
    }
    // Cancel, or any answer other than Yes or No, keeps the editor open.
    if (answer != IDNO) return;
    // The script goes on without the editor.
    if (app.runState == RunStatePaused) qx::Eng().EngControl(h, qx::kControlContinue);
  }
  fw::CFrameWnd::OnClose();
}

BOOL CQxeditFrame::OnQueryEndSession() {
  CQxeditApp& app = QxeditApp();
  fw::CDocument* doc = GetActiveDocument();
  const bool scriptActive = app.runState != RunStateIdle;
  // The frame is brought forward only when there is something to ask about, so the questions that
  // follow appear in front.
  if (scriptActive || (doc && doc->IsModified())) {
    if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_RESTORE);
    BringWindowToTop(m_hWnd);
    SetForegroundWindow(m_hWnd);
  }
  // The running script first: a refusal here leaves the document as it was.
  if (app.engineHandle && scriptActive && qx::Engine::IsLoaded()) {
    if (fw::MessageBoxId(IDS_SCRIPT_RUNNING, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
    const int32_t h = static_cast<int32_t>(app.engineHandle);
    qx::Eng().EngControl(h, qx::kControlStop);
    qx::Eng().EngWaitStopped(h);
  }
  // The base class asks about the document. If it refuses here, the script has already been
  // stopped.
  if (!fw::CFrameWnd::OnQueryEndSession()) return FALSE;
  // Agreed: the close that follows does not ask about the document again.
  if (doc) doc->SetModifiedFlag(false);
  return TRUE;
}

LRESULT CQxeditFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ACTIVATEAPP) {
    // OnActivateApp runs before the base class handles the message.
    OnActivateApp(wp != 0);
    LRESULT r = fw::CFrameWnd::WindowProc(msg, wp, lp);
    // Becoming active brings the frame forward (its open dialog, if any),
    // unless the frame or a window it owns is in front already.
    if (wp && m_hWnd && IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd)) {
      HWND front = GetForegroundWindow();
      bool ours = false;
      // The owner chain is walked up from the foreground window. Finding the frame means the
      // foreground window is the frame or one of its owned windows, and nothing is changed.
      for (HWND w = front; w && !ours; w = GetWindow(w, GW_OWNER)) ours = w == m_hWnd;
      // GetLastActivePopup returns the frame itself when no popup is active, so an open dialog
      // comes forward rather than the frame behind it.
      if (!ours) SetForegroundWindow(GetLastActivePopup(m_hWnd));
    }
    return r;
  }
  if (msg == WM_SYSCOLORCHANGE) QxeditApp().SystemColoursChanged();
  if (msg == WM_QX2 && msg != 0) {
    // The variables window was closed by the user and is about to go.
    QxeditApp().watchEnabled = 0;
    QxeditApp().variablesWindow = nullptr;
    return 0;
  }
  // Engine notifications go to DispatchEngineNotification, with this frame as the handler.
  if (msg == WM_QXEDIT && msg != 0) return qx::DispatchEngineNotification(*this, wp, lp);
  return fw::CFrameWnd::WindowProc(msg, wp, lp);
}

// ---- engine notifications ----

void CQxeditFrame::OnRunStarting(qx::EngineNotification& n, const char* fileName) {
  CQxeditApp& app = QxeditApp();
  // A null file name becomes empty, which has no dot and is therefore refused below.
  std::string name = fileName ? fileName : "";
  // Refusing answers -1 to the engine and clears the engine's error for this handle.
  auto refuse = [&] {
    n.SetAnswer(-1);
    qx::Eng().EngClearError(static_cast<int32_t>(app.engineHandle));
  };
  if (app.runState == RunStatePaused)
    if (CQxeditView* view = dynamic_cast<CQxeditView*>(GetActiveView())) view->ClearTracedLine();
  size_t dot = name.find_last_of('.');
  // A second run is refused while one is running or paused, as is a name without an extension.
  if (app.runState == RunStateRunning || app.runState == RunStatePaused ||
      dot == std::string::npos) {
    refuse();
    return;
  }
  // A run of the open, modified script saves (and compiles) it first.
  CQxeditDoc* doc = app.currentDocument;
  // Only the part before the run file's last dot is compared, ignoring case, so C:\s\Demo.bin
  // matches an open c:\s\demo.txt. The size check keeps the comparison within the document's path.
  if (doc && doc->IsModified() && dot <= doc->GetPathName().size() &&
      CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), static_cast<int>(dot),
                     doc->GetPathName().c_str(), static_cast<int>(dot)) == CSTR_EQUAL) {
    // If saving fails, or a document in script format fails to compile, the run is refused.
    if (!doc->DoFileSave() || (doc->scriptFormat() && !doc->Compile(true))) {
      refuse();
      return;
    }
  }
  app.SetRunState(RunStateRunning);
  // documentModule 0 means the document's module is not yet known; OnStateChanged looks for it at
  // the next pause.
  app.documentModule = 0;
  // Each run starts with an empty set of sources that could not be opened.
  m_failedSources.clear();
  // Breakpoints are sent to the engine before answering 0.
  BreakpointList::Instance().SendAllBreakpoints();
  OnIdleUpdateCmdUI();
  n.SetAnswer(0);
}

void CQxeditFrame::OnRunEnded(qx::EngineNotification& n, bool withError) {
  CQxeditApp& app = QxeditApp();
  app.SetRunState(RunStateIdle);
  if (CQxeditView* view = dynamic_cast<CQxeditView*>(GetActiveView())) view->ClearTracedLine();
  // The frame is restored or raised only when runStartedHere is set, and the flag is then cleared.
  if (app.runStartedHere) {
    if (IsIconic(m_hWnd)) {
      ShowWindow(m_hWnd, SW_RESTORE);
    } else if (GetActiveWindow() != GetLastActivePopup(m_hWnd)) {
      ShowWindow(m_hWnd, SW_SHOW);
      SetForegroundWindow(m_hWnd);
    }
    app.runStartedHere = 0;
  }
  OnIdleUpdateCmdUI();
  n.SetAnswer(0);
  CQxeditDoc* doc = app.currentDocument;
  std::string file;
  bool inText = false;
  if (withError && doc && doc->FetchLastError(&file, &inText)) {
    // The engine is released before ReportError shows the error for the fetched file.
    n.ReleaseEngine(-20001);
    doc->ReportError(false, file);
  }
  // This finishes a close that OnClose began by stopping the script. pendingClose is reset first
  // so that the WM_CLOSE sent here takes the normal path.
  if (pendingClose == 2) {
    pendingClose = 0;
    ::SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
}

void CQxeditFrame::OnStateChanged(qx::EngineNotification&, int16_t reason, int32_t newState,
                                  qx::EngContext pausedContext) {
  CQxeditApp& app = QxeditApp();
  const uint32_t previousState = app.runState;
  // The previous state is captured before the update because the variables refresh below depends
  // on it.
  app.SetRunState(static_cast<uint32_t>(newState));
  auto* view = dynamic_cast<CQxeditView*>(GetActiveView());
  bool atBreakpoint = reason == qx::kEngResultAtBreakpoint;
  // Only a pause with reason 0 or a breakpoint goes on to show a position; any other reason or
  // state just clears the traced line.
  if ((reason != 0 && !atBreakpoint) || newState != RunStatePaused) {
    if (view) view->ClearTracedLine();
    return;
  }
  qx::EngPosition position{};
  // Without a paused context, or when the position cannot be read, the state has changed but the
  // view is left as it is.
  if (!pausedContext || qx::Eng().EngDbgGetPosition(pausedContext, &position, sizeof position) != 0)
    return;
  CQxeditDoc* doc = app.currentDocument;
  int32_t h = static_cast<int32_t>(app.engineHandle);
  auto moduleFile = [&](uint32_t module) {
    // The module call takes no buffer size, so the name is read into 262 bytes and forced to end
    // in a null.
    char name[262] = {};
    qx::Eng().EngDbgModuleFile(qx::Eng().EngGetDebugContext(h), module, name);
    name[sizeof name - 1] = '\0';
    return std::string(name);
  };
  // While the document's module is unknown, each pause compares the module's file with the
  // document's name stripped of folders and extension. C:\work\Main.txt gives Main, which must
  // match exactly, case included.
  if (app.documentModule == 0) {
    if (doc) {
      std::string title = doc->GetPathName();
      size_t slash = title.find_last_of("\\/:");
      if (slash != std::string::npos) title = title.substr(slash + 1);
      size_t dot = title.find_last_of('.');
      if (dot != std::string::npos) title.resize(dot);
      if (moduleFile(position.moduleId) == title) app.documentModule = position.moduleId;
    }
    // The first pause of a run opens the variables window when it is wanted.
    if (app.watchEnabled)
      app.variablesWindow = qx::CreateVariableWindow(fw::ResourceInstance(), m_hWnd);
  }
  if (position.moduleId != app.documentModule) {
    // The script stands in another module: open its source.
    std::string module = moduleFile(position.moduleId);
    char path[262] = {};
    bool opened = false;
    std::string wanted;
    if (qx::Eng().EngModuleToPath(h, module.c_str(), path)) {
      path[sizeof path - 1] = '\0';
      wanted = path;
      // A source that failed once this run is not searched for again, so each later pause in that
      // module does not repeat the message.
      if (m_failedSources.count(wanted) == 0) {
        char found[MAX_PATH];
        // SearchPathA returns the needed size when the buffer is too small, so only a length from
        // 1 to MAX_PATH-1 is a found path.
        DWORD len = SearchPathA(nullptr, path, nullptr, sizeof found, found, nullptr);
        if (len > 0 && len < sizeof found) {
          opened = app.OpenDocumentFile(found) != nullptr;
        } else {
          DWORD error = GetLastError();
          MessageBeep(MB_ICONEXCLAMATION);
          // Errors 32 and 33 get the sharing-violation text; any other failure gets the general
          // one.
          fw::MessageBoxText(error == 32 || error == 33
                                 ? "Sharing violation. Could not load source."
                                 : "Could not open source.",
                             MB_OK | MB_ICONEXCLAMATION);
        }
      }
    }
    // When no source opens, the path is remembered and the engine steps out, so the script does
    // not stay paused in that module.
    if (!opened) {
      if (!wanted.empty()) m_failedSources.insert(wanted);
      qx::Eng().EngControl(h, qx::kControlStepOut);
      return;
    }
    // Opening the file changes the active view, so the view is fetched again.
    app.documentModule = position.moduleId;
    view = dynamic_cast<CQxeditView*>(GetActiveView());
  }
  if (app.variablesWindow) {
    // The refresh flag is true when the script was running or stepping out before this pause, or
    // when the position asks for a rebuild.
    qx::RefreshVariables(previousState == RunStateRunning || previousState == RunStateSteppingOut ||
                         position.rebuild != 0);
  }
  if (view && position.line > 0) view->ShowTracedLine(position.line - 1u);
  if (atBreakpoint) {
    SetMessageText(std::string("Script paused at breakpoint"));
    MessageBeep(MB_ICONASTERISK);
  } else {
    SetMessageText(std::string());
  }
  if (IsIconic(m_hWnd)) {
    ShowWindow(m_hWnd, SW_RESTORE);
  } else if (GetActiveWindow() != GetLastActivePopup(m_hWnd)) {
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(GetLastActivePopup(m_hWnd));
  }
}

void CQxeditFrame::OnMayClose(qx::EngineNotification& n) {
  // The host's close request gets the same questions as ending the session and answers 1 when the
  // editor may close, 0 otherwise.
  n.SetAnswer(OnQueryEndSession() ? 1 : 0);
}

void CQxeditFrame::OnCloseWithoutSaving(qx::EngineNotification&) {
  // The modified flag is cleared so the posted close does not ask about saving.
  if (fw::CDocument* doc = GetActiveDocument()) doc->SetModifiedFlag(false);
  PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void CQxeditFrame::OnOpenScript(qx::EngineNotification& n, const char* fileName) {
  // An empty or null name makes a new document; any other name opens that file.
  n.SetAnswer(0);
  std::string name = fileName ? fileName : "";
  if (name.empty())
    QxeditApp().OnFileNew();
  else
    QxeditApp().OpenDocumentFile(name.c_str());
}

void CQxeditFrame::OnActivateApp(bool active) {
  CQxeditApp& app = QxeditApp();
  if (active && app.engineHandle && IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd)) {
    // The host stays right behind the editor.
    HWND host = HostWindow();
    // Using the frame as the insert-after window places the host directly below the frame in
    // z-order, without moving, sizing or activating it. This is skipped when the host is already
    // there.
    if (host && GetWindow(m_hWnd, GW_HWNDNEXT) != host)
      SetWindowPos(host, m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A file another program changed is offered for reloading (asked once idle).
    CQxeditDoc* doc = app.currentDocument;
    // Posting rather than asking here defers the reload question until the message is handled,
    // after activation has finished.
    if (doc && !doc->IsModified() && app.runState == RunStateIdle && !doc->untouchedNew &&
        doc->FileTimeChanged())
      PostMessageA(m_hWnd, WM_QXEDIT, 9, 0);
  }
  m_toolTips.OnActivateApp(active);
}

void CQxeditFrame::OnFileChangedOutside() {
  // A second notice while the question is on screen only beeps.
  if (m_reloadQuestionShown) {
    MessageBeep(MB_ICONQUESTION);
    return;
  }
  // The notice was posted at activation; by now the script may have been
  // edited, saved, run or replaced, so the conditions are checked again.
  CQxeditApp& app = QxeditApp();
  CQxeditDoc* doc = app.currentDocument;
  if (!doc || doc->IsModified() || doc->untouchedNew || app.runState != RunStateIdle ||
      !doc->FileTimeChanged())
    return;
  // The flag is held while the modal box runs, because messages delivered during it can bring
  // another notice.
  m_reloadQuestionShown = true;
  int answer = fw::MessageBoxId(1089, MB_YESNO | MB_ICONQUESTION);
  m_reloadQuestionShown = false;
  // The document may have been replaced while the box was up, in which case the answer no longer
  // applies to it.
  if (answer != IDYES || app.currentDocument != doc) return;
  // Read again in place: a file that cannot be read now keeps the current text.
  app.ReopenDocumentFile(doc->GetPathName());
}

void CQxeditFrame::OnDescribeScript(std::string* path, bool* modified) {
  // Without an active document, the path is empty and modified is false.
  fw::CDocument* doc = GetActiveDocument();
  *path = doc ? doc->GetPathName() : std::string();
  *modified = doc && doc->IsModified();
}
