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
#include "resources/dlgedit_ids.h"

using qx::dlg::Box;
using qx::dlg::DlgControlData;
using qx::dlg::Point;

namespace {

// The wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  WaitCursor() : m_old(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }

 private:
  HCURSOR m_old;
};

Box ToBox(const RECT& r) {
  return Box{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
             static_cast<int>(r.bottom)};
}
RECT ToRect(const Box& b) {
  return RECT{b.left, b.top, b.right, b.bottom};
}

// Screen rectangle to a window's client coordinates.
Box ScreenToClientBox(HWND hwnd, RECT r) {
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  return ToBox(r);
}

const char* CursorOf(int hitCode) {
  switch (hitCode) {
    case qx::dlg::kHitLeft:
    case qx::dlg::kHitRight:
      return IDC_SIZEWE;
    case qx::dlg::kHitTop:
    case qx::dlg::kHitBottom:
      return IDC_SIZENS;
    case qx::dlg::kHitTopLeft:
    case qx::dlg::kHitBottomRight:
      return IDC_SIZENWSE;
    case qx::dlg::kHitTopRight:
    case qx::dlg::kHitBottomLeft:
      return IDC_SIZENESW;
    default:
      return IDC_ARROW;
  }
}

INT_PTR CALLBACK MeasureDialogProc(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

bool IsDropDown(const DlgControlData* c) {
  return c->kind == qx::dlg::kDropComboBox || c->kind == qx::dlg::kDropListBox;
}

struct ControlCommand {
  UINT id;
  int kind;
};
const ControlCommand kControlCommands[] = {{ID_CTRL_PUSHBUTTON, qx::dlg::kPushButton},
                                           {ID_CTRL_OPTIONBUTTON, qx::dlg::kOptionButton},
                                           {ID_CTRL_CHECKBOX, qx::dlg::kCheckBox},
                                           {ID_CTRL_TEXTBOX, qx::dlg::kTextBox},
                                           {ID_CTRL_LISTBOX, qx::dlg::kListBox},
                                           {ID_CTRL_COMBOBOX, qx::dlg::kStaticComboBox},
                                           {ID_CTRL_DROPCOMBOBOX, qx::dlg::kDropComboBox},
                                           {ID_CTRL_DROPLISTBOX, qx::dlg::kDropListBox},
                                           {ID_CTRL_GROUPBOX, qx::dlg::kGroupBox},
                                           {ID_CTRL_LABEL, qx::dlg::kText},
                                           {ID_CTRL_PICTURE, qx::dlg::kPicture}};

}  // namespace

CQxDlgView::CQxDlgView() {
  RegisterCommands();
}

CQxDlgView::~CQxDlgView() {
  m_model.Clear();
  if (m_patternBrush) DeleteObject(m_patternBrush);
  if (m_pattern) DeleteObject(m_pattern);
  if (m_controlFont) DeleteObject(m_controlFont);
}

bool CQxDlgView::PreCreateWindow(CREATESTRUCTA& cs) {
  // No class cursor: the view sets the cursor itself from the hit code.
  cs.lpszClass = RegisterFrameworkClass(
      CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr, "QxDlgView");
  return cs.lpszClass != nullptr;
}

// ---- elements and their windows ----

HWND CQxDlgView::WindowOf(const DlgControlData* element) {
  const auto* wnd = dynamic_cast<const fw::CWnd*>(element);
  return wnd ? wnd->m_hWnd : nullptr;
}

CDlgBox* CQxDlgView::DesignBox() const {
  return dynamic_cast<CDlgBox*>(m_model.dialogBox());
}

int CQxDlgView::IndexOf(const DlgControlData* element) const {
  for (size_t i = 0; i < m_model.controls.size(); ++i)
    if (m_model.controls[i].get() == element) return static_cast<int>(i);
  return -1;
}

Box CQxDlgView::WindowBox(const DlgControlData* element) const {
  HWND hwnd = WindowOf(element);
  RECT r{};
  if (!hwnd || !GetWindowRect(hwnd, &r)) return Box{};
  return ScreenToClientBox(m_hWnd, r);
}

