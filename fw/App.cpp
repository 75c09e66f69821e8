/*
 * Implements the application object. The constructor makes it the instance that AfxGetApp returns
 * and binds the file, help and recent-file commands. Run pumps messages, calls OnIdle while the
 * queue is empty and sends keys through the main frame's accelerators, then returns ExitInstance.
 * Documents open through the single document template. Up to four recent paths are read by
 * LoadStdProfileSettings, kept in m_recent, shown by UpdateRecentFileMenu and saved by
 * ExitInstance. LoadStdProfileSettings must run first, because while m_maxRecent is zero the list
 * neither grows nor is saved.
 */
#include "fw/App.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fw/DocView.h"
#include "fw/FilePath.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace fw {

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() {
  return g_app;
}

std::string FilterFromResource(const std::string& text) {
  // The last character is the separator; each of its occurrences becomes a zero.
  std::string filter = text;
  if (filter.empty()) return filter;
  // For example, "All Files (*.*)|*.*|" has '|' as separator and becomes "All Files (*.*)\0*.*\0";
  // an empty text stays empty.
  char separator = filter.back();
  for (char& c : filter)
    if (c == separator) c = '\0';
  return filter;
}

CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : "") {
  // The most recently constructed object is the one AfxGetApp returns, and the destructor clears
  // it only while it is still this object.
  g_app = this;
  m_commands.On(ID_FILE_NEW, [this] { OnFileNew(); });
  m_commands.On(ID_FILE_OPEN, [this] { OnFileOpen(); });
  m_commands.On(ID_HELP_USING, [this] { WinHelp(0, HELP_HELPONHELP); });
  // Each of the four recent-file IDs maps to m_recent[id - ID_FILE_MRU_FILE1]. Its update handler
  // disables slots past the end of the list, so with two files the third and fourth are grayed.
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
    m_commands.On(
        id,
        [this, id] {
          size_t index = id - ID_FILE_MRU_FILE1;
          if (index < m_recent.size()) {
            // The path is copied because RemoveFromRecentFileList erases the matching element
            // while comparing against path, and a reference into m_recent would not survive that.
            std::string path = m_recent[index];
            // A file that is gone leaves the list once the open has said so.
            if (!OpenDocumentFile(path.c_str()) &&
                GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
              RemoveFromRecentFileList(path);
          }
        },
        [this, id](CCmdUI& ui) { ui.Enable(id - ID_FILE_MRU_FILE1 < m_recent.size()); });
  }
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() {
  // The flag keeps a second call from saving the recent-file list again.
  if (!m_exited) {
    m_exited = true;
    if (m_maxRecent > 0) SaveStdProfileSettings();
  }
  return 0;
}

bool CWinApp::PreTranslateMessage(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    auto* frame = dynamic_cast<CFrameWnd*>(m_mainWnd);
    if (frame && frame->m_hWnd && frame->Accelerators()) {
      // Accelerators act for the frame and its children, not for other top-level windows.
      HWND top = msg.hwnd;
      while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
      // top is reached by climbing WS_CHILD parents, so a message for a separate top-level window
      // such as a dialog passes untranslated. Returning true makes Run skip TranslateMessage and
      // DispatchMessage.
      if (top == frame->m_hWnd && TranslateAcceleratorA(frame->m_hWnd, frame->Accelerators(), &msg))
        return true;
    }
  }
  return false;
}

bool CWinApp::OnIdle(long count) {
  // Only the first idle call of a period updates the command UI. Returning false makes Run stop
  // idling and block in GetMessageA.
  if (count == 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_mainWnd)) frame->OnIdleUpdateCmdUI();
  }
  return false;
}

int CWinApp::Run() {
  MSG msg;
  long idleCount = 0;
  for (;;) {
    // Idle work while the queue is empty.
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) break;
    }
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT was received and -1 means an error; both leave the loop.
    if (got == 0 || got == -1) break;
    if (!PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Input and painting end an idle period, timers do not.
    if (msg.message != WM_TIMER && msg.message != 0x0118 /* WM_SYSTIMER */) idleCount = 0;
  }
  return ExitInstance();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
  m_template = std::move(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  if (!m_template) return nullptr;
  // A file that is already the open document is only brought forward.
  CDocument* doc = m_template->Document();
  // SameFilePath decides whether two paths name the same file. A null path, or a document without
  // a path, always goes on to the template, as OnFileNew does.
  if (path && doc && !doc->GetPathName().empty()) {
    if (SameFilePath(path, doc->GetPathName())) {
      if (m_mainWnd && m_mainWnd->m_hWnd) {
        if (IsIconic(m_mainWnd->m_hWnd)) ShowWindow(m_mainWnd->m_hWnd, SW_RESTORE);
        SetForegroundWindow(m_mainWnd->m_hWnd);
      }
      return doc;
    }
  }
  return m_template->OpenDocumentFile(path);
}

void CWinApp::OnFileNew() {
  if (m_template) m_template->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  std::string path;
  std::string filter = FilterFromResource("All Files (*.*)|*.*|");
  const char* ext = "";
  int index = 1;
  if (m_template && m_template->Document()) {
    // With a document open, its own filter and default extension replace the all-files filter, and
    // index is passed to OpenFilter.
    filter = m_template->Document()->OpenFilter(&index);
    ext = m_template->Document()->DefaultExtension();
  }
  if (DoPromptFileName(path, true, filter, ext, &index)) OpenDocumentFile(path.c_str());
}

