// The design surface's exchange with the clipboard: Copy, Cut, Paste, the reader's
// callbacks that put read elements on the surface, File New and the close question.
#include "dlgedit/QxDlgView.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/dialog/Writer.h"
#include "dlgedit/DlgBox.h"
#include "dlgedit/DlgControl.h"
#include "dlgedit/GridSettingsDialog.h"
#include "dlgedit/PropertyDialog.h"
#include "fw/Bars.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "dlgedit/QxDlgViewHelpers.h"
#include "resources/dlgedit_ids.h"

using qx::dlg::Box;
using qx::dlg::DlgControlData;
using qx::dlg::Point;
using namespace dlgview;

// ---- clipboard ----

bool CQxDlgView::CopyToClipboard() {
  // SyncRects runs first so the written text matches the windows. When WriteDialogText yields
  // nothing, the clipboard is never opened.
  SyncRects();
  std::optional<std::string> text = qx::dlg::WriteDialogText(m_model, m_units);
  if (!text) return false;
  WaitCursor wait;
  if (!OpenClipboard(m_hWnd)) return false;
  // EmptyClipboard drops the old contents and makes this window the clipboard owner.
  EmptyClipboard();
  // The block holds the text plus its terminating NUL.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text->size() + 1);
  bool done = false;
  if (block) {
    if (char* p = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(p, text->c_str(), text->size() + 1);
      GlobalUnlock(block);
      done = SetClipboardData(CF_TEXT, block) != nullptr;  // the clipboard owns it now
    }
    // Freed here only when SetClipboardData did not take ownership.
    if (!done) GlobalFree(block);
  }
  CloseClipboard();
  return done;
}

// Nothing is removed unless the copy succeeded. With the dialog box at the front of the selection,
// the whole model is cleared, so the surface ends with no entries at all.
void CQxDlgView::OnEditCut() {
  if (m_model.selection.empty()) return;
  if (!CopyToClipboard()) return;
  if (m_model.selection.front() == m_model.dialogBox()) {
    InvalidateFrames();
    m_model.Clear();  // the dialog box window goes with its controls
    InvalidateRect(m_hWnd, nullptr, TRUE);
  } else {
    DeleteSelection();
  }
}

void CQxDlgView::OnEditPaste() {
  WaitCursor wait;
  std::string text;
  bool have = false;
  // The text is copied while the block is locked, and the clipboard is closed before parsing. This
  // keeps the clipboard from being held while the reader shows questions through AskContinue or
  // ShowError.
  if (IsClipboardFormatAvailable(CF_TEXT) && OpenClipboard(m_hWnd)) {
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        // A copy of the text, never beyond the block even when it lacks its NUL.
        SIZE_T size = GlobalSize(block);
        text.assign(p, strnlen(p, size));
        have = true;
        GlobalUnlock(block);
      }
    }
    CloseClipboard();
  }
  if (have) {
    InvalidateFrames();
    // The view itself is the reader's callback target: NewElement creates elements, and the Placed
    // callbacks make their windows.
    qx::dlg::ReadDialogText(text, m_model, m_units, *this);
  }
  // Both the grid update and the redraw happen even when nothing could be read.
  ApplyGrid();
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- reading ----

std::unique_ptr<DlgControlData> CQxDlgView::NewElement(int kind) {
  // Element factory for the reader: kDialogBox gets a CDlgBox and every other kind gets a
  // CDlgControl.
  if (kind == qx::dlg::kDialogBox) return std::make_unique<CDlgBox>();
  return std::make_unique<CDlgControl>();
}

void CQxDlgView::DialogBoxRemoving(qx::dlg::DlgModel&) {
  InvalidateFrames();
  if (m_tabOrderMode) LeaveTabOrder();
}

// Data that is not a CDlgBox is ignored. The minimum size is two frame thicknesses plus 2 pixels.
// Text gives a client size, so AdjustWindowRectEx grows it by the caption and frame to the outer
// window size; negative sizes count as 0. Otherwise the class default size is used.
void CQxDlgView::DialogBoxPlaced(qx::dlg::DlgBoxData& data, bool fromText) {
  auto* box = dynamic_cast<CDlgBox*>(&data);
  if (!box) return;
  qx::dlg::FrameMetrics m = Metrics();
  box->minWidth = 2 * m.cxFrame + 2;
  box->minHeight = 2 * m.cyFrame + 2;
  int width = qx::dlg::ClassOf(qx::dlg::kDialogBox).defaultWidth;
  int height = qx::dlg::ClassOf(qx::dlg::kDialogBox).defaultHeight;
  if (fromText) {
    // The outer size whose client area is exactly the size read.
    RECT r{0, 0, std::max(0, data.rect.width), std::max(0, data.rect.height)};
    AdjustWindowRectEx(&r, WS_CHILD | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  box->CreateBox(m_hWnd, GetSystemMetrics(SM_CXFRAME) + 2, GetSystemMetrics(SM_CYFRAME) + 2, width,
                 height, m_controlFont);
}

// Nothing is created without a design box. List-family controls get a minimum that leaves room for
// both scroll bars and borders, e.g. cxBorder 1 and cxVScroll 17 give minWidth 2 * 18 = 36.
void CQxDlgView::ControlPlaced(DlgControlData& data) {
  auto* control = dynamic_cast<CDlgControl*>(&data);
  CDlgBox* box = DesignBox();
  if (!control || !box) return;
  qx::dlg::FrameMetrics m = Metrics();
  control->minWidth = 2 * m.cxFrame + 2;
  control->minHeight = 2 * m.cyFrame + 2;
  if (control->IsListFamily()) {
    control->minWidth = 2 * (m.cxBorder + m.cxVScroll);
    control->minHeight = 2 * (m.cyHScroll + m.cyBorder);
  }
  control->CreateControl(box->m_hWnd, control->rect, m_controlFont);
}

void CQxDlgView::DialogBoxCaptionChanged(qx::dlg::DlgBoxData& data) {
  if (auto* box = dynamic_cast<CDlgBox*>(&data)) box->UpdateWindowText();
}

// Only Yes lets the reader go on.
bool CQxDlgView::AskContinue(const qx::dlg::ReaderMessage& message) {
  return fw::MessageBoxText(message.text, MB_YESNO) == IDYES;
}

void CQxDlgView::ShowError(const qx::dlg::ReaderMessage& message) {
  fw::MessageBoxText(message.text, MB_OK);
}

// ---- commands ----

void CQxDlgView::OnFileNew() {
  // The question is asked only when a dialog box exists and has changes. Cancel keeps everything.
  // Yes copies the whole definition first, and No discards it.
  if (DesignBox() && m_model.changed) {
    int answer = fw::MessageBoxId(61232, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      SetSelection({m_model.dialogBox()});
      CopyToClipboard();
    }
  }
  NewDialogBox();
}

bool CQxDlgView::AllowClose() {
  // Closes without asking when there are no changes, no dialog box or an empty selection. Cancel
  // returns false, which keeps the editor open.
  if (!m_model.changed || !DesignBox() || m_model.selection.empty()) return true;
  int answer = fw::MessageBoxId(61233, MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    SetSelection({m_model.dialogBox()});
    CopyToClipboard();
  }
  return true;
}