Box CQxDlgView::ElementBox(const DlgControlData* element) const {
  Box b = WindowBox(element);
  if (IsDropDown(element)) {
    RECT dropped{};
    if (::SendMessageA(WindowOf(element), CB_GETDROPPEDCONTROLRECT, 0,
                       reinterpret_cast<LPARAM>(&dropped))) {
      Box d = ScreenToClientBox(m_hWnd, dropped);
      if (d.Width() > 0 && d.Height() > 0) b = qx::dlg::BoundingBox({b, d});
    }
  }
  return b;
}

Box CQxDlgView::FrameBox(const DlgControlData* element) const {
  Point t = Thickness();
  return ElementBox(element).Grown(t.x, t.y);
}

Box CQxDlgView::DialogClientBox() const {
  CDlgBox* box = DesignBox();
  RECT r{};
  if (!box || !box->m_hWnd || !GetClientRect(box->m_hWnd, &r)) return qx::dlg::Box{};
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
    Point o = SnapOrigin();
    ShowWindow(hwnd, SW_HIDE);
    SetWindowPos(hwnd, nullptr, b.left - o.x, b.top - o.y, b.Width(), b.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (resize ? 0 : SWP_NOSIZE));
    ShowWindow(hwnd, SW_SHOWNA);
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQxDlgView::SyncRects() {
  CDlgBox* box = DesignBox();
  if (!box) return;
  Box client = DialogClientBox();
  box->rect = qx::dlg::PixelRect{0, 0, client.Width(), client.Height()};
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
  if (index) *index = at < 0 ? -1 : at + 1;
  return at < 0 ? nullptr : m_model.controls[static_cast<size_t>(at) + 1].get();
}

// ---- creation ----

int CQxDlgView::OnCreate() {
  // Dialog units: map (0, 0, 4, 8) through the hidden dialog of the measuring template.
  HWND measure = CreateDialogParamA(fw::ResourceInstance(), MAKEINTRESOURCEA(IDD_UNITS), m_hWnd,
                                    MeasureDialogProc, 0);
  RECT units{0, 0, 4, 8};
  if (measure && MapDialogRect(measure, &units) && units.right > 0 && units.bottom > 0) {
    m_units.baseX = units.right;
    m_units.baseY = units.bottom;
  } else {
    LONG base = GetDialogBaseUnits();
    m_units.baseX = std::max(1, static_cast<int>(LOWORD(base)));
    m_units.baseY = std::max(1, static_cast<int>(HIWORD(base)));
  }
  if (measure) ::DestroyWindow(measure);
  m_gridPx = Point{qx::dlg::MulDiv(m_units.baseX, m_gridUnits.x, 4),
                   qx::dlg::MulDiv(m_units.baseY, m_gridUnits.y, 8)};

  // The controls' font: the system font with the face and point size of strings 3 and 4.
  LOGFONTA lf{};
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  std::string face = fw::LoadStr(3);
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%.31s", face.c_str());
  HDC dc = GetDC(m_hWnd);
  int points = std::atoi(fw::LoadStr(4).c_str());
  lf.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY) / 72);
  lf.lfWidth = 0;
  ReleaseDC(m_hWnd, dc);
  m_controlFont = CreateFontIndirectA(&lf);

  static const WORD kRows[8] = {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};
  m_pattern = CreateBitmap(8, 8, 1, 1, kRows);
  m_patternBrush = CreatePatternBrush(m_pattern);

  NewDialogBox();
  m_gridOn = false;
  ApplyGrid();
  return 0;
}

void CQxDlgView::OnDestroy() {
  if (GetCapture() == m_hWnd) ReleaseCapture();
  m_drag = Drag();
}

// ---- dialog box, controls ----

