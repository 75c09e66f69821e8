// The design surface's input: mouse presses, drags, double-clicks, keys and Set Tab Order.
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

// ---- mouse ----

void CQxDlgView::OnLButtonDown(UINT flags, Point p) {
  // The view takes focus first so that later key presses reach OnKeyDown.
  SetFocus(m_hWnd);
  const bool shift = (flags & MK_SHIFT) != 0;
  if (m_tabOrderMode) {
    TabOrderClick(p, shift, false);
    return;
  }
  // A press is ignored while any window holds capture or when no dialog box exists.
  if (GetCapture() || !DesignBox()) return;
  int code = HitCodeAt(p);
  SetCursor(LoadCursorA(nullptr, CursorOf(code)));
  if (code == qx::dlg::kHitDialogBox || code == qx::dlg::kHitMove) {
    DlgControlData* c = ControlUnder(p);
    if (!c) {
      SetSelection({m_model.dialogBox()});
      return;
    }
    // Shift+click on an unselected control inserts it at the front, making it the reference for
    // Align and Size, but only when both it and the current front are group-selectable. Otherwise
    // it replaces the selection.
    if (!m_model.IsSelected(c)) {
      const bool canAdd = shift && !m_model.selection.empty() &&
                          m_model.selection.front()->groupSelectable && c->groupSelectable;
      if (canAdd) {
        std::vector<DlgControlData*> s = m_model.selection;
        s.insert(s.begin(), c);
        SetSelection(std::move(s));
      } else {
        SetSelection({c});
      }
      if (!shift) BeginDrag(qx::dlg::kHitMove, p, nullptr);
    } else if (!shift) {
      // Pressing an already selected control starts a move of the whole selection. If the mouse
      // never moves, EndDrag narrows the selection to this control.
      BeginDrag(qx::dlg::kHitMove, p, c);
    } else if (m_model.selection.size() > 1) {
      std::vector<DlgControlData*> s = m_model.selection;
      s.erase(std::remove(s.begin(), s.end(), c), s.end());
      SetSelection(std::move(s));
    }
  } else if (code == qx::dlg::kHitOutside) {
    SetSelection({m_model.dialogBox()});
  } else {
    // Any other hit code is a frame handle and starts a resize of the front element.
    BeginDrag(code, p, nullptr);
  }
}

// Marks the definition changed even when nothing is configured.
void CQxDlgView::OnLButtonDblClk(UINT flags, Point p) {
  if (m_tabOrderMode) {
    TabOrderClick(p, (flags & MK_SHIFT) != 0, true);
    return;
  }
  if (m_model.selection.size() == 1) Configure(m_model.selection.front());
  m_model.changed = true;
}

// Returns false when capture is already held, when the selection is empty, or when a lone element
// that is not group-selectable would be moved. A move carries every selected element, while a
// resize carries only the front one. Each item records its box and minimum size, and movement is
// bounded by the dialog box's client area.
bool CQxDlgView::BeginDrag(int hitCode, Point p, DlgControlData* clickedSelected) {
  if (GetCapture() || m_model.selection.empty()) return false;
  if (hitCode == qx::dlg::kHitMove && m_model.selection.size() == 1 &&
      !m_model.selection.front()->groupSelectable)
    return false;
  Drag d;
  d.plan.hitCode = hitCode;
  d.elements = hitCode == qx::dlg::kHitMove
                   ? m_model.selection
                   : std::vector<DlgControlData*>{m_model.selection.front()};
  for (DlgControlData* c : d.elements)
    d.plan.items.push_back({ElementBox(c), c->minWidth, c->minHeight});
  d.plan.bounds = DialogClientBox();
  const DlgControlData* only = d.elements.size() == 1 ? d.elements.front() : nullptr;
  if (only && only->kind == qx::dlg::kDialogBox) {
    // The dialog box grows into the view, not into itself.
    d.plan.bounds = ViewClientBox();
  } else if (only && IsDropDown(only) &&
             (hitCode == qx::dlg::kHitBottom || hitCode == qx::dlg::kHitBottomLeft ||
              hitCode == qx::dlg::kHitBottomRight)) {
    d.plan.bounds.bottom = ViewClientBox().bottom;  // its list hangs below it
  }
  d.plan.snapOrigin = SnapOrigin();
  d.plan.snapStep = SnapStepPixels();
  // The press is clamped into the bounds so that the slop test in OnMouseMove compares two points
  // from the same area.
  d.plan.press = qx::dlg::ClampInto(p, d.plan.bounds);
  for (const auto& item : d.plan.items) d.rects.push_back(item.rect);
  d.clickedSelected = clickedSelected;
  d.active = true;
  m_drag = std::move(d);
  // Capture keeps moves and the release arriving outside the view; losing it cancels the drag.
  SetCapture(m_hWnd);
  return true;
}

