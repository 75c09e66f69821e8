#pragma once
// The drawing board on which the dialog box is designed.
#include "fw/DocView.h"

class CQxDlgView : public fw::CView {
 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
};
