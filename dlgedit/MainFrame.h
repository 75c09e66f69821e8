#pragma once
// The dialog editor's main window with its two button bars and status bar.
#include "fw/Bars.h"
#include "fw/Frame.h"

class CMainFrame : public fw::CFrameWnd {
 public:
  CMainFrame();

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(CREATESTRUCTA* cs) override;
  void OnDestroy() override;

 private:
  fw::CToolBar m_toolBar;
  fw::CToolBar m_layoutBar;
  fw::CStatusBar m_statusBarPanes;
  HFONT m_statusFont = nullptr;
};
