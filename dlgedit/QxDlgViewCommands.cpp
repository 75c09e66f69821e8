// The design surface's menu commands: Controls, Delete, Align, Size, the grid,
// Set Tab Order, the status panes and the enabling rules.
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

// Marks the definition changed even when DeleteSelection removes nothing. The Delete menu item is
// enabled only when the front of the selection is not the dialog box.
void CQxDlgView::OnEditDelete() {
  DeleteSelection();
  m_model.changed = true;
}

void CQxDlgView::OnAddControl(int kind) {
  AddControl(kind);
}

// Needs two or more selected elements and no drag in progress. The selection's front is the
// reference: the loop starts at 1, so AlignBoxes' result for it is never applied. Each frame box
// is shrunk by the frame thickness to give back the element box that PlaceElement takes.
void CQxDlgView::OnAlign(qx::dlg::AlignEdge edge) {
  if (m_model.selection.size() < 2 || m_drag.active) return;
  std::vector<Box> boxes;
  for (const DlgControlData* c : m_model.selection) boxes.push_back(FrameBox(c));
  std::vector<Box> aligned = qx::dlg::AlignBoxes(boxes, edge);
  InvalidateFrames();
  Point t = Thickness();
  for (size_t i = 1; i < boxes.size(); ++i) {
    if (aligned[i] == boxes[i]) continue;
    // False here marks a move, as EndDrag passes it for a move drag. OnSize passes true, as
    // EndDrag does for a handle drag.
    PlaceElement(m_model.selection[i], aligned[i].Grown(-t.x, -t.y), false);
    m_model.changed = true;
  }
}

// Uses the same scheme as OnAlign: the front element keeps its box, and each later element whose
// frame box SizeBoxes changed is placed with the resize flag. The flags choose which dimensions
// SizeBoxes touches.
void CQxDlgView::OnSize(bool width, bool height) {
  if (m_model.selection.size() < 2 || m_drag.active) return;
  std::vector<Box> boxes;
  for (const DlgControlData* c : m_model.selection) boxes.push_back(FrameBox(c));
  std::vector<Box> sized = qx::dlg::SizeBoxes(boxes, width, height);
  InvalidateFrames();
  Point t = Thickness();
  for (size_t i = 1; i < boxes.size(); ++i) {
    if (sized[i] == boxes[i]) continue;
    PlaceElement(m_model.selection[i], sized[i].Grown(-t.x, -t.y), true);
    m_model.changed = true;
  }
}

