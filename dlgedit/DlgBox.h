#pragma once
// The dialog box being designed: a disabled captioned child window of the view,
// the parent of every control window. It paints its background and, when the grid
// is on, a dot at every grid point.
#include <windows.h>

#include "core/dialog/ControlData.h"
#include "fw/Wnd.h"

class CDlgBox : public fw::CWnd, public qx::dlg::DlgBoxData {
 public:
  // Creates the window in the view at (x, y) with the outer size given.
  bool CreateBox(HWND view, int x, int y, int outerWidth, int outerHeight, HFONT font);
  // Grid step in pixels for the dots; (0, 0) paints none.
  void SetGrid(int stepX, int stepY);
  void UpdateWindowText();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnPaint();
  int m_gridX = 0;  // both > 0 while the grid is shown
  int m_gridY = 0;
};
