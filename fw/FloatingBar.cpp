/*
 * Manages the popup tool window that holds a floating toolbar. It passes the bar's commands on to
 * the frame, docks the bar again on a caption double-click, and asks the frame for a new layout
 * when it moves.
 */
#include "fw/FloatingBar.h"

#include "fw/Bars.h"
#include "fw/Frame.h"

namespace fw {

namespace {
// Create and ShowAt share these styles, so the frame size computed from a client size matches the
// window that was made.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
}  // namespace

bool CFloatingBarWnd::Create(CFrameWnd* frame, CToolBar* bar) {
  m_frame = frame;
  m_bar = bar;
  const char* cls = RegisterFrameworkClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
  if (!cls) return false;
  return CreateEx(kExStyle, cls, bar->GetWindowText().c_str(), kStyle, 0, 0, 0, 0, frame->m_hWnd,
                  nullptr);
}

void CFloatingBarWnd::ShowAt(POINT screen, SIZE clientSize) {
  RECT r{0, 0, clientSize.cx, clientSize.cy};
  // The rectangle is enlarged by the caption and borders, so the requested client area exactly
  // fits the bar.
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  SetWindowPos(m_hWnd, nullptr, screen.x, screen.y, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CFloatingBarWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTCAPTION && m_bar) {
        // The bar docks again on the side it last left.
        m_bar->Dock(m_bar->LastDockedSide());
        return 0;
      }
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      // The bar's buttons act for the frame wherever the bar stands.
      if (m_frame && m_frame->m_hWnd) return ::SendMessageA(m_frame->m_hWnd, msg, wp, lp);
      return 0;
    case WM_MOVE:
      // A hidden window's moves are ignored, so positioning it before it is shown causes no
      // relayout.
      if (m_frame && m_frame->m_hWnd && IsWindowVisible(m_hWnd)) m_frame->RecalcLayout();
      break;
    case WM_CLOSE:
      return 0;  // the bar is hidden or docked through the frame, not closed here
    default:
      break;
  }
  return Default();
}

}  // namespace fw