bool CWinApp::DoPromptFileName(std::string& path, bool open, const std::string& filter,
                               const char* defaultExt, int* filterIndex) {
  FileDialogCall call;
  call.owner = m_mainWnd ? m_mainWnd->m_hWnd : nullptr;
  call.open = open;
  call.path = path;
  call.filter = filter;
  // For example, "All Files (*.*)\0*.*\0" gets one more zero so the list ends in two zeros, while
  // an empty filter stays empty.
  if (!call.filter.empty()) call.filter.push_back('\0');  // the list ends with an empty string
  call.defaultExt = defaultExt ? defaultExt : "";
  call.title = open ? "Open" : "Save As";
  call.helpTopic = FileDialogHelpTopic(open);
  call.filterIndex = filterIndex ? *filterIndex : 1;
  // On a cancelled or failed dialog, both path and *filterIndex keep their values.
  if (!RunFileDialog(call)) return false;
  path = call.path;
  if (filterIndex) *filterIndex = call.filterIndex;
  return true;
}

UINT CWinApp::GetProfileInt(const char* section, const char* key, int defaultValue) const {
  return GetPrivateProfileIntA(section, key, defaultValue, m_profileName.c_str());
}

std::string CWinApp::GetProfileString(const char* section, const char* key,
                                      const char* defaultValue) const {
  // Grow until the value fits: the profile call truncates silently.
  std::vector<char> buffer(256);
  for (;;) {
    DWORD n =
        GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), m_profileName.c_str());
    // The profile call returns size - 1 when it truncates, so n + 1 < size means the value fitted.
    // A 300-character value gives n = 255 at 256 and fits after growing to 1024. Growth stops at
    // 65536, which returns whatever that buffer holds.
    if (n + 1 < buffer.size() || buffer.size() >= 65536) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
}

bool CWinApp::WriteProfileInt(const char* section, const char* key, int value) const {
  char text[16];
  // 16 characters hold any int, such as "-2147483648" with its terminating zero.
  std::snprintf(text, sizeof text, "%d", value);
  return WritePrivateProfileStringA(section, key, text, m_profileName.c_str()) != 0;
}

bool CWinApp::WriteProfileString(const char* section, const char* key, const char* value) const {
  return WritePrivateProfileStringA(section, key, value, m_profileName.c_str()) != 0;
}

void CWinApp::LoadStdProfileSettings(int maxRecent) {
  // Clamped to the four recent-file command IDs. Empty profile entries are skipped, so gaps close
  // up in m_recent.
  m_maxRecent = std::clamp(maxRecent, 0, 4);
  m_recent.clear();
  for (int i = 1; i <= m_maxRecent; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%d", i);
    std::string path = GetProfileString("Recent File List", key, "");
    if (!path.empty()) m_recent.push_back(path);
  }
}

void CWinApp::SaveStdProfileSettings() const {
  for (int i = 1; i <= m_maxRecent; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%d", i);
    size_t index = static_cast<size_t>(i - 1);
    // A null value deletes the key, so slots beyond the list leave no stale entries.
    WriteProfileString("Recent File List", key,
                       index < m_recent.size() ? m_recent[index].c_str() : nullptr);
  }
}

void CWinApp::AddToRecentFileList(const std::string& path) {
  if (m_maxRecent == 0 || path.empty()) return;
  auto same = [&](const std::string& p) { return lstrcmpiA(p.c_str(), path.c_str()) == 0; };
  // Removes any earlier copy by case-insensitive comparison, inserts the path at the front, then
  // trims. With a limit of 4 and [A, B, C, D], adding E gives [E, A, B, C], while adding c gives
  // [c, A, B, D].
  m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(), same), m_recent.end());
  m_recent.insert(m_recent.begin(), path);
  if (m_recent.size() > static_cast<size_t>(m_maxRecent)) m_recent.resize(m_maxRecent);
}

void CWinApp::RemoveFromRecentFileList(const std::string& path) {
  auto same = [&](const std::string& p) { return lstrcmpiA(p.c_str(), path.c_str()) == 0; };
  m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(), same), m_recent.end());
}

std::string RecentFileMenuText(size_t index, const std::string& path) {
  // "&1 path"; an ampersand of the path is doubled so that it shows as itself.
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (char c : path) {
    text += c;
    // For example, index 0 and "R&D.qxs" give "&1 R&&D.qxs".
    if (c == '&') text += '&';
  }
  return text;
}

void CWinApp::UpdateRecentFileMenu(HMENU fileMenu) const {
  if (!fileMenu || m_maxRecent == 0) return;
  // The list stands where the menu holds its first entry ("Recent File" while empty).
  int at = -1;
  for (int i = 0, count = GetMenuItemCount(fileMenu); i < count; ++i) {
    UINT id = GetMenuItemID(fileMenu, i);
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4) {
      at = i;
      break;
    }
  }
  // With no recent-file item in the menu there is no position to rebuild at, so the menu is left
  // as it is.
  if (at < 0) return;
  // Deletion repeats while an ID is still found, so every duplicate of that ID goes.
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id)
    while (DeleteMenu(fileMenu, id, MF_BYCOMMAND)) {
    }
  if (m_recent.empty()) {
    // The grayed placeholder keeps ID_FILE_MRU_FILE1, so the next rebuild finds the position
    // again.
    InsertMenuA(fileMenu, at, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                "Recent File");
    return;
  }
  for (size_t i = 0; i < m_recent.size(); ++i)
    InsertMenuA(fileMenu, at + static_cast<int>(i), MF_BYPOSITION | MF_STRING,
                ID_FILE_MRU_FILE1 + i, RecentFileMenuText(i, m_recent[i]).c_str());
}

void CWinApp::WinHelp(ULONG_PTR data, UINT command) {
  // With no main window, the help call gets a null owner.
  HWND owner = m_mainWnd ? m_mainWnd->m_hWnd : nullptr;
  CallHelp(owner, m_helpFile.c_str(), command, data);
}

}  // namespace fw
