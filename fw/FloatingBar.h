#pragma once
// The small window a floating toolbar stands in: a tool window owned by the
// frame, with the bar's name as its caption and the bar as its only child.
// A double-click on its caption docks the bar again; moving it tells the
// frame, which keeps track of where its bars are.
#include <windows.h>

#include "fw/Wnd.h"

namespace fw {

class CToolBar;
class CFrameWnd;

class CFloatingBarWnd : public CWnd {
 public:
  // Creates the (hidden) window for `bar`, owned by `frame`.
  bool Create(CFrameWnd* frame, CToolBar* bar);
  // Shows the window with a client area of `clientSize`, its top-left corner at `screen`.
  void ShowAt(POINT screen, SIZE clientSize);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  CFrameWnd* m_frame = nullptr;
  CToolBar* m_bar = nullptr;
};

}  // namespace fw
