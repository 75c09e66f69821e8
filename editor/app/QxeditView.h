#pragma once
// The script view: its window is the source editor control itself.
#include "fw/DocView.h"

class CQxeditView : public fw::CView {
 public:
  // Window style of the view: child, visible, clip siblings, border, both
  // scroll bars, multi-line, auto scrolling, no hiding of the selection.
  static constexpr DWORD kStyle = 0x54B001C4;
  static constexpr const char* kClassName = "LEDIT";

  bool Create(fw::CFrameWnd* frame) override;
  bool OnReflectedCommand(UINT code) override;

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
};
