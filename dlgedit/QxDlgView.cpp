/*
 * Runs the design view. The dialog box is a real child window (a CDlgBox), and each control is a
 * CDlgControl window inside it, all owned by m_model.controls with entry 0 the dialog box.
 * Geometry is read back from those windows: WindowBox and ElementBox give view-client boxes, and
 * DialogClientBox gives the client area from which positions and snapping are measured. SyncRects
 * copies those boxes into the data rectangles. OnCreate measures dialog units first, because grid
 * pixels, default sizes and status values all convert through m_units. Every change of the
 * selection invalidates the old and new frames, and the selection drives frame drawing, hit codes
 * and the cursor.
 */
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

CQxDlgView::CQxDlgView() {
  RegisterCommands();
}

CQxDlgView::~CQxDlgView() {
  // Clearing the list first releases the elements before the font they were created with.
  m_model.Clear();
  if (m_patternBrush) DeleteObject(m_patternBrush);
  if (m_pattern) DeleteObject(m_pattern);
  if (m_controlFont) DeleteObject(m_controlFont);
}

bool CQxDlgView::PreCreateWindow(CREATESTRUCTA& cs) {
  // No class cursor: the view sets the cursor itself from the hit code.
  cs.lpszClass = RegisterFrameworkClass(
      CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr, "QxDlgView");
  // A failed class registration makes window creation fail.
  return cs.lpszClass != nullptr;
}

// ---- elements and their windows ----

HWND CQxDlgView::WindowOf(const DlgControlData* element) {
  // An element that is not a fw::CWnd has no window and gives null.
  const auto* wnd = dynamic_cast<const fw::CWnd*>(element);
  return wnd ? wnd->m_hWnd : nullptr;
}

CDlgBox* CQxDlgView::DesignBox() const {
  return dynamic_cast<CDlgBox*>(m_model.dialogBox());
}

// This is a linear search by pointer, giving -1 for an element not in the list; Configure relies
// on that to refuse stray pointers.
int CQxDlgView::IndexOf(const DlgControlData* element) const {
  for (size_t i = 0; i < m_model.controls.size(); ++i)
    if (m_model.controls[i].get() == element) return static_cast<int>(i);
  return -1;
}

Box CQxDlgView::WindowBox(const DlgControlData* element) const {
  HWND hwnd = WindowOf(element);
  RECT r{};
  // No window, or a failed query, gives an empty Box.
  if (!hwnd || !GetWindowRect(hwnd, &r)) return Box{};
  return ScreenToClientBox(m_hWnd, r);
}

Box CQxDlgView::ElementBox(const DlgControlData* element) const {
  Box b = WindowBox(element);
  // A drop-down's box also covers its list. For example, with the window's top at 50 and
  // dropHeight 120, the bottom becomes at least 170.
  if (IsDropDown(element)) {
    RECT dropped{};
    if (::SendMessageA(WindowOf(element), CB_GETDROPPEDCONTROLRECT, 0,
                       reinterpret_cast<LPARAM>(&dropped))) {
      Box d = ScreenToClientBox(m_hWnd, dropped);
      // An empty dropped rectangle is ignored.
      if (d.Width() > 0 && d.Height() > 0) b = qx::dlg::BoundingBox({b, d});
    }
    // The height the control was given, in case the platform reports less.
    if (const auto* control = dynamic_cast<const CDlgControl*>(element))
      b.bottom = std::max(b.bottom, WindowBox(element).top + control->dropHeight);
  }
  return b;
}

Box CQxDlgView::FrameBox(const DlgControlData* element) const {
  // The frame surrounds the element by Thickness on every side, so frames, handles and hit tests
  // share one measure.
  Point t = Thickness();
  return ElementBox(element).Grown(t.x, t.y);
}

