#pragma once
// A toolbar that reports the tip of the button under the mouse to the program's
// tool-tip window (and that no tip is wanted once a button is pressed).
#include <vector>

#include "fw/Bars.h"
#include "fw/ToolTipWindow.h"

namespace fw {

class CTipToolBar : public CToolBar {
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

}  // namespace fw