// The grid is kept in dialog units and in pixels. A horizontal unit is a quarter of baseX and a
// vertical unit an eighth of baseY, so baseX 8 with a grid of 5 gives MulDiv(8, 5, 4) = 10 pixels.
// Cancel leaves both untouched.
void CQxDlgView::OnGridSettings() {
  CGridSettingsDialog dialog(m_hWnd);
  dialog.m_x = m_gridUnits.x;
  dialog.m_y = m_gridUnits.y;
  if (dialog.DoModal() != IDOK) return;
  m_gridUnits = Point{dialog.m_x, dialog.m_y};
  m_gridPx = Point{qx::dlg::MulDiv(m_units.baseX, m_gridUnits.x, 4),
                   qx::dlg::MulDiv(m_units.baseY, m_gridUnits.y, 8)};
  ApplyGrid();
  // RDW_ALLCHILDREN repaints the dialog box and control child windows as well as the view.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Each call flips the snap state, then ApplyGrid runs with the new value.
void CQxDlgView::OnSnapToGrid() {
  m_gridOn = !m_gridOn;
  ApplyGrid();
}

void CQxDlgView::OnSetTabOrder() {
  if (m_tabOrderMode)
    LeaveTabOrder();
  else
    EnterTabOrder();
}

// Every command gets a handler plus an update lambda that sets its enabled and checked state.
// notTab turns all editing off while Set Tab Order is active. haveBox needs a dialog box, and
// haveSelection also needs a non-empty selection. severalControls needs two or more selected
// elements with a control, not the dialog box, at the front.
void CQxDlgView::RegisterCommands() {
  auto notTab = [this] { return !m_tabOrderMode; };
  auto haveBox = [this, notTab](fw::CCmdUI& ui) { ui.Enable(notTab() && DesignBox() != nullptr); };
  auto haveSelection = [this, notTab] {
    return notTab() && DesignBox() != nullptr && !m_model.selection.empty();
  };
  auto severalControls = [this, notTab] {
    return notTab() && m_model.selection.size() >= 2 &&
           m_model.selection.front() != m_model.dialogBox();
  };
  for (const ControlCommand& cc : kControlCommands) {
    // Copied into a local so that each lambda captures its own kind by value.
    int kind = cc.kind;
    m_commands.On(
        cc.id, [this, kind] { OnAddControl(kind); }, haveBox);
  }
  m_commands.On(
      ID_FILE_NEW, [this] { OnFileNew(); }, [notTab](fw::CCmdUI& ui) { ui.Enable(notTab()); });
  m_commands.On(
      ID_EDIT_CUT, [this] { OnEditCut(); },
      [haveSelection](fw::CCmdUI& ui) { ui.Enable(haveSelection()); });
  m_commands.On(
      ID_EDIT_COPY, [this] { CopyToClipboard(); },
      [haveSelection](fw::CCmdUI& ui) { ui.Enable(haveSelection()); });
  m_commands.On(
      ID_EDIT_PASTE, [this] { OnEditPaste(); },
      [notTab](fw::CCmdUI& ui) { ui.Enable(notTab() && IsClipboardFormatAvailable(CF_TEXT)); });
  m_commands.On(
      ID_EDIT_DELETE, [this] { OnEditDelete(); },
      [this, haveSelection](fw::CCmdUI& ui) {
        ui.Enable(haveSelection() && m_model.selection.front() != m_model.dialogBox());
      });
  // Selects just the dialog box entry; Copy then writes the whole definition.
  m_commands.On(
      ID_EDIT_SELECTALL_DIALOG, [this] { SetSelection({m_model.dialogBox()}); }, haveBox);
  const struct {
    UINT id;
    qx::dlg::AlignEdge edge;
  } aligns[] = {{ID_LAYOUT_ALIGNLEFT, qx::dlg::kAlignLeft},
                {ID_LAYOUT_ALIGNRIGHT, qx::dlg::kAlignRight},
                {ID_LAYOUT_ALIGNTOP, qx::dlg::kAlignTop},
                {ID_LAYOUT_ALIGNBOTTOM, qx::dlg::kAlignBottom}};
  for (const auto& a : aligns) {
    qx::dlg::AlignEdge edge = a.edge;
    m_commands.On(
        a.id, [this, edge] { OnAlign(edge); },
        [severalControls](fw::CCmdUI& ui) { ui.Enable(severalControls()); });
  }
  m_commands.On(
      ID_LAYOUT_SIZEWIDTH, [this] { OnSize(true, false); },
      [severalControls](fw::CCmdUI& ui) { ui.Enable(severalControls()); });
  m_commands.On(
      ID_LAYOUT_SIZEHEIGHT, [this] { OnSize(false, true); },
      [severalControls](fw::CCmdUI& ui) { ui.Enable(severalControls()); });
  m_commands.On(
      ID_LAYOUT_SIZEBOTH, [this] { OnSize(true, true); },
      [severalControls](fw::CCmdUI& ui) { ui.Enable(severalControls()); });
  m_commands.On(
      ID_LAYOUT_GRIDSETTINGS, [this] { OnGridSettings(); }, haveBox);
  m_commands.On(
      ID_LAYOUT_SNAPTOGRID, [this] { OnSnapToGrid(); },
      [this, haveSelection](fw::CCmdUI& ui) {
        ui.Enable(haveSelection());
        ui.SetCheck(m_gridOn ? 1 : 0);
      });
  // This command is not gated by notTab, so it stays enabled while the mode is on and can turn it
  // off; the check mark shows the mode.
  m_commands.On(
      ID_LAYOUT_TABORDER, [this] { OnSetTabOrder(); },
      [this](fw::CCmdUI& ui) {
        ui.Enable(DesignBox() != nullptr && !m_model.selection.empty());
        ui.SetCheck(m_tabOrderMode ? 1 : 0);
      });
  // When StatusValues fails the pane gets an empty string, which clears any old text. The format
  // comes from the string table and takes x and y.
  m_commands.OnUpdate(ID_INDICATOR_POS, [this](fw::CCmdUI& ui) {
    int x, y, w, h;
    char text[64] = "";
    if (StatusValues(x, y, w, h))
      std::snprintf(text, sizeof text, fw::LoadStr(59145).c_str(), x, y);
    ui.SetText(text);
  });
  m_commands.OnUpdate(ID_INDICATOR_SIZE, [this](fw::CCmdUI& ui) {
    int x, y, w, h;
    char text[64] = "";
    if (StatusValues(x, y, w, h))
      std::snprintf(text, sizeof text, fw::LoadStr(59144).c_str(), w, h);
    ui.SetText(text);
  });
}