// DrawFocusRect draws with XOR, so drawing the same rectangles a second time erases them.
void CQxDlgView::DrawDragRects(HDC dc) {
  for (const Box& b : m_drag.rects) {
    RECT r = ToRect(b);
    DrawFocusRect(dc, &r);
  }
}

void CQxDlgView::OnMouseMove(Point p) {
  if (!m_drag.active) return;
  // Until the pointer leaves the slop, started stays false and EndDrag applies nothing. The tests
  // show moves of 3 pixels or less changing nothing.
  if (!m_drag.started &&
      !qx::dlg::LeftDragSlop(m_drag.plan.press, qx::dlg::ClampInto(p, m_drag.plan.bounds)))
    return;
  m_drag.started = true;
  HDC dc = GetDC(m_hWnd);
  if (m_drag.shown) DrawDragRects(dc);  // erases the previous ones
  m_drag.rects = qx::dlg::DragRects(m_drag.plan, p);
  DrawDragRects(dc);
  m_drag.shown = true;
  ReleaseDC(m_hWnd, dc);
  // During a drag the position and size panes are written directly, with the same formats as the
  // update handlers.
  if (fw::CFrameWnd* frame = GetParentFrame(); frame && frame->StatusBar()) {
    int x, y, w, h;
    if (StatusValues(x, y, w, h)) {
      char text[64];
      std::snprintf(text, sizeof text, fw::LoadStr(59145).c_str(), x, y);
      frame->StatusBar()->SetPaneText(1, text);
      std::snprintf(text, sizeof text, fw::LoadStr(59144).c_str(), w, h);
      frame->StatusBar()->SetPaneText(2, text);
    }
  }
}