Box CQxDlgView::DialogClientBox() const {
  CDlgBox* box = DesignBox();
  RECT r{};
  if (!box || !box->m_hWnd || !GetClientRect(box->m_hWnd, &r)) return qx::dlg::Box{};
  // Both corners are mapped from the dialog box's client coordinates into the view's.
  MapWindowPoints(box->m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return ToBox(r);
}

Box CQxDlgView::ViewClientBox() const {
  RECT r{};
  GetClientRect(m_hWnd, &r);
  return ToBox(r);
}

Point CQxDlgView::Thickness() const {
  return Point{GetSystemMetrics(SM_CXFRAME) + 1, GetSystemMetrics(SM_CYFRAME) + 1};
}

Point CQxDlgView::SnapOrigin() const {
  Box c = DialogClientBox();
  return Point{c.left, c.top};
}

Point CQxDlgView::SnapStepPixels() const {
  return qx::dlg::SnapStep(m_gridOn, m_gridPx, m_units.baseX, m_units.baseY);
}

qx::dlg::FrameMetrics CQxDlgView::Metrics() const {
  qx::dlg::FrameMetrics m;
  m.cxFrame = GetSystemMetrics(SM_CXFRAME);
  m.cyFrame = GetSystemMetrics(SM_CYFRAME);
  m.cxBorder = GetSystemMetrics(SM_CXBORDER);
  m.cyBorder = GetSystemMetrics(SM_CYBORDER);
  m.cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
  m.cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
  return m;
}

void CQxDlgView::PlaceElement(DlgControlData* element, const qx::dlg::Box& b, bool resize) {
  HWND hwnd = WindowOf(element);
  if (!hwnd) return;
  if (element->kind == qx::dlg::kDialogBox) {
    // The dialog box keeps its place; only its size changes.
    SetWindowPos(hwnd, nullptr, 0, 0, b.Width(), b.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // Boxes arrive in view coordinates, but the window sits in the dialog client. A box at (130,
    // 90) with the snap origin at (10, 30) puts the window at (120, 60).
    Point o = SnapOrigin();
    // Only a resize of a drop-down records its height, which ElementBox later uses as the extent
    // of the list.
    if (auto* control = dynamic_cast<CDlgControl*>(element);
        control && resize && IsDropDown(element))
      control->dropHeight = b.Height();
    ShowWindow(hwnd, SW_HIDE);
    SetWindowPos(hwnd, nullptr, b.left - o.x, b.top - o.y, b.Width(), b.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (resize ? 0 : SWP_NOSIZE));
    ShowWindow(hwnd, SW_SHOWNA);
  }
  // The whole view is invalidated so that the frames at both the old and the new place are
  // redrawn.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQxDlgView::SyncRects() {
  CDlgBox* box = DesignBox();
  if (!box) return;
  Box client = DialogClientBox();
  // The dialog box's rectangle is its client size at origin 0, and each control is stored relative
  // to that client's top-left corner.
  box->rect = qx::dlg::PixelRect{0, 0, client.Width(), client.Height()};
  // The loop starts at 1 because entry 0 is the dialog box.
  for (size_t i = 1; i < m_model.controls.size(); ++i) {
    DlgControlData* c = m_model.controls[i].get();
    Box b = ElementBox(c);
    c->rect = qx::dlg::PixelRect{b.left - client.left, b.top - client.top, b.Width(), b.Height()};
  }
}

DlgControlData* CQxDlgView::ControlUnder(Point p, int* index) const {
  std::vector<qx::dlg::HitItem> items;
  for (size_t i = 1; i < m_model.controls.size(); ++i) {
    const DlgControlData* c = m_model.controls[i].get();
    items.push_back({WindowBox(c), c->container});
  }
  int at = qx::dlg::ControlAt(items, p);
  // Items skip entry 0, so item 2 is list entry 3; no hit gives index -1 and null.
  if (index) *index = at < 0 ? -1 : at + 1;
  return at < 0 ? nullptr : m_model.controls[static_cast<size_t>(at) + 1].get();
}

// ---- creation ----

int CQxDlgView::OnCreate() {
  // Dialog units: map (0, 0, 4, 8) through the hidden dialog of the measuring template.
  HWND measure = CreateDialogParamA(fw::ResourceInstance(), MAKEINTRESOURCEA(IDD_UNITS), m_hWnd,
                                    MeasureDialogProc, 0);
  // MapDialogRect turns 4 horizontal and 8 vertical dialog units into pixels, so right and bottom
  // become the base units behind every conversion.
  RECT units{0, 0, 4, 8};
  if (measure && MapDialogRect(measure, &units) && units.right > 0 && units.bottom > 0) {
    m_units.baseX = units.right;
    m_units.baseY = units.bottom;
  } else {
    // This is the fallback when measuring fails; each base is at least 1 so that later divisions
    // by it stay valid.
    LONG base = GetDialogBaseUnits();
    m_units.baseX = std::max(1, static_cast<int>(LOWORD(base)));
    m_units.baseY = std::max(1, static_cast<int>(HIWORD(base)));
  }
  if (measure) ::DestroyWindow(measure);
  // Grid units become pixels here: with baseX 8 and 5 units, 8 * 5 / 4 = 10 pixels.
  m_gridPx = Point{qx::dlg::MulDiv(m_units.baseX, m_gridUnits.x, 4),
                   qx::dlg::MulDiv(m_units.baseY, m_gridUnits.y, 8)};

  // The controls' font: the system font with the face and point size of strings 3 and 4.
  LOGFONTA lf{};
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  std::string face = fw::LoadStr(3);
  // The face is cut to 31 characters to fit LOGFONT's 32-byte name with its terminator.
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%.31s", face.c_str());
  HDC dc = GetDC(m_hWnd);
  int points = std::atoi(fw::LoadStr(4).c_str());
  // A negative height asks for character height in points: 8 points at 96 dpi gives -(768 / 72) =
  // -10.
  lf.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY) / 72);
  lf.lfWidth = 0;
  ReleaseDC(m_hWnd, dc);
  m_controlFont = CreateFontIndirectA(&lf);

  static const WORD kRows[8] = {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};
  // The bitmap is monochrome and 8 x 8, one WORD per row because CreateBitmap wants word-aligned
  // rows.
  m_pattern = CreateBitmap(8, 8, 1, 1, kRows);
  m_patternBrush = CreatePatternBrush(m_pattern);

  NewDialogBox();
  m_gridOn = false;
  ApplyGrid();
  return 0;
}

