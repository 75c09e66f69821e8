/*
 * Builds the editor's main frame: a standard bar and a layout bar whose buttons share one
 * program-owned tip window, and a three-pane status bar. The constructor registers commands that
 * toggle each bar and the tips, with update handlers that show check marks. PreCreateWindow
 * restores the placement stored in the "Misc Options" profile section, and OnDestroy writes it
 * back with the tips setting. OnCreate creates the tip window before the bars, because each bar's
 * SetTips takes it. RecalcLayout and the activation and cursor messages keep the tip window
 * informed of where tips may appear.
 */
#include "dlgedit/MainFrame.h"

#include <cstdio>

#include "dlgedit/DlgEditorApp.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"

namespace {
// ID_SEPARATOR entries are gaps. Each slot pairs by index with the same slot in kStandardTips.
const UINT kStandardButtons[] = {ID_FILE_NEW,          ID_SEPARATOR,         ID_EDIT_CUT,
                                 ID_EDIT_COPY,         ID_EDIT_PASTE,        ID_SEPARATOR,
                                 ID_CTRL_PUSHBUTTON,   ID_CTRL_OPTIONBUTTON, ID_CTRL_CHECKBOX,
                                 ID_CTRL_GROUPBOX,     ID_CTRL_LISTBOX,      ID_CTRL_COMBOBOX,
                                 ID_CTRL_DROPCOMBOBOX, ID_CTRL_DROPLISTBOX,  ID_CTRL_LABEL,
                                 ID_CTRL_TEXTBOX,      ID_CTRL_PICTURE};
const UINT kLayoutButtons[] = {ID_LAYOUT_ALIGNLEFT,   ID_LAYOUT_ALIGNRIGHT, ID_LAYOUT_ALIGNTOP,
                               ID_LAYOUT_ALIGNBOTTOM, ID_SEPARATOR,         ID_LAYOUT_SIZEWIDTH,
                               ID_LAYOUT_SIZEHEIGHT,  ID_LAYOUT_SIZEBOTH,   ID_SEPARATOR,
                               ID_LAYOUT_SNAPTOGRID};
// The tip string of each button slot (0 for the gaps).
const UINT kStandardTips[] = {61245, 0,     61246, 61247, 61248, 0,     61249, 61250, 61251,
                              61252, 61253, 61254, 61255, 61257, 61258, 61259, 61260};
const UINT kLayoutTips[] = {61240, 61241, 61242, 61243, 0, 61261, 61262, 61263, 0, 61244};
// Both arrays hold UINT, so equal byte sizes mean equal slot counts.
static_assert(sizeof kStandardTips == sizeof kStandardButtons, "one tip per button slot");
static_assert(sizeof kLayoutTips == sizeof kLayoutButtons, "one tip per button slot");
// Pane 0 is the message pane, stretched at SetPaneStretch, followed by the position and size
// indicators.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_POS, ID_INDICATOR_SIZE};
const char kSection[] = "Misc Options";
}  // namespace

CMainFrame::CMainFrame() {
  SetAddDocumentToTitle(false);
  // Each registration pairs the toggle action with an update handler that sets the menu check
  // mark.
  m_commands.On(
      ID_VIEW_TOOLBAR, [this] { ShowControlBar(&m_toolBar, !m_toolBar.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_toolBar.IsVisible() ? 1 : 0); });
  m_commands.On(
      IDW_LAYOUT_BAR, [this] { ShowControlBar(&m_layoutBar, !m_layoutBar.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_layoutBar.IsVisible() ? 1 : 0); });
  m_commands.On(
      ID_VIEW_STATUS_BAR,
      [this] { ShowControlBar(&m_statusBarPanes, !m_statusBarPanes.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_statusBarPanes.IsVisible() ? 1 : 0); });
  m_commands.On(
      ID_WINDOW_TOOLTIPS, [this] { EnableToolTips(!ToolTipsEnabled()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(ToolTipsEnabled() ? 1 : 0); });
}

void CMainFrame::EnableToolTips(bool enabled) {
  // Before the tip window exists, this does nothing.
  if (m_toolTips.m_hWnd) EnableWindow(m_toolTips.m_hWnd, enabled ? TRUE : FALSE);
}

bool CMainFrame::StoredPlacement(const std::string& value, int& show, RECT& rect) {
  int left = 0, top = 0, width = 0, height = 0, used = 0;
  // %n records how many characters were read, and the later check rejects anything but blanks
  // after the fifth number. For example, "3,10,10,800,600" passes, while "3,10,10,800,600x" and
  // "1,2,3,4" fail.
  if (std::sscanf(value.c_str(), "%d,%d,%d,%d,%d%n", &show, &left, &top, &width, &height, &used) !=
          5 ||
      value.find_first_not_of(" \t", static_cast<size_t>(used)) != std::string::npos)
    return false;
  // SW_HIDE and values beyond the known show commands would leave no window.
  if (show <= SW_HIDE || show > SW_FORCEMINIMIZE) return false;
  // Sizes are limited to 1..0x7FFF and the origin to ±0x7FFF, so left + width cannot overflow an
  // int.
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;
  if (left < -0x7FFF || left > 0x7FFF || top < -0x7FFF || top > 0x7FFF) return false;
  rect = RECT{left, top, left + width, top + height};
  // MONITOR_DEFAULTTONULL gives null for a rectangle that touches no monitor, so an off-screen
  // placement is rejected.
  return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
}

bool CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  // "SizePos": show command, left, top, width, height of the normal rectangle.
  std::string stored = DlgEditorApp().GetProfileString(kSection, "SizePos", "");
  int show = 0;
  RECT r{};
  if (StoredPlacement(stored, show, r)) {
    cs.x = r.left;
    cs.y = r.top;
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
    // A start that asks for a minimized window keeps that show command over the stored one.
    if (DlgEditorApp().m_nCmdShow != SW_SHOWMINIMIZED) DlgEditorApp().m_nCmdShow = show;
  }
  // An invalid or missing value leaves cs as it was and still lets creation go on.
  return true;
}

