#pragma once
// CFrameWnd: the main window. Loads its menu, accelerators, icon and title
// from one resource id, lays out its bars and its view, routes commands
// (view → document → frame → application), applies enabling rules to menus
// when they open, and shows command prompts in the status bar.
#include <windows.h>

#include <string>
#include <vector>

#include "fw/Wnd.h"

namespace fw {

class CView;
class CDocument;
class CControlBar;
class CStatusBar;

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  // Creates the window from resource `resourceId`: menu, accelerators, icon,
  // and the title (the string `resourceId` up to its first '\n').
  bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);

  CView* GetActiveView() const { return m_view; }
  void SetActiveView(CView* view) { m_view = view; }
  CDocument* GetActiveDocument() const;
  HACCEL Accelerators() const { return m_accel; }

  // Routing of commands and of enabling rules.
  bool OnCmdMsg(UINT id) override;
  bool RouteUpdate(CCmdUI& ui);

  // Adds a bar and lays the frame out, so the bar has its place (and size) at once.
  void AddBar(CControlBar* bar) {
    m_bars.push_back(bar);
    RecalcLayout();
  }
  void SetStatusBar(CStatusBar* bar) { m_statusBar = bar; }
  CStatusBar* StatusBar() const { return m_statusBar; }
  void SetMessageText(const std::string& text);
  void SetMessageText(UINT id);
  // Shows or hides a bar and lays the frame out again.
  void ShowControlBar(CControlBar* bar, bool show);
  virtual void RecalcLayout();
  // Updates toolbar buttons and status panes from the enabling rules.
  void OnIdleUpdateCmdUI();
  // The frame title: base title and, unless disabled, " - " and the document title.
  void UpdateFrameTitle();
  void SetAddDocumentToTitle(bool add) { m_addToTitle = add; }
  const std::string& BaseTitle() const { return m_title; }
  // Prompts of the drop-down menus: `systemMenu` for the system menu, `first`
  // + position in the menu bar for the others (none while `first` is 0).
  void SetMenuPrompts(UINT systemMenu, UINT first) {
    m_systemMenuPrompt = systemMenu;
    m_menuPromptBase = first;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Creates the view (called during WM_CREATE by the document template).
  virtual bool OnCreateClient();
  virtual int OnCreate(CREATESTRUCTA* cs);
  virtual void OnClose();
  virtual void OnDestroy();
  virtual BOOL OnQueryEndSession();
  // Frames live on the heap and go with their window.
  void PostNcDestroy() override { delete this; }
  void OnInitMenuPopup(HMENU menu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);

  UINT m_resourceId = 0;
  HACCEL m_accel = nullptr;
  HMENU m_menu = nullptr;
  std::string m_title;
  CView* m_view = nullptr;
  std::vector<CControlBar*> m_bars;
  CStatusBar* m_statusBar = nullptr;
  bool m_addToTitle = true;
  UINT m_idleMessageId = 57345;
  UINT m_systemMenuPrompt = 0;
  UINT m_menuPromptBase = 0;
};

}  // namespace fw
