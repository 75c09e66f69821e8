#include "editor/app/QxeditToolBar.h"

void CQxeditToolBar::SetTips(CToolTipWindow* tips, const UINT* stringIds, int count) {
  m_tips = tips;
  m_tipStrings.assign(stringIds, stringIds + count);
}

UINT CQxeditToolBar::TipUnderMouse() const {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(m_hWnd, &at);
  int index = HitTest(at);
  return index >= 0 && index < static_cast<int>(m_tipStrings.size()) ? m_tipStrings[index] : 0;
}

LRESULT CQxeditToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_tips) {
    if (msg == WM_SETCURSOR) m_tips->UpdateTip(m_hWnd, TipUnderMouse());
    if (msg == WM_LBUTTONDOWN) m_tips->UpdateTip(m_hWnd, 0);
  }
  return fw::CToolBar::WindowProc(msg, wp, lp);
}
