/*
 * Closing is left to the view's question; with no view, closing proceeds.
 */
#include "dlgedit/QxDlgDoc.h"

#include "dlgedit/QxDlgView.h"

bool CQxDlgDoc::SaveModified() {
  auto* view = dynamic_cast<CQxDlgView*>(GetView());
  return view ? view->AllowClose() : true;
}
