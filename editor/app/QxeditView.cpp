#include "editor/app/QxeditView.h"

#include "editor/app/QxeditDoc.h"
#include "fw/Frame.h"
#include "fw/Ids.h"

bool CQxeditView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.lpszClass = kClassName;
  // The framework's default view style is replaced; other requested bits stay.
  const DWORD frameworkDefault = WS_CHILD | WS_VISIBLE | WS_BORDER;
  cs.style = (cs.style & ~frameworkDefault) | kStyle;
  return true;
}

bool CQxeditView::Create(fw::CFrameWnd* frame) {
  m_frame = frame;
  return CreateEx(0, kClassName, "", kStyle, 0, 0, 0, 0, frame->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)));
}

bool CQxeditView::OnReflectedCommand(UINT code) {
  if (code == EN_CHANGE) {
    if (auto* doc = dynamic_cast<CQxeditDoc*>(GetDocument())) {
      doc->SetModifiedFlag(true);
      doc->untouchedNew = false;
    }
    return true;
  }
  return false;
}