void CQxDlgView::NewDialogBox() {
  WaitCursor wait;
  InvalidateFrames();
  if (m_tabOrderMode) LeaveTabOrder();
  m_model.changed = false;
  m_model.Clear();
  auto box = std::make_unique<CDlgBox>();
  qx::dlg::InitControlDefaults(*box, qx::dlg::kDialogBox, 0, m_model.currentOptionGroup, Metrics());
  CDlgBox* b = box.get();
  m_model.controls.push_back(std::move(box));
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
  int w = qx::dlg::MulDiv(cls.defaultWidth, m_units.baseX, 4);
  int h = qx::dlg::MulDiv(cls.defaultHeight, m_units.baseY, 8);
  Box client = DialogClientBox();
  int mx = m_gridOn ? m_gridPx.x : 8, my = m_gridOn ? m_gridPx.y : 6;
  if (client.Width() >= w && client.Height() >= h &&
      ok->CreateControl(b->m_hWnd, qx::dlg::PixelRect{client.Width() - mx - w, my, w, h},
                        m_controlFont)) {
    DlgControlData* okPtr = ok.get();
    m_model.controls.push_back(std::move(ok));
    m_model.selection = {okPtr};
    AddControl(qx::dlg::kCancelButton);
  }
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
  if (first == m_model.dialogBox()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  std::vector<bool> deleted(m_model.controls.size(), false);
  for (DlgControlData* c : m_model.selection) {
    int i = IndexOf(c);
    if (i > 0) deleted[static_cast<size_t>(i)] = true;
  }
  int next = qx::dlg::IndexAfterDeletion(IndexOf(first), deleted);
  DlgControlData* following =
      next >= 0 ? m_model.controls[static_cast<size_t>(next)].get() : nullptr;
  InvalidateFrames();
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
  int mask = m_model.selection.size() == 1 ? m_model.selection.front()->handleMask : 0;
  return qx::dlg::SelectionHitCode(p, frames, mask, DialogClientBox(), Thickness());
}

void CQxDlgView::DrawFrames(HDC dc) {
  if (m_tabOrderMode || m_model.selection.empty()) return;
  const Point t = Thickness();
  const bool single = m_model.selection.size() == 1;
  SetBrushOrgEx(dc, 0, 0, nullptr);
  HPEN whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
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
  if (hitTest != HTCLIENT) return FALSE;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(m_hWnd, &p);
  int code = m_tabOrderMode ? qx::dlg::kHitOutside
                            : HitCodeAt(Point{static_cast<int>(p.x), static_cast<int>(p.y)});
  SetCursor(LoadCursorA(nullptr, CursorOf(code)));
  return TRUE;
}

// ---- mouse ----

void CQxDlgView::OnLButtonDown(UINT flags, Point p) {
  SetFocus(m_hWnd);
  const bool shift = (flags & MK_SHIFT) != 0;
  if (m_tabOrderMode) {
    TabOrderClick(p, shift, false);
    return;
  }
  if (GetCapture() || !DesignBox()) return;
  int code = HitCodeAt(p);
  SetCursor(LoadCursorA(nullptr, CursorOf(code)));
  if (code == qx::dlg::kHitDialogBox || code == qx::dlg::kHitMove) {
    DlgControlData* c = ControlUnder(p);
    if (!c) {
      SetSelection({m_model.dialogBox()});
      return;
    }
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
      BeginDrag(qx::dlg::kHitMove, p, c);
    } else if (m_model.selection.size() > 1) {
      std::vector<DlgControlData*> s = m_model.selection;
      s.erase(std::remove(s.begin(), s.end(), c), s.end());
      SetSelection(std::move(s));
    }
  } else if (code == qx::dlg::kHitOutside) {
    SetSelection({m_model.dialogBox()});
  } else {
    BeginDrag(code, p, nullptr);
  }
}

void CQxDlgView::OnLButtonDblClk(UINT flags, Point p) {
  if (m_tabOrderMode) {
    TabOrderClick(p, (flags & MK_SHIFT) != 0, true);
    return;
  }
  if (m_model.selection.size() == 1) Configure(m_model.selection.front());
  m_model.changed = true;
}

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
  d.plan.press = qx::dlg::ClampInto(p, d.plan.bounds);
  for (const auto& item : d.plan.items) d.rects.push_back(item.rect);
  d.clickedSelected = clickedSelected;
  d.active = true;
  m_drag = std::move(d);
  SetCapture(m_hWnd);
  return true;
}

void CQxDlgView::DrawDragRects(HDC dc) {
  for (const Box& b : m_drag.rects) {
    RECT r = ToRect(b);
    DrawFocusRect(dc, &r);
  }
}

void CQxDlgView::OnMouseMove(Point p) {
  if (!m_drag.active) return;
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
    for (size_t i = 0; i < d.elements.size() && i < d.rects.size(); ++i) {
      if (d.rects[i] == d.plan.items[i].rect) continue;
      if (!changed) InvalidateFrames();
      changed = true;
      PlaceElement(d.elements[i], d.rects[i], d.plan.hitCode != qx::dlg::kHitMove);
    }
  }
  if (!changed && d.clickedSelected && m_model.IsSelected(d.clickedSelected))
    SetSelection({d.clickedSelected});
  if (changed) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CQxDlgView::OnLButtonUp(Point p) {
  if (!m_drag.active) return;
  OnMouseMove(p);
  EndDrag(true);
}

