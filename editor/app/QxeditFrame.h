#pragma once
// The editor's main window: toolbar, status bar, and the engine's notifications.
#include <set>
#include <string>

#include "fw/TipToolBar.h"
#include "fw/ToolTipWindow.h"
#include "editor/debug/EngineNotify.h"
#include "fw/Bars.h"
#include "fw/Frame.h"

class CQxeditFrame : public fw::CFrameWnd, private qx::EngineNotificationHandler {
 public:
  CQxeditFrame();
  fw::CTipToolBar& ToolBar() { return m_toolBar; }
  fw::CStatusBar& StatusBarPanes() { return m_statusBarPanes; }

  // Tool tips on or off ("ToolTipsEnabled", stored when the frame goes).
  bool ToolTipsEnabled() const { return m_toolTips.enabled; }
  void EnableToolTips(bool enabled) {
    if (m_toolTips.m_hWnd) EnableWindow(m_toolTips.m_hWnd, enabled ? TRUE : FALSE);
  }
  fw::CToolTipWindow& ToolTips() { return m_toolTips; }

  // 0 normally; 2 while the frame waits for a stopped script to end before closing.
  int pendingClose = 0;

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(CREATESTRUCTA* cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroy() override;
  void RecalcLayout() override;
  // Closing while a script runs or is paused asks first (stop, let it go on, or stay).
  void OnClose() override;
  // The end of the session or the host's close request: the running script
  // and then the document are asked about; true when the editor may go.
  BOOL OnQueryEndSession() override;

 private:
  // The engine's notifications ("WM_QXEDIT").
  void OnRunStarting(qx::EngineNotification& n, const char* fileName) override;
  void OnRunEnded(qx::EngineNotification& n, bool withError) override;
  void OnStateChanged(qx::EngineNotification& n, int16_t reason, int32_t newState,
                      qx::EngContext pausedContext) override;
  void OnMayClose(qx::EngineNotification& n) override;
  void OnCloseWithoutSaving(qx::EngineNotification& n) override;
  void OnOpenScript(qx::EngineNotification& n, const char* fileName) override;
  void OnDescribeScript(std::string* path, bool* modified) override;
  void OnFileChangedOutside() override;
  // The editor became active or inactive: keeps the host behind it, offers to
  // reload a script another program changed, and tells the tips.
  void OnActivateApp(bool active);

  fw::CToolTipWindow m_toolTips;
  fw::CTipToolBar m_toolBar;
  fw::CStatusBar m_statusBarPanes;
  HFONT m_statusFont = nullptr;
  bool m_reloadQuestionShown = false;     // the reload question is on screen
  uint32_t m_shownRunState = 0;           // the run state the status pane shows
  bool m_shownRunStateValid = false;      // ... once it has been written
  std::set<std::string> m_failedSources;  // module sources that could not be opened this run
};
