#pragma once
// The editor's toolbar: reports the tip of the button under the mouse to the
// editor's tool-tip window (and that no tip is wanted once a button is pressed).
#include <vector>

#include "editor/app/ToolTipWindow.h"
#include "fw/Bars.h"

class CQxeditToolBar : public fw::CToolBar {
 public:
  // One tip string id per button slot, 0 for separators.
  void SetTips(CToolTipWindow* tips, const UINT* stringIds, int count);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  UINT TipUnderMouse() const;
  CToolTipWindow* m_tips = nullptr;
  std::vector<UINT> m_tipStrings;
};
