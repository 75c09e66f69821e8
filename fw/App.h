#pragma once
// CWinApp: the application object. Owns the main window, the message loop
// with accelerators and idle updates, the document template, the profile file,
// the recent-file list and the help file.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/CmdTarget.h"

namespace fw {

class CWnd;
class CFrameWnd;
class CSingleDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const char* appName);
  ~CWinApp() override;

  // Start-up and shut-down hooks of the program.
  virtual bool InitInstance() { return true; }
  // Runs once per Run(); returns the exit code.
  virtual int ExitInstance();
  // The message loop: runs until the main window is gone (WM_QUIT), then calls ExitInstance.
  int Run();
  // Per-message filter before dispatch (accelerators, modeless dialogs).
  virtual bool PreTranslateMessage(MSG& msg);
  // Idle processing: updates the enabling state of bars. Returns true for more idle work.
  virtual bool OnIdle(long count);

  const std::string& AppName() const { return m_appName; }
  CWnd* MainWnd() const { return m_mainWnd; }
  void SetMainWnd(CWnd* wnd) { m_mainWnd = wnd; }
  HINSTANCE Instance() const { return m_hInstance; }
  void SetInstance(HINSTANCE instance) { m_hInstance = instance; }
  int m_nCmdShow = SW_SHOWNORMAL;

  // Document template (single document).
  void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
  CSingleDocTemplate* DocTemplate() const { return m_template.get(); }
  virtual CDocument* OpenDocumentFile(const char* path);
  void OnFileNew();
  void OnFileOpen();
  // The file dialog used by Open and Save As; through a seam in tests.
  // `filter` holds pairs of zero-terminated strings; `filterIndex` (from 1)
  // selects the first entry shown and returns the one chosen.
  // The help topic of the Open (or Save As) dialog's Help button; empty
  // (the default) shows no Help button.
  virtual std::string FileDialogHelpTopic(bool open) const {
    (void)open;
    return std::string();
  }
  virtual bool DoPromptFileName(std::string& path, bool open, const std::string& filter,
                                const char* defaultExt, int* filterIndex = nullptr);

  // Profile: a private profile file (".INI"), the four operations.
  void SetProfileName(const std::string& path) { m_profileName = path; }
  const std::string& ProfileName() const { return m_profileName; }
  UINT GetProfileInt(const char* section, const char* key, int defaultValue) const;
  std::string GetProfileString(const char* section, const char* key,
                               const char* defaultValue = "") const;
  bool WriteProfileInt(const char* section, const char* key, int value) const;
  bool WriteProfileString(const char* section, const char* key, const char* value) const;

  // Recent-file list ("Recent File List", "File1".."FileN").
  void LoadStdProfileSettings(int maxRecent = 4);
  void SaveStdProfileSettings() const;
  void AddToRecentFileList(const std::string& path);
  void RemoveFromRecentFileList(const std::string& path);
  const std::vector<std::string>& RecentFiles() const { return m_recent; }
  // Puts the list into a drop-down menu that holds a recent-file entry (ids
  // 57616 to 57619): "&1 path" and so on, or a greyed "Recent File" while the
  // list is empty. Menus without such an entry are left alone.
  void UpdateRecentFileMenu(HMENU fileMenu) const;

  // Help.
  void SetHelpFilePath(const std::string& path) { m_helpFile = path; }
  const std::string& HelpFilePath() const { return m_helpFile; }
  virtual void WinHelp(ULONG_PTR data, UINT command = HELP_CONTEXT);

 protected:
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_mainWnd = nullptr;
  std::string m_appName;
  std::string m_profileName;
  std::string m_helpFile;
  std::unique_ptr<CSingleDocTemplate> m_template;
  std::vector<std::string> m_recent;
  int m_maxRecent = 0;
  bool m_exited = false;
};

// A file-dialog filter from a resource text such as "Text|*.txt|": the last
// character is the separator and every occurrence becomes a zero.
std::string FilterFromResource(const std::string& text);

// The text of recent-file entry `index` (from 0): "&1 path", ampersands doubled.
std::string RecentFileMenuText(size_t index, const std::string& path);

// The one application object of the running program (or of the loaded library).
CWinApp* AfxGetApp();

}  // namespace fw