void CQxDlgView::OnDestroy() {
  // Capture is released and the drag state reset so that no drag outlives the window.
  if (GetCapture() == m_hWnd) ReleaseCapture();
  m_drag = Drag();
}

// ---- dialog box, controls ----

void CQxDlgView::NewDialogBox() {
  WaitCursor wait;
  // The old frames are invalidated while the selection still exists, before Clear empties it.
  InvalidateFrames();
  if (m_tabOrderMode) LeaveTabOrder();
  // The changed flag is reset here and again at the end, so the default OK and Cancel do not count
  // as edits.
  m_model.changed = false;
  m_model.Clear();
  auto box = std::make_unique<CDlgBox>();
  qx::dlg::InitControlDefaults(*box, qx::dlg::kDialogBox, 0, m_model.currentOptionGroup, Metrics());
  CDlgBox* b = box.get();
  m_model.controls.push_back(std::move(box));
  // If the box cannot be created, the list is emptied and the view has no dialog box.
  if (!b->CreateBox(m_hWnd, GetSystemMetrics(SM_CXFRAME) + 2, GetSystemMetrics(SM_CYFRAME) + 2,
                    qx::dlg::ClassOf(qx::dlg::kDialogBox).defaultWidth,
                    qx::dlg::ClassOf(qx::dlg::kDialogBox).defaultHeight, m_controlFont)) {
    m_model.Clear();
    return;
  }
  m_model.SelectDialogBox();

  // OK in the top-right corner of the client area.
  auto ok = std::make_unique<CDlgControl>();
  qx::dlg::InitControlDefaults(*ok, qx::dlg::kOkButton, m_model.NextNumber(qx::dlg::kOkButton),
                               m_model.currentOptionGroup, Metrics());
  const qx::dlg::ControlClass& cls = qx::dlg::ClassOf(qx::dlg::kOkButton);
  // Default sizes are in dialog units: 40 units wide at baseX 8 gives 80 pixels.
  int w = qx::dlg::MulDiv(cls.defaultWidth, m_units.baseX, 4);
  int h = qx::dlg::MulDiv(cls.defaultHeight, m_units.baseY, 8);
  Box client = DialogClientBox();
  // The margin is one grid step with the grid on, else 8 by 6 pixels. OK's left edge is the client
  // width minus the margin minus w.
  int mx = m_gridOn ? m_gridPx.x : 8, my = m_gridOn ? m_gridPx.y : 6;
  if (client.Width() >= w && client.Height() >= h &&
      ok->CreateControl(b->m_hWnd, qx::dlg::PixelRect{client.Width() - mx - w, my, w, h},
                        m_controlFont)) {
    DlgControlData* okPtr = ok.get();
    m_model.controls.push_back(std::move(ok));
    // OK becomes the only selection so that AddControl places Cancel relative to it.
    m_model.selection = {okPtr};
    AddControl(qx::dlg::kCancelButton);
  }
  // Selecting the dialog box again replaces the selection that AddControl gave Cancel.
  m_model.SelectDialogBox();
  m_model.changed = false;
  ApplyGrid();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CQxDlgView::AddControl(int kind) {
  CDlgBox* box = DesignBox();
  if (!box) return false;
  auto control = std::make_unique<CDlgControl>();
  qx::dlg::InitControlDefaults(*control, kind, m_model.NextNumber(kind), m_model.currentOptionGroup,
                               Metrics());
  m_model.changed = true;
  const qx::dlg::ControlClass& cls = qx::dlg::ClassOf(kind);
  qx::dlg::PlacementInput in;
  in.width = qx::dlg::MulDiv(cls.defaultWidth, m_units.baseX, 4);
  in.height = qx::dlg::MulDiv(cls.defaultHeight, m_units.baseY, 8);
  Box client = DialogClientBox();
  in.clientWidth = client.Width();
  in.clientHeight = client.Height();
  if (in.clientWidth < in.width || in.clientHeight < in.height) return false;  // does not fit
  in.gridOn = m_gridOn;
  in.gridStep = m_gridPx;
  // Only a single selected control other than the dialog box steers the placement. Its box and all
  // others are given relative to the client.
  if (m_model.selection.size() == 1 && m_model.selection.front() != box) {
    const DlgControlData* s = m_model.selection.front();
    in.hasSelected = true;
    in.selected = ElementBox(s).Offset(-client.left, -client.top);
    in.selectedIsContainer = s->container;
  }
  for (size_t i = 1; i < m_model.controls.size(); ++i)
    in.controls.push_back(ElementBox(m_model.controls[i].get()).Offset(-client.left, -client.top));
  Point at = qx::dlg::PlaceNewControl(in);
  if (!control->CreateControl(box->m_hWnd, qx::dlg::PixelRect{at.x, at.y, in.width, in.height},
                              m_controlFont))
    return false;
  DlgControlData* c = control.get();
  m_model.controls.push_back(std::move(control));
  SetSelection({c});
  return true;
}

void CQxDlgView::DeleteSelection() {
  if (m_model.selection.empty()) return;
  DlgControlData* first = m_model.selection.front();
  // The dialog box cannot be deleted; a selection led by it only beeps.
  if (first == m_model.dialogBox()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Only indices above 0 are marked, and IndexAfterDeletion picks the entry to select afterwards,
  // or -1 for none.
  std::vector<bool> deleted(m_model.controls.size(), false);
  for (DlgControlData* c : m_model.selection) {
    int i = IndexOf(c);
    if (i > 0) deleted[static_cast<size_t>(i)] = true;
  }
  int next = qx::dlg::IndexAfterDeletion(IndexOf(first), deleted);
  // The pointer is taken before removal because removal shifts the list indices.
  DlgControlData* following =
      next >= 0 ? m_model.controls[static_cast<size_t>(next)].get() : nullptr;
  InvalidateFrames();
  // A copy is iterated in case Remove changes the selection.
  std::vector<DlgControlData*> doomed = m_model.selection;
  for (DlgControlData* c : doomed) m_model.Remove(c);  // destroys the window with the object
  SetSelection(following ? std::vector<DlgControlData*>{following}
                         : std::vector<DlgControlData*>{});
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQxDlgView::ApplyGrid() {
  if (CDlgBox* box = DesignBox()) {
    if (m_gridOn)
      box->SetGrid(m_gridPx.x, m_gridPx.y);
    else
      box->SetGrid(0, 0);
  }
}

// ---- selection ----

void CQxDlgView::SetSelection(std::vector<DlgControlData*> selection) {
  // Invalidating before and after the swap repaints both the old and the new frames.
  InvalidateFrames();
  m_model.selection = std::move(selection);
  InvalidateFrames();
}

void CQxDlgView::InvalidateFrames() {
  if (!m_hWnd) return;
  for (const DlgControlData* c : m_model.selection) {
    RECT r = ToRect(FrameBox(c));
    RedrawWindow(m_hWnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

int CQxDlgView::HitCodeAt(Point p) const {
  std::vector<Box> frames;
  for (const DlgControlData* c : m_model.selection) frames.push_back(FrameBox(c));
  // The handle mask applies only to a single selection; several selected elements pass 0.
  int mask = m_model.selection.size() == 1 ? m_model.selection.front()->handleMask : 0;
  return qx::dlg::SelectionHitCode(p, frames, mask, DialogClientBox(), Thickness());
}

void CQxDlgView::DrawFrames(HDC dc) {
  if (m_tabOrderMode || m_model.selection.empty()) return;
  const Point t = Thickness();
  const bool single = m_model.selection.size() == 1;
  SetBrushOrgEx(dc, 0, 0, nullptr);
  HPEN whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  // The loop goes backwards so the newest selection, k == 0, is drawn last and on top.
  for (size_t k = m_model.selection.size(); k-- > 0;) {
    const DlgControlData* c = m_model.selection[k];
    Box f = FrameBox(c);
    RECT strips[4] = {{f.left, f.top, f.right, f.top + t.y},
                      {f.left, f.bottom - t.y, f.right, f.bottom},
                      {f.left, f.top + t.y, f.left + t.x, f.bottom - t.y},
                      {f.right - t.x, f.top + t.y, f.right, f.bottom - t.y}};
    for (RECT& s : strips) FillRect(dc, &s, m_patternBrush);
    std::array<Box, 8> handles = qx::dlg::HandleBoxes(f, t);
    for (int bit = 0; bit < 8; ++bit) {
      // A single selection is black only where its mask has the bit. With several selected, only
      // the newest gets black handles, and the rest get hollow white ones.
      bool black = single ? (c->handleMask & (1 << bit)) != 0 : k == 0;
      RECT h = ToRect(handles[static_cast<size_t>(bit)]);
      if (black) {
        FillRect(dc, &h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      } else {
        HGDIOBJ oldPen = SelectObject(dc, whitePen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, h.left, h.top, h.right, h.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
      }
    }
  }
}

// ---- painting ----

void CQxDlgView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // The dialog box and its controls first, then the frames and numbers over them.
  if (CDlgBox* box = DesignBox(); box && box->m_hWnd)
    RedrawWindow(box->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  DrawFrames(dc);
  if (m_tabOrderMode) DrawTabNumbers(dc);
  if (m_drag.shown) DrawDragRects(dc);
  EndPaint(m_hWnd, &ps);
}

BOOL CQxDlgView::OnSetCursor(HWND, UINT hitTest) {
  // Outside the client area the default cursor handling applies.
  if (hitTest != HTCLIENT) return FALSE;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(m_hWnd, &p);
  // Tab order mode ignores the frames and always shows the outside cursor.
  int code = m_tabOrderMode ? qx::dlg::kHitOutside
                            : HitCodeAt(Point{static_cast<int>(p.x), static_cast<int>(p.y)});
  SetCursor(LoadCursorA(nullptr, CursorOf(code)));
  return TRUE;
}

// ---- property dialogs ----

bool CQxDlgView::Configure(DlgControlData* element) {
  // Only elements in the list are configured.
  if (!element || IndexOf(element) < 0) return false;
  CPropertyDialog dialog(*element, m_model, m_units, m_hWnd);
  if (dialog.DoModal() != IDOK) return false;
  qx::dlg::ApplyFields(*element, dialog.Fields());
  if (element->kind == qx::dlg::kOptionButton)
    m_model.currentOptionGroup = element->optionGroup;  // buttons added next join it
  if (auto* box = dynamic_cast<CDlgBox*>(element)) {
    box->UpdateWindowText();
  } else if (auto* control = dynamic_cast<CDlgControl*>(element)) {
    control->UpdateWindowText();
    // A picture reloads its image after its file may have changed.
    if (control->kind == qx::dlg::kPicture) control->LoadPicture(GetAncestor(m_hWnd, GA_ROOT));
  }
  m_model.changed = true;
  // The element stays selected; its frame is drawn again over the new window text.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return true;
}

// ---- status panes ----

bool CQxDlgView::StatusValues(int& x, int& y, int& w, int& h) const {
  if (m_model.selection.empty() || !DesignBox()) return false;
  const DlgControlData* c = m_model.selection.front();
  Box client = DialogClientBox();
  Box b;
  // During a started drag, the first dragged rectangle gives live values when it belongs to the
  // first selected element.
  if (m_drag.active && m_drag.started && !m_drag.rects.empty() && m_drag.elements.front() == c)
    b = m_drag.rects.front();
  else
    b = ElementBox(c);
  // The dialog box reports position 0,0. While it is dragged, its size is the client size plus how
  // far the dragged box differs from its window box.
  if (c->kind == qx::dlg::kDialogBox) {
    x = y = 0;
    if (!(m_drag.active && m_drag.started))
      b = client;
    else
      b = Box{0, 0, client.Width() + b.Width() - WindowBox(c).Width(),
              client.Height() + b.Height() - WindowBox(c).Height()};
  } else {
    // Pixels go back to dialog units: 40 pixels at baseX 8 gives 40 * 4 / 8 = 20.
    x = qx::dlg::MulDiv(b.left - client.left, 4, m_units.baseX);
    y = qx::dlg::MulDiv(b.top - client.top, 8, m_units.baseY);
  }
  w = qx::dlg::MulDiv(b.Width(), 4, m_units.baseX);
  h = qx::dlg::MulDiv(b.Height(), 8, m_units.baseY);
  return true;
}

// ---- window procedure ----

LRESULT CQxDlgView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  Point p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_CREATE:
      // Default runs first so the window exists before OnCreate builds its children; -1 aborts
      // creation.
      if (Default() == -1) return -1;
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      return Default();
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor(reinterpret_cast<HWND>(wp), LOWORD(lp))) return TRUE;
      return Default();
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wp), p);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wp), p);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(p);
      return 0;
    case WM_RBUTTONDOWN:
      // The right button cancels a drag without applying it.
      if (m_drag.active) EndDrag(false);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture passing to this same window is ignored.
      if (reinterpret_cast<HWND>(lp) != m_hWnd) OnCaptureChanged();
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wp));
      return 0;
    case WM_GETDLGCODE:
      // The view takes every key, so arrows and Tab reach OnKeyDown.
      return DLGC_WANTALLKEYS;
    default:
      return Default();
  }
}
