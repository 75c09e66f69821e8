#pragma once
// The dialog editor's main window with its two button bars, status bar and the
// program's own tool tips for the buttons.
#include "fw/Bars.h"
#include "fw/Frame.h"
#include "fw/TipToolBar.h"
#include "fw/ToolTipWindow.h"

class CMainFrame : public fw::CFrameWnd {
 public:
  CMainFrame();

  // Tool tips on or off (Window > Show ToolTips; "ToolTipsEnabled").
  bool ToolTipsEnabled() const { return m_toolTips.enabled; }
  void EnableToolTips(bool enabled);
  fw::CToolTipWindow& ToolTips() { return m_toolTips; }
  fw::CTipToolBar& ToolBar() { return m_toolBar; }
  fw::CTipToolBar& LayoutBar() { return m_layoutBar; }

  // The frame's first placement from a stored "SizePos" value: false when the
  // value is missing or malformed, or would give a window the user cannot see (a
  // hiding or unknown show command, an empty rectangle, or one on no monitor);
  // the frame then takes the system's default placement.
  static bool StoredPlacement(const std::string& value, int& show, RECT& rect);

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(CREATESTRUCTA* cs) override;
  void OnDestroy() override;
  void RecalcLayout() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnActivateApp(bool active);
  void OnSetCursor(HWND under);

  fw::CToolTipWindow m_toolTips;
  fw::CTipToolBar m_toolBar;
  fw::CTipToolBar m_layoutBar;
  fw::CStatusBar m_statusBarPanes;
  HFONT m_statusFont = nullptr;
};
