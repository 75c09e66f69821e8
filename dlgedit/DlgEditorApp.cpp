#include "dlgedit/DlgEditorApp.h"

#include <memory>

#include "dlgedit/MainFrame.h"
#include "dlgedit/QxDlgDoc.h"
#include "dlgedit/QxDlgView.h"
#include "fw/AboutDialog.h"
#include "fw/DocView.h"
#include "fw/Ids.h"
#include "fw/Proc.h"
#include "fw/Strings.h"
#include "fw/Wnd.h"
#include "resources/dlgedit_ids.h"

CDlgEditorApp& DlgEditorApp() {
  static CDlgEditorApp app;
  return app;
}

CDlgEditorApp::CDlgEditorApp() : fw::CWinApp("Velmor Dialog Editor") {
  m_commands.On(ID_APP_ABOUT, [this] {
    fw::CAboutDialog(IDD_ABOUTBOX, IDC_ABOUT_VERSION, m_mainWnd ? m_mainWnd->m_hWnd : nullptr)
        .DoModal();
  });
  // Help: Contents, F1 and Shift+F1 open the help file at the program's keyword
  // ("Dialog Editor"); Search opens the help's search with an empty keyword.
  for (UINT id : {ID_HELP_INDEX, ID_HELP, ID_CONTEXT_HELP})
    m_commands.On(id, [this] { OnHelpContents(); });
  m_commands.On(ID_HELP_SEARCH,
                [this] { WinHelp(reinterpret_cast<ULONG_PTR>(""), HELP_PARTIALKEY); });
}

void CDlgEditorApp::OnHelpContents() {
  const std::string keyword = fw::LoadStr(IDS_HELP_KEYWORD);
  WinHelp(reinterpret_cast<ULONG_PTR>(keyword.c_str()), HELP_KEY);
}

bool CDlgEditorApp::InitInstance(const char* commandLine) {
  // 1. Shell generation and the recent-file settings of the program's profile.
  m_newShell = LOBYTE(LOWORD(GetVersion())) > 3;
  char modulePath[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
  std::string profile =
      n > 0 && n < sizeof modulePath ? std::string(modulePath, n) : "QXD220EX.EXE";
  size_t slash = profile.find_last_of("\\/");
  std::string base = slash == std::string::npos ? profile : profile.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  SetProfileName(base +
                 ".INI");  // in the Windows directory, like any private profile without a path
  LoadStdProfileSettings(4);

  // 2. The help file: the whole command line names it when that file exists.
  std::string wanted = commandLine ? commandLine : "";
  while (!wanted.empty() && wanted.front() == ' ') wanted.erase(0, 1);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  char found[MAX_PATH];
  DWORD len = wanted.empty()
                  ? 0
                  : SearchPathA(nullptr, wanted.c_str(), nullptr, sizeof found, found, nullptr);
  SetHelpFilePath(len > 0 && len < sizeof found ? std::string(found, len) : std::string("qx.hlp"));

  // 3. The window class of dialog boxes on the design surface.
  m_dialogBoxClass = fw::CWnd::RegisterFrameworkClass(
      0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, "QxDlgBox");

  // 4. Document, frame and view.
  AddDocTemplate(std::make_unique<fw::CSingleDocTemplate>(
      IDR_MAINFRAME, [] { return new CQxDlgDoc(); }, [] { return new CMainFrame(); },
      [] { return new CQxDlgView(); }));
  if (!OpenDocumentFile(nullptr) || !m_mainWnd) return false;

  // 5. The 3-D look on old shells.
  if (!m_newShell) {
    UINT oldMode = SetErrorMode(0x8000);
    m_ctl3d = LoadLibraryA("ctl3d32.dll");
    SetErrorMode(oldMode);
    using Ctl3dFn = BOOL(WINAPI*)(HINSTANCE);
    auto reg = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dRegister");
    if (m_ctl3d && reg && reg(m_hInstance) == 1) {
      if (auto sub = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dAutoSubclass")) sub(m_hInstance);
    } else if (m_ctl3d) {
      FreeLibrary(m_ctl3d);
      m_ctl3d = nullptr;
    }
  }
  return true;
}

int CDlgEditorApp::ExitInstance() {
  if (m_ctl3d) {
    using Ctl3dFn = BOOL(WINAPI*)(HINSTANCE);
    if (auto unreg = fw::GetProc<Ctl3dFn>(m_ctl3d, "Ctl3dUnRegister")) unreg(m_hInstance);
    FreeLibrary(m_ctl3d);
    m_ctl3d = nullptr;
  }
  m_template.reset();
  return fw::CWinApp::ExitInstance();
}
