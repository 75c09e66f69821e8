#include "editor/app/QxeditFrame.h"

#include "editor/app/QxeditApp.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"

namespace {
// The toolbar's 24 slots (0 = separator).
const UINT kToolbarSlots[24] = {ID_FILE_NEW,
                                ID_FILE_OPEN,
                                ID_FILE_SAVE,
                                ID_SEPARATOR,
                                ID_FILE_PRINT,
                                ID_SEPARATOR,
                                ID_EDIT_CUT,
                                ID_EDIT_COPY,
                                ID_EDIT_PASTE,
                                ID_SEPARATOR,
                                ID_DEBUG_CHECKSYNTAX,
                                ID_SEPARATOR,
                                ID_DEBUG_START,
                                ID_DEBUG_PAUSE,
                                ID_DEBUG_STOP,
                                ID_SEPARATOR,
                                ID_DEBUG_STEPINTO,
                                ID_DEBUG_STEPOVER,
                                ID_DEBUG_STEPOUT,
                                ID_SEPARATOR,
                                ID_DEBUG_TOGGLEBREAKPOINT,
                                ID_DEBUG_VIEWVARIABLES,
                                ID_SEPARATOR,
                                ID_TOOLS_DIALOG};

const UINT kIndicators[4] = {ID_SEPARATOR, ID_INDICATOR_RUN, ID_INDICATOR_MOD, ID_INDICATOR_LINE};
}  // namespace

CQxeditFrame::CQxeditFrame() {
  m_commands.On(
      ID_VIEW_TOOLBAR, [this] { ShowControlBar(&m_toolBar, !m_toolBar.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_toolBar.IsVisible() ? 1 : 0); });
  m_commands.On(
      ID_VIEW_STATUS_BAR,
      [this] { ShowControlBar(&m_statusBarPanes, !m_statusBarPanes.IsVisible()); },
      [this](fw::CCmdUI& ui) { ui.SetCheck(m_statusBarPanes.IsVisible() ? 1 : 0); });
}

int CQxeditFrame::OnCreate(CREATESTRUCTA* cs) {
  if (fw::CFrameWnd::OnCreate(cs) != 0) return -1;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR) || !m_toolBar.LoadBitmap(IDB_QXEDIT_TOOLBAR) ||
      !m_toolBar.SetButtons(kToolbarSlots, 24))
    return -1;
  SetWindowTextA(m_toolBar.m_hWnd, fw::LoadStr(IDS_TOOLBAR_NAME).c_str());
  if (!m_statusBarPanes.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  if (newShell) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      m_statusFont = CreateFontIndirectA(&metrics.lfStatusFont);
  } else {
    m_statusFont = CreateFontA(8, 0, 0, 0, 300, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                               VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  }
  if (m_statusFont) m_statusBarPanes.SetFont(m_statusFont);
  if (!m_statusBarPanes.SetIndicators(kIndicators, 4)) return -1;
  m_statusBarPanes.SetPaneStretch(0, 100);
  AddBar(&m_toolBar);
  AddBar(&m_statusBarPanes);
  SetStatusBar(&m_statusBarPanes);
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  return 0;
}

void CQxeditFrame::OnDestroy() {
  fw::CFrameWnd::OnDestroy();
  if (m_statusFont) {
    DeleteObject(m_statusFont);
    m_statusFont = nullptr;
  }
}

LRESULT CQxeditFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QX2 && msg != 0) {
    QxeditApp().watchEnabled = 0;
    return 0;
  }
  return fw::CFrameWnd::WindowProc(msg, wp, lp);
}
