/*
 * A tip pop-up driven by one timer. A toolbar's UpdateTip loads the text and either starts the
 * first delay or, once tips show, moves the tip at once. The timer then polls, keeping the tip
 * while the program is active and the mouse stays inside hotRect, and hiding it otherwise. ShowTip
 * measures and places the window, and OnPaint draws the text with the same font and margins.
 */
#include "fw/ToolTipWindow.h"

#include <string>

#include "fw/Strings.h"

namespace fw {

bool CToolTipWindow::Create(HWND frame, bool newShell, const char* className) {
  m_frame = frame;
  // The brush for the old shell is made once and shared by every tip window. The new shell uses
  // the system colour brush convention, COLOR_INFOBK + 1.
  static HBRUSH oldShellBrush = CreateSolidBrush(RGB(255, 255, 128));
  HBRUSH background =
      newShell ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1)) : oldShellBrush;
  textColour = newShell ? GetSysColor(COLOR_INFOTEXT) : RGB(0, 0, 0);
  // A window class has one background brush, so each shell gets its own class name, such as
  // "QxeditTip" and "QxeditTipOld".
  const std::string name = std::string(className) + (newShell ? "" : "Old");
  const char* cls =
      RegisterFrameworkClass(0, LoadCursorA(nullptr, IDC_ARROW), background, nullptr, name.c_str());
  if (newShell) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font = CreateFontIndirectA(&metrics.lfStatusFont);
      // fontOwned lets WM_DESTROY delete only a font that was created here. The stock fallback
      // font is not deleted.
      fontOwned = font != nullptr;
    }
  }
  if (!font) font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // With an average character width of 7, marginX is 3 and the text wraps at 210 pixels.
  marginX = tm.tmAveCharWidth / 2;
  marginY = tm.tmExternalLeading != 0 ? tm.tmExternalLeading : 1;
  borderX = GetSystemMetrics(SM_CXBORDER);
  borderY = GetSystemMetrics(SM_CYBORDER);
  cursorDrop = GetSystemMetrics(SM_CYCURSOR) / 2;
  maxWidth = 30 * tm.tmAveCharWidth;
  return CreateEx(0, cls, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, frame, nullptr);
}

void CToolTipWindow::UpdateTip(HWND owner, UINT stringId) {
  // A repeat of the current tip from the same owner changes nothing, so a stream of WM_SETCURSOR
  // messages over one button does not keep restarting the delay.
  if (!m_hWnd || !IsWindowEnabled(m_hWnd) || !active) return;
  if (stringId == tipString && owner == tipOwner) return;
  tipOwner = owner;
  GetCursorPos(&cursorAt);
  tipString = stringId;
  tipText = stringId ? fw::LoadStr(stringId) : std::string();
  if (tipText.empty()) tipString = 0;
  // Before the first tip, a real tip (re)starts the first delay. Once tips show, the new tip
  // appears at once, or the window hides while showing stays true until the next poll, so a tip
  // for another button within 250 ms needs no delay.
  if (!showing) {
    if (tipString != 0) SetTimer(m_hWnd, kTimerId, kFirstDelay, nullptr);
  } else if (tipString != 0) {
    ShowTip();
    SetTimer(m_hWnd, kTimerId, kPollDelay, nullptr);
  } else {
    ShowWindow(m_hWnd, SW_HIDE);
    SetTimer(m_hWnd, kTimerId, kPollDelay, nullptr);
  }
}

void CToolTipWindow::OnActivateApp(bool isActive) {
  if (!m_hWnd || !IsWindowEnabled(m_hWnd)) return;
  active = isActive;
  if (!isActive) HideTip();
}

void CToolTipWindow::HideTip() {
  KillTimer(m_hWnd, kTimerId);
  ShowWindow(m_hWnd, SW_HIDE);
  showing = false;
}

void CToolTipWindow::OnEnable(bool enable) {
  enabled = enable;
  // Either way no tip stays: switched off, a tip on screen would never be
  // taken away (the timer stops once the window is disabled).
  HideTip();
}

// Each tick either shows the pending tip and switches to polling, keeps a shown tip, or hides the
// tip and stops the timer. The mouse is compared in frame client coordinates, and an empty hotRect
// never contains it.
void CToolTipWindow::OnTimer() {
  if (!IsWindowEnabled(m_hWnd)) {
    KillTimer(m_hWnd, kTimerId);
    return;
  }
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(m_frame, &at);
  if (active && PtInRect(&hotRect, at) && tipString != 0) {
    if (!showing) {
      showing = true;
      ShowTip();
      SetTimer(m_hWnd, kTimerId, kPollDelay, nullptr);
    }
    return;
  }
  HideTip();
}

void CToolTipWindow::ShowTip() {
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, font);
  // The text is measured with OnPaint's flags plus DT_CALCRECT: it wraps within maxWidth, and the
  // rect returns the height.
  RECT text{0, 0, maxWidth, 0};
  DrawTextA(dc, tipText.c_str(), -1, &text,
            DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_EXTERNALLEADING | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  // A 120×26 text block with marginX 3, marginY 1 and borderY 1 gives a 126×30 window.
  const int width = (text.right - text.left) + 2 * marginX;
  const int height = (text.bottom - text.top) + 2 * (marginY + borderY);

  GetCursorPos(&cursorAt);
  RECT bar{};
  GetWindowRect(tipOwner, &bar);
  RECT frameClient{};
  GetClientRect(m_frame, &frameClient);
  MapWindowPoints(m_frame, nullptr, reinterpret_cast<POINT*>(&frameClient), 2);
  int x, y;
  // On a horizontal bar the tip sits half a cursor height below the pointer, or is pulled left to
  // end inside the frame: with frame right 800, width 126 and cursor x 700, 826 > 800, so x = 673.
  if (bar.right - bar.left > bar.bottom - bar.top) {  // a horizontal toolbar
    x = cursorAt.x + width > frameClient.right ? frameClient.right - width - 1 : cursorAt.x - 2;
    y = cursorAt.y + cursorDrop;
  } else {  // a vertical one: beside it, centred on the mouse
    y = cursorAt.y - height / 2;
    const int right = bar.right + borderX;
    const int left = bar.left - width - borderX;
    const bool rightHalf = cursorAt.x > (bar.left + bar.right) / 2;
    const bool fitsLeft = left >= frameClient.left;
    const bool fitsRight = right + width <= frameClient.right;
    x = (rightHalf || !fitsLeft) && fitsRight ? right : left;
  }
  SetWindowPos(m_hWnd, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  UpdateWindow(m_hWnd);
}

void CToolTipWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColour);
  // The text block is centred vertically as it was measured.
  client.top += marginY;
  DrawTextA(dc, tipText.c_str(), -1, &client,
            DT_WORDBREAK | DT_CENTER | DT_EXTERNALLEADING | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(m_hWnd, &ps);
}

LRESULT CToolTipWindow::WindowProc(UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kTimerId) OnTimer();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ENABLE:
      OnEnable(wp != 0);
      return 0;
    case WM_SETCURSOR:  // the mouse is on the tip itself
      UpdateTip(tipOwner, 0);
      return Default();
    case WM_MOUSEACTIVATE:
      // Clicking the tip never takes the activation away from the frame.
      return MA_NOACTIVATE;
    case WM_DESTROY:
      KillTimer(m_hWnd, kTimerId);
      if (fontOwned) DeleteObject(font);
      font = nullptr;
      fontOwned = false;
      return Default();
    default:
      return Default();
  }
}

}  // namespace fw