int CMainFrame::OnCreate(CREATESTRUCTA* cs) {
  if (fw::CFrameWnd::OnCreate(cs) != 0) return -1;
  // The program's own tip window ("Cue"); the bars show no tips of their own.
  if (!m_toolTips.Create(m_hWnd, DlgEditorApp().NewShell(), "Cue")) return -1;
  // A missing entry defaults to 1, so tips stay on. A stored 0 turns them off once the tip window
  // exists.
  if (DlgEditorApp().GetProfileInt(kSection, "ToolTipsEnabled", 1) == 0) EnableToolTips(false);
  // Any failure here, or in the bars and panes below, returns -1 and ends the frame's creation.
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR, false) || !m_toolBar.LoadBitmap(IDR_MAINFRAME, IDB_TOOLBAR_DISABLED) ||
      !m_toolBar.SetButtons(kStandardButtons, sizeof kStandardButtons / sizeof kStandardButtons[0]))
    return -1;
  m_toolBar.SetTips(&m_toolTips, kStandardTips, sizeof kStandardTips / sizeof kStandardTips[0]);
  SetWindowTextA(m_toolBar.m_hWnd, fw::LoadStr(IDS_TOOLBAR_NAME).c_str());
  if (!m_layoutBar.Create(this, IDW_LAYOUT_BAR, false) ||
      !m_layoutBar.LoadBitmap(IDB_LAYOUT, IDB_LAYOUT_DISABLED) ||
      !m_layoutBar.SetButtons(kLayoutButtons, sizeof kLayoutButtons / sizeof kLayoutButtons[0]))
    return -1;
  m_layoutBar.SetTips(&m_toolTips, kLayoutTips, sizeof kLayoutTips / sizeof kLayoutTips[0]);
  SetWindowTextA(m_layoutBar.m_hWnd, fw::LoadStr(IDS_LAYOUT_NAME).c_str());
  if (!m_statusBarPanes.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  m_statusFont = fw::CreateStatusBarFont(DlgEditorApp().NewShell());
  if (m_statusFont) m_statusBarPanes.SetFont(m_statusFont);
  // The count 3 matches the length of kIndicators.
  if (!m_statusBarPanes.SetIndicators(kIndicators, 3)) return -1;
  m_statusBarPanes.SetPaneStretch(0, 100);
  AddBar(&m_toolBar);
  AddBar(&m_layoutBar);
  AddBar(&m_statusBarPanes);
  // The status bar is registered with the frame before the idle message is shown in it.
  SetStatusBar(&m_statusBarPanes);
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  return 0;
}

void CMainFrame::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(m_hWnd, &placement)) {
    const RECT& r = placement.rcNormalPosition;
    char text[80];
    // Written in the same format StoredPlacement parses. The normal rectangle is saved even when
    // the frame is maximized or minimized.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", placement.showCmd, static_cast<int>(r.left),
                  static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top));
    DlgEditorApp().WriteProfileString(kSection, "SizePos", text);
  }
  // The saved value comes from the tip window's own enabled flag.
  DlgEditorApp().WriteProfileInt(kSection, "ToolTipsEnabled", m_toolTips.enabled ? 1 : 0);
  fw::CFrameWnd::OnDestroy();
  // The status font is deleted only after the base OnDestroy has run, and the handle is cleared so
  // a repeated call deletes nothing.
  if (m_statusFont) {
    DeleteObject(m_statusFont);
    m_statusFont = nullptr;
  }
}

void CMainFrame::RecalcLayout() {
  fw::CFrameWnd::RecalcLayout();
  // Where tips may show: the union of the visible bars, in client coordinates.
  RECT hot{};
  for (fw::CTipToolBar* bar : {&m_toolBar, &m_layoutBar}) {
    if (!bar->m_hWnd || !bar->IsVisible()) continue;
    RECT r{};
    GetWindowRect(bar->m_hWnd, &r);
    // Mapping two points converts both corners of the rectangle from screen to frame client
    // coordinates.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    UnionRect(&hot, &hot, &r);
  }
  m_toolTips.SetHotRect(hot);
}

void CMainFrame::OnActivateApp(bool active) {
  m_toolTips.OnActivateApp(active);
}

void CMainFrame::OnSetCursor(HWND under) {
  // The mouse is on the frame outside the bars: no tip.
  if (under != m_toolBar.m_hWnd && under != m_layoutBar.m_hWnd) m_toolTips.UpdateTip(under, 0);
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // These messages are only observed, and each still goes on to the base window procedure.
  if (msg == WM_ACTIVATEAPP) OnActivateApp(wp != 0);
  if (msg == WM_SETCURSOR) OnSetCursor(reinterpret_cast<HWND>(wp));
  return fw::CFrameWnd::WindowProc(msg, wp, lp);
}
