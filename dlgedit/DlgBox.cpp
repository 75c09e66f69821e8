/*
 * Creates and paints the dialog box window that the view shows as the design surface. SetGrid
 * stores the dot spacing, and OnPaint reads it. Hit tests are made transparent so that mouse input
 * reaches the view.
 */
#include "dlgedit/DlgBox.h"

#include "dlgedit/DlgControl.h"
#include "dlgedit/DlgEditorApp.h"

bool CDlgBox::CreateBox(HWND view, int x, int y, int outerWidth, int outerHeight, HFONT font) {
  const std::string& cls = DlgEditorApp().DialogBoxClass();
  // When the application registered no class name, nullptr is passed instead of an empty string.
  if (!CreateEx(0, cls.empty() ? nullptr : cls.c_str(), DisplayText().c_str(),
                WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CAPTION | WS_SYSMENU, x, y, outerWidth,
                outerHeight, view,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDialogBoxWindowId))))
    return false;
  if (font) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return true;
}

void CDlgBox::SetGrid(int stepX, int stepY) {
  // Both steps are zeroed unless both are positive, so SetGrid(5, 0) turns the grid off entirely
  // rather than leaving a half-set step.
  m_gridX = stepX > 0 && stepY > 0 ? stepX : 0;
  m_gridY = stepX > 0 && stepY > 0 ? stepY : 0;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDlgBox::UpdateWindowText() {
  if (m_hWnd) SetWindowTextA(m_hWnd, DisplayText().c_str());
}

void CDlgBox::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (m_gridX > 0 && m_gridY > 0) {
    const RECT& r = ps.rcPaint;
    // Rounds the paint rectangle's corner down to a grid multiple so the dots stay aligned to the
    // client origin. For example, left 13 with step 5 starts at 10.
    int x0 = r.left - r.left % m_gridX;
    int y0 = r.top - r.top % m_gridY;
    for (int y = y0; y < r.bottom; y += m_gridY)
      for (int x = x0; x < r.right; x += m_gridX) SetPixel(dc, x, y, RGB(0, 0, 0));
  }
  EndPaint(m_hWnd, &ps);
}

LRESULT CDlgBox::WindowProc(UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_NCHITTEST:
      // HTTRANSPARENT sends the hit test on to the window beneath in the same thread, so the view
      // gets the clicks.
      return HTTRANSPARENT;
    case WM_PAINT:
      OnPaint();
      return 0;
    default:
      return Default();
  }
}
