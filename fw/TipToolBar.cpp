/*
 * Reports the tip string of the button under the mouse to the tool-tip window on each
 * WM_SETCURSOR, and 0 on a left-button press. Nothing is reported until SetTips has been called.
 */
#include "fw/TipToolBar.h"

namespace fw {

void CTipToolBar::SetTips(CToolTipWindow* tips, const UINT* stringIds, int count) {
  m_tips = tips;
  m_tipStrings.assign(stringIds, stringIds + count);
}

UINT CTipToolBar::TipUnderMouse() const {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(m_hWnd, &at);
  int index = HitTest(at);
  return index >= 0 && index < static_cast<int>(m_tipStrings.size()) ? m_tipStrings[index] : 0;
}

LRESULT CTipToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_tips) {
    if (msg == WM_SETCURSOR) m_tips->UpdateTip(m_hWnd, TipUnderMouse());
    if (msg == WM_LBUTTONDOWN) m_tips->UpdateTip(m_hWnd, 0);
  }
  return CToolBar::WindowProc(msg, wp, lp);
}

}  // namespace fw
