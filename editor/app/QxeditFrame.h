#pragma once
// The editor's main window: toolbar, status bar, and the engine's notifications.
#include "fw/Bars.h"
#include "fw/Frame.h"

class CQxeditFrame : public fw::CFrameWnd {
 public:
  CQxeditFrame();
  fw::CToolBar& ToolBar() { return m_toolBar; }
  fw::CStatusBar& StatusBarPanes() { return m_statusBarPanes; }

  // 0 normally; 2 while the frame waits for a stopped script to end before closing.
  int pendingClose = 0;

 protected:
  int OnCreate(CREATESTRUCTA* cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroy() override;

 private:
  fw::CToolBar m_toolBar;
  fw::CStatusBar m_statusBarPanes;
  HFONT m_statusFont = nullptr;
};