void CQxDlgView::OnCaptureChanged() {
  // Capture taken away by someone else: the drag is cancelled.
  if (m_drag.active) EndDrag(false);
}

// ---- keyboard ----

void CQxDlgView::MoveSelectionBy(int dx, int dy) {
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
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return;
  if (m_drag.active) {
    if (vk == VK_ESCAPE) EndDrag(false);
    return;
  }
  if (m_tabOrderMode) LeaveTabOrder();
  if (!DesignBox()) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  Point step = qx::dlg::KeyStep(m_gridOn, m_gridPx, m_units.baseX, m_units.baseY);
  switch (vk) {
    case VK_TAB: {
      int count = static_cast<int>(m_model.controls.size());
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
  m_model.changed = true;
}

// ---- property dialogs ----

bool CQxDlgView::Configure(DlgControlData* element) {
  if (!element || IndexOf(element) < 0) return false;
  CPropertyDialog dialog(*element, m_model, m_hWnd);
  if (dialog.DoModal() != IDOK) return false;
  qx::dlg::ApplyFields(*element, dialog.Fields());
  if (element->kind == qx::dlg::kOptionButton)
    m_model.currentOptionGroup = element->optionGroup;  // buttons added next join it
  if (auto* box = dynamic_cast<CDlgBox*>(element)) {
    box->UpdateWindowText();
  } else if (auto* control = dynamic_cast<CDlgControl*>(element)) {
    control->UpdateWindowText();
    if (control->kind == qx::dlg::kPicture) control->LoadPicture(GetAncestor(m_hWnd, GA_ROOT));
  }
  m_model.changed = true;
  // The element stays selected; its frame is drawn again over the new window text.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return true;
}

// ---- Set Tab Order ----

void CQxDlgView::EnterTabOrder() {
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
  if (!ControlUnder(p, &b) || b < 1) {
    LeaveTabOrder();
    return;
  }
  int to;
  if (doubleClick) {
    m_nextTab = 1;
    to = 1;
  } else {
    to = qx::dlg::TabOrderClick(m_nextTab, b, shift);
  }
  if (to >= 1) qx::dlg::MoveEntry(m_model.controls, b, to);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CQxDlgView::DrawTabNumbers(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
  SetBkMode(dc, OPAQUE);
  for (size_t i = 1; i < m_model.controls.size(); ++i) {
    Box w = WindowBox(m_model.controls[i].get());
    RECT r{w.left, w.top, w.left + m_tabNumberSize.cx, w.top + m_tabNumberSize.cy};
    std::string text = std::to_string(i);
    ExtTextOutA(dc, r.left, r.top, ETO_OPAQUE, &r, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
  }
}

// ---- status panes ----

bool CQxDlgView::StatusValues(int& x, int& y, int& w, int& h) const {
  if (m_model.selection.empty() || !DesignBox()) return false;
  const DlgControlData* c = m_model.selection.front();
  Box client = DialogClientBox();
  Box b;
  if (m_drag.active && m_drag.started && !m_drag.rects.empty() && m_drag.elements.front() == c)
    b = m_drag.rects.front();
  else
    b = ElementBox(c);
  if (c->kind == qx::dlg::kDialogBox) {
    x = y = 0;
    if (!(m_drag.active && m_drag.started))
      b = client;
    else
      b = Box{0, 0, client.Width() + b.Width() - WindowBox(c).Width(),
              client.Height() + b.Height() - WindowBox(c).Height()};
  } else {
    x = qx::dlg::MulDiv(b.left - client.left, 4, m_units.baseX);
    y = qx::dlg::MulDiv(b.top - client.top, 8, m_units.baseY);
  }
  w = qx::dlg::MulDiv(b.Width(), 4, m_units.baseX);
  h = qx::dlg::MulDiv(b.Height(), 8, m_units.baseY);
  return true;
}

// ---- clipboard ----

bool CQxDlgView::CopyToClipboard() {
  SyncRects();
  std::optional<std::string> text = qx::dlg::WriteDialogText(m_model, m_units);
  if (!text) return false;
  WaitCursor wait;
  if (!OpenClipboard(m_hWnd)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text->size() + 1);
  bool done = false;
  if (block) {
    if (char* p = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(p, text->c_str(), text->size() + 1);
      GlobalUnlock(block);
      done = SetClipboardData(CF_TEXT, block) != nullptr;  // the clipboard owns it now
    }
    if (!done) GlobalFree(block);
  }
  CloseClipboard();
  return done;
}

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
    qx::dlg::ReadDialogText(text, m_model, m_units, *this);
  }
  ApplyGrid();
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- reading ----

std::unique_ptr<DlgControlData> CQxDlgView::NewElement(int kind) {
  if (kind == qx::dlg::kDialogBox) return std::make_unique<CDlgBox>();
  return std::make_unique<CDlgControl>();
}

void CQxDlgView::DialogBoxRemoving(qx::dlg::DlgModel&) {
  InvalidateFrames();
  if (m_tabOrderMode) LeaveTabOrder();
}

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

bool CQxDlgView::AskContinue(const qx::dlg::ReaderMessage& message) {
  return fw::MessageBoxText(message.text, MB_YESNO) == IDYES;
}

void CQxDlgView::ShowError(const qx::dlg::ReaderMessage& message) {
  fw::MessageBoxText(message.text, MB_OK);
}

// ---- commands ----

void CQxDlgView::OnFileNew() {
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
  if (!m_model.changed || !DesignBox() || m_model.selection.empty()) return true;
  int answer = fw::MessageBoxId(61233, MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    SetSelection({m_model.dialogBox()});
    CopyToClipboard();
  }
  return true;
}

void CQxDlgView::OnEditDelete() {
  DeleteSelection();
  m_model.changed = true;
}

void CQxDlgView::OnAddControl(int kind) {
  AddControl(kind);
}

void CQxDlgView::OnAlign(qx::dlg::AlignEdge edge) {
  if (m_model.selection.size() < 2 || m_drag.active) return;
  std::vector<Box> boxes;
  for (const DlgControlData* c : m_model.selection) boxes.push_back(FrameBox(c));
  std::vector<Box> aligned = qx::dlg::AlignBoxes(boxes, edge);
  InvalidateFrames();
  Point t = Thickness();
  for (size_t i = 1; i < boxes.size(); ++i)
    if (aligned[i] != boxes[i])
      PlaceElement(m_model.selection[i], aligned[i].Grown(-t.x, -t.y), false);
}

void CQxDlgView::OnSize(bool width, bool height) {
  if (m_model.selection.size() < 2 || m_drag.active) return;
  std::vector<Box> boxes;
  for (const DlgControlData* c : m_model.selection) boxes.push_back(FrameBox(c));
  std::vector<Box> sized = qx::dlg::SizeBoxes(boxes, width, height);
  InvalidateFrames();
  Point t = Thickness();
  for (size_t i = 1; i < boxes.size(); ++i)
    if (sized[i] != boxes[i]) PlaceElement(m_model.selection[i], sized[i].Grown(-t.x, -t.y), true);
}

void CQxDlgView::OnGridSettings() {
  CGridSettingsDialog dialog(m_hWnd);
  dialog.m_x = m_gridUnits.x;
  dialog.m_y = m_gridUnits.y;
  if (dialog.DoModal() != IDOK) return;
  m_gridUnits = Point{dialog.m_x, dialog.m_y};
  m_gridPx = Point{qx::dlg::MulDiv(m_units.baseX, m_gridUnits.x, 4),
                   qx::dlg::MulDiv(m_units.baseY, m_gridUnits.y, 8)};
  ApplyGrid();
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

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
  m_commands.On(
      ID_LAYOUT_TABORDER, [this] { OnSetTabOrder(); },
      [this](fw::CCmdUI& ui) {
        ui.Enable(DesignBox() != nullptr && !m_model.selection.empty());
        ui.SetCheck(m_tabOrderMode ? 1 : 0);
      });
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

// ---- window procedure ----

LRESULT CQxDlgView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  Point p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_CREATE:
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
      if (m_drag.active) EndDrag(false);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != m_hWnd) OnCaptureChanged();
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wp));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    default:
      return Default();
  }
}
