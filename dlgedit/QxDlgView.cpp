#include "dlgedit/QxDlgView.h"

bool CQxDlgView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = RegisterFrameworkClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr);
  return cs.lpszClass != nullptr;
}