void CQxDlgView::EndDrag(bool apply) {
  if (!m_drag.active) return;
  // m_drag is reset before ReleaseCapture. If OnCaptureChanged runs during the release, it finds
  // no active drag and does not call EndDrag again.
  Drag d = std::move(m_drag);
  m_drag = Drag();
  if (d.shown) {
    HDC dc = GetDC(m_hWnd);
    for (const Box& b : d.rects) {
      RECT r = ToRect(b);
      DrawFocusRect(dc, &r);
    }
    ReleaseDC(m_hWnd, dc);
  }
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (!apply) return;
  bool changed = false;
  if (d.started) {
    // Only elements whose rectangle differs from the start are placed, and the frames are
    // invalidated once, before the first.
    for (size_t i = 0; i < d.elements.size() && i < d.rects.size(); ++i) {
      if (d.rects[i] == d.plan.items[i].rect) continue;
      if (!changed) InvalidateFrames();
      changed = true;
      PlaceElement(d.elements[i], d.rects[i], d.plan.hitCode != qx::dlg::kHitMove);
    }
  }
  // A press on a selected element with no change narrows the selection to it.
  if (!changed && d.clickedSelected && m_model.IsSelected(d.clickedSelected))
    SetSelection({d.clickedSelected});
  if (changed) {
    // A moved or resized control changes the definition: closing asks to copy it.
    m_model.changed = true;
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

void CQxDlgView::OnLButtonUp(Point p) {
  if (!m_drag.active) return;
  // The release point is processed as a last move so the final rectangles match it.
  OnMouseMove(p);
  EndDrag(true);
}

void CQxDlgView::OnCaptureChanged() {
  // Capture taken away by someone else: the drag is cancelled.
  if (m_drag.active) EndDrag(false);
}

// ---- keyboard ----

void CQxDlgView::MoveSelectionBy(int dx, int dy) {
  // One offset from KeyMoveOffset is applied to all selected elements, keeping their layout, and
  // it stops at the dialog's client edges. A lone element that is not group-selectable stays put.
  if (m_model.selection.empty()) return;
  if (m_model.selection.size() == 1 && !m_model.selection.front()->groupSelectable) return;
  std::vector<Box> rects;
  for (const DlgControlData* c : m_model.selection) rects.push_back(ElementBox(c));
  Point off =
      qx::dlg::KeyMoveOffset(rects, dx, dy, DialogClientBox(), SnapOrigin(), SnapStepPixels());
  if (off.x == 0 && off.y == 0) return;
  InvalidateFrames();
  for (size_t i = 0; i < rects.size(); ++i)
    PlaceElement(m_model.selection[i], rects[i].Offset(off.x, off.y), false);
}

// Works only on a single selection. Its bounds follow BeginDrag: the view for the dialog box, the
// dialog client area otherwise, and the view's bottom for drop-downs.
void CQxDlgView::ResizeSelectionBy(int dx, int dy) {
  if (m_model.selection.size() != 1) return;
  DlgControlData* c = m_model.selection.front();
  Box bounds = c->kind == qx::dlg::kDialogBox ? ViewClientBox() : DialogClientBox();
  if (IsDropDown(c)) bounds.bottom = ViewClientBox().bottom;
  Box old = ElementBox(c);
  Box r = qx::dlg::KeyResize(old, dx, dy, bounds, SnapOrigin(), SnapStepPixels(), c->minWidth,
                             c->minHeight);
  if (r == old) return;
  InvalidateFrames();
  PlaceElement(c, r, true);
}

void CQxDlgView::OnKeyDown(UINT vk) {
  // Bare modifier keys are ignored, so pressing Shift neither cancels a drag nor leaves Set Tab
  // Order.
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return;
  if (m_drag.active) {
    if (vk == VK_ESCAPE) EndDrag(false);
    return;
  }
  // Any other key leaves Set Tab Order and is then handled as usual.
  if (m_tabOrderMode) LeaveTabOrder();
  if (!DesignBox()) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // When the grid is off, the tests expect a step of (baseX + 2) / 4 pixels, e.g. 2 for baseX 8.
  Point step = qx::dlg::KeyStep(m_gridOn, m_gridPx, m_units.baseX, m_units.baseY);
  switch (vk) {
    case VK_TAB: {
      int count = static_cast<int>(m_model.controls.size());
      // Tab walks the entries from the front element's index, backwards with Shift; a negative
      // result selects nothing.
      int from = m_model.selection.empty() ? 0 : IndexOf(m_model.selection.front());
      int to = qx::dlg::NextListIndex(from, count, !shift);
      if (to >= 0) SetSelection({m_model.controls[static_cast<size_t>(to)].get()});
      break;
    }
    case VK_RETURN:
      if (m_model.selection.size() == 1) Configure(m_model.selection.front());
      break;
    case VK_LEFT:
      shift ? ResizeSelectionBy(-step.x, 0) : MoveSelectionBy(-step.x, 0);
      break;
    case VK_RIGHT:
      shift ? ResizeSelectionBy(step.x, 0) : MoveSelectionBy(step.x, 0);
      break;
    case VK_UP:
      shift ? ResizeSelectionBy(0, -step.y) : MoveSelectionBy(0, -step.y);
      break;
    case VK_DOWN:
      shift ? ResizeSelectionBy(0, step.y) : MoveSelectionBy(0, step.y);
      break;
    case VK_DELETE:
      DeleteSelection();
      break;
    default:
      return;
  }
  // Every handled key, Tab and Return included, marks the definition changed.
  m_model.changed = true;
}

// ---- Set Tab Order ----

void CQxDlgView::EnterTabOrder() {
  // Needs at least two entries; entry 0 is the dialog box. The width and height of "00" size the
  // box that each tab number is drawn in.
  if (m_model.controls.size() < 2) return;
  InvalidateFrames();
  HDC dc = GetDC(m_hWnd);
  GetTextExtentPoint32A(dc, "00", 2, &m_tabNumberSize);
  ReleaseDC(m_hWnd, dc);
  m_tabOrderMode = true;
  m_nextTab = -1;
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQxDlgView::LeaveTabOrder() {
  m_tabOrderMode = false;
  m_nextTab = -1;
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CQxDlgView::TabOrderClick(Point p, bool shift, bool doubleClick) {
  int b = -1;
  // A click on nothing, or on entry 0, leaves the mode.
  if (!ControlUnder(p, &b) || b < 1) {
    LeaveTabOrder();
    return;
  }
  int to;
  // A double-click moves the clicked control to position 1 and restarts the numbering there.
  if (doubleClick) {
    m_nextTab = 1;
    to = 1;
  } else {
    to = qx::dlg::TabOrderClick(m_nextTab, b, shift);
  }
  if (to >= 1 && to != b) {
    // MoveEntry reorders the entry list itself, so clicks on C, A, then B give the order C, A, B.
    qx::dlg::MoveEntry(m_model.controls, b, to);
    m_model.changed = true;  // the written order is the tab order
  }
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CQxDlgView::DrawTabNumbers(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
  SetBkMode(dc, OPAQUE);
  // Starts at 1 to skip the dialog box entry. Each control's number is drawn at its top-left
  // corner in the caption colours.
  for (size_t i = 1; i < m_model.controls.size(); ++i) {
    Box w = WindowBox(m_model.controls[i].get());
    RECT r{w.left, w.top, w.left + m_tabNumberSize.cx, w.top + m_tabNumberSize.cy};
    std::string text = std::to_string(i);
    ExtTextOutA(dc, r.left, r.top, ETO_OPAQUE, &r, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
  }
}
