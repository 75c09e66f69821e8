#include "dlgedit/MainFrame.h"

#include <cstdio>

#include "dlgedit/DlgEditorApp.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"

namespace {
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
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_POS, ID_INDICATOR_SIZE};
const char kSection[] = "Misc Options";
}  // namespace

CMainFrame::CMainFrame() {
  SetAddDocumentToTitle(false);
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
}

bool CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  // "SizePos": show command, left, top, width, height of the normal rectangle.
  std::string stored = DlgEditorApp().GetProfileString(kSection, "SizePos", "");
  int show = 0, left = 0, top = 0, width = 0, height = 0;
  if (std::sscanf(stored.c_str(), "%d,%d,%d,%d,%d", &show, &left, &top, &width, &height) == 5) {
    cs.x = left;
    cs.y = top;
    cs.cx = width;
    cs.cy = height;
    if (DlgEditorApp().m_nCmdShow != SW_SHOWMINIMIZED) DlgEditorApp().m_nCmdShow = show;
  }
  return true;
}

int CMainFrame::OnCreate(CREATESTRUCTA* cs) {
  if (fw::CFrameWnd::OnCreate(cs) != 0) return -1;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR) || !m_toolBar.LoadBitmap(IDR_MAINFRAME) ||
      !m_toolBar.SetButtons(kStandardButtons, sizeof kStandardButtons / sizeof kStandardButtons[0]))
    return -1;
  SetWindowTextA(m_toolBar.m_hWnd, fw::LoadStr(IDS_TOOLBAR_NAME).c_str());
  if (!m_layoutBar.Create(this, IDW_LAYOUT_BAR) || !m_layoutBar.LoadBitmap(IDB_LAYOUT) ||
      !m_layoutBar.SetButtons(kLayoutButtons, sizeof kLayoutButtons / sizeof kLayoutButtons[0]))
    return -1;
  SetWindowTextA(m_layoutBar.m_hWnd, fw::LoadStr(IDS_LAYOUT_NAME).c_str());
  if (!m_statusBarPanes.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  m_statusFont = fw::CreateStatusBarFont(DlgEditorApp().NewShell());
  if (m_statusFont) m_statusBarPanes.SetFont(m_statusFont);
  if (!m_statusBarPanes.SetIndicators(kIndicators, 3)) return -1;
  m_statusBarPanes.SetPaneStretch(0, 100);
  AddBar(&m_toolBar);
  AddBar(&m_layoutBar);
  AddBar(&m_statusBarPanes);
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
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", placement.showCmd, static_cast<int>(r.left),
                  static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top));
    DlgEditorApp().WriteProfileString(kSection, "SizePos", text);
  }
  fw::CFrameWnd::OnDestroy();
  if (m_statusFont) {
    DeleteObject(m_statusFont);
    m_statusFont = nullptr;
  }
}
