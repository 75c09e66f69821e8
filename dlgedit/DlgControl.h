#pragma once
// A control on the design surface: a real control window inside the dialog box
// window, with the element's data. The window takes no mouse input of its own
// (clicks fall through to the view, which edits the design).
#include <windows.h>

#include "core/dialog/ControlData.h"
#include "fw/Wnd.h"

class CDlgControl : public fw::CWnd, public qx::dlg::DlgControlData {
 public:
  // Creates the window of the element's kind inside `parent` (the dialog box window)
  // at `rect` (pixels, parent client coordinates) and gives it `font`.
  bool CreateControl(HWND parent, const qx::dlg::PixelRect& rect, HFONT font);
  ~CDlgControl() override;
  // Shows the caption or the expression marker.
  void UpdateWindowText();
  // Pictures: frees the picture and loads it again, from the clipboard (with
  // `clipboardOwner` as the clipboard's owner) or from the file name, then repaints.
  void LoadPicture(HWND clipboardOwner);
  bool HasPicture() const { return !m_dib.empty() || m_bitmap != nullptr; }

  // Drop-down classes: the height asked for, list included, in pixels. The window
  // itself keeps only the closed height, and the platform does not always report
  // the dropped-down list's height back (CB_GETDROPPEDCONTROLRECT), so the surface
  // keeps it here and sets it whenever it sizes the control.
  int dropHeight = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnPaintPicture();
  // Draws the picture, or "No Picture!", into `dc` over the client area.
  void DrawPicture(HDC dc);
  // The picture's packed bitmap read from its file; empty = none.
  std::string m_dib;
  HBITMAP m_bitmap = nullptr;  // or a copy of the clipboard's bitmap
  HFONT m_font = nullptr;      // pictures keep the font for their "No Picture!" text
};

// Window id of every control on the surface and of the dialog box.
constexpr int kControlWindowId = 52675;
constexpr int kDialogBoxWindowId = 52673;
