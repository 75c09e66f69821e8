/*
 * Implements the toolbar and status bar as thin wrappers over the common controls, driven by the
 * frame. A toolbar is created, then given its bitmap, then given its buttons, and during idle time
 * it asks the frame's enabling rules for each button's state. A bar that belongs to a frame can be
 * dragged or double-clicked between the frame's edges and a floating window. Dock, Float and Drop
 * record the side, set the button orientation and then have the frame lay itself out again. The
 * status bar measures each pane from its sample string and shows or blanks panes by their rules.
 */
#include "fw/Bars.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "fw/FloatingBar.h"
#include "fw/Frame.h"
#include "fw/Strings.h"

namespace fw {

namespace {
// Registers the bar and other common-control window classes once per process, before the first
// toolbar or status bar window is created.
void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

// A toolbar button or status pane as the enabling rule sees it.
class ToolCmdUI : public CCmdUI {
 public:
  using CCmdUI::CCmdUI;
};
}  // namespace

namespace {
// How near an edge of the frame's client area a dropped bar docks there.
constexpr int kDockReach = 32;
// A drag shorter than this (in pixels, either way) is a click, not a move.
constexpr int kDragStart = 4;
}  // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
  // The image list is detached from the control before it is destroyed, so a live control never
  // points at a freed list.
  if (m_disabledImages) {
    if (m_hWnd && IsWindow(m_hWnd)) SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0);
    ImageList_Destroy(m_disabledImages);
  }
  // The floating window holds the bar as its child: the bar goes first.
  if (m_hWnd && IsWindow(m_hWnd) && m_floating) DestroyWindow();
}

bool CToolBar::Create(CWnd* parent, UINT barId, bool builtInTips) {
  EnsureCommonControls();
  m_barId = barId;
  // A parent that is not a frame leaves m_frame null, and every docking operation then returns
  // early.
  m_frame = dynamic_cast<CFrameWnd*>(parent);
  // The frame places the bar (CCS_NOPARENTALIGN | CCS_NORESIZE): along any edge or floating.
  if (!CreateEx(0, TOOLBARCLASSNAMEA, "",
                WS_CHILD | WS_VISIBLE | CCS_TOP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                    (builtInTips ? TBSTYLE_TOOLTIPS : 0) | TBSTYLE_FLAT,
                0, 0, 0, 0, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(barId))))
    return false;
  // The control needs the TBBUTTON size before any buttons are added, so this must run before
  // SetButtons.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return true;
}

HWND CToolBar::FloatingWindow() const {
  // A bar that was floated and docked again still owns its floating window, so the side is checked
  // as well.
  return m_side == DockSide::Floating && m_floating ? m_floating->m_hWnd : nullptr;
}

void CToolBar::Show(bool show) {
  ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
  // SW_SHOWNOACTIVATE shows the floating window without taking activation away from the frame.
  if (HWND floating = FloatingWindow()) ShowWindow(floating, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CToolBar::SetOrientation(bool vertical) {
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE | TBIF_BYINDEX;
    if (SendMessage(TB_GETBUTTONINFOA, i, reinterpret_cast<LPARAM>(&info)) < 0) continue;
    // Setting TBSTATE_WRAP on every button ends a row after each button, which stacks the buttons
    // in a column; clearing it puts them back in one row.
    BYTE state = vertical ? (info.fsState | TBSTATE_WRAP) : (info.fsState & ~TBSTATE_WRAP);
    if (state == info.fsState) continue;
    info.fsState = state;
    SendMessage(TB_SETBUTTONINFOA, i, reinterpret_cast<LPARAM>(&info));
  }
  LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
  LONG wanted = vertical ? (style | CCS_VERT) : (style & ~CCS_VERT);
  if (wanted != style) SetWindowLongA(m_hWnd, GWL_STYLE, wanted);
}

SIZE CToolBar::NeededSize() const {
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  const DWORD buttonSize = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
  // Starts from one button plus a 4-pixel margin, so an empty bar still has the size of one
  // button.
  SIZE size{LOWORD(buttonSize) + 4, HIWORD(buttonSize) + 4};
  // The extent of the buttons as they are laid out now.
  RECT extent{0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) {
      extent.right = std::max(extent.right, r.right);
      extent.bottom = std::max(extent.bottom, r.bottom);
    }
  }
  // Example: 23x22 buttons with three laid out in a row give extent.right 69, so a horizontal bar
  // needs 73 x max(26, 26) = 73x26; a vertical bar instead takes its height from extent.bottom.
  if (IsVertical()) {
    size.cx = std::max<LONG>(size.cx, extent.right + 4);
    size.cy = extent.bottom + 4;
  } else {
    size.cx = extent.right + 4;
    size.cy = std::max<LONG>(size.cy, extent.bottom + 4);
  }
  return size;
}

DockSide CToolBar::SideForDrop(POINT screen) const {
  if (!m_frame || !m_frame->m_hWnd) return DockSide::Floating;
  RECT client{};
  GetClientRect(m_frame->m_hWnd, &client);
  // Converts the client rectangle's two corners to screen coordinates, so they can be compared
  // with the drop point.
  MapWindowPoints(m_frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // Within reach of an edge of the client area (inside it or just outside).
  if (screen.x < client.left - kDockReach || screen.x > client.right + kDockReach ||
      screen.y < client.top - kDockReach || screen.y > client.bottom + kDockReach)
    return DockSide::Floating;
  // Example: with the client area at (100,100)-(500,400) and a drop at (110,390), the distances
  // are left 10, right 390, top 290 and bottom 10. The nearest is 10, so the bar docks at the
  // bottom. On a tie, top wins, then bottom, then left.
  const int toLeft = std::abs(screen.x - client.left);
  const int toRight = std::abs(client.right - screen.x);
  const int toTop = std::abs(screen.y - client.top);
  const int toBottom = std::abs(client.bottom - screen.y);
  const int nearest = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
  // A point within the outer band can still be far from every edge, for example in the middle of a
  // large client area, and that case floats.
  if (nearest > kDockReach) return DockSide::Floating;
  if (nearest == toTop) return DockSide::Top;
  if (nearest == toBottom) return DockSide::Bottom;
  return nearest == toLeft ? DockSide::Left : DockSide::Right;
}

void CToolBar::Dock(DockSide side) {
  if (!m_frame || !m_frame->m_hWnd || !m_hWnd) return;
  // Floating the bar through Dock keeps its current screen position as the floating window's
  // corner.
  if (side == DockSide::Floating) {
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    Float({r.left, r.top});
    return;
  }
  // Visibility is read before reparenting so a hidden bar stays hidden after it moves.
  const bool visible = IsVisible();
  if (m_side == DockSide::Floating) {
    ::SetParent(m_hWnd, m_frame->m_hWnd);
    if (m_floating && m_floating->m_hWnd) ShowWindow(m_floating->m_hWnd, SW_HIDE);
  }
  m_side = side;
  m_lastDocked = side;
  // The orientation must match the new side before RecalcLayout asks NeededSize, which reads the
  // button layout.
  SetOrientation(IsVertical());
  if (!visible) ShowWindow(m_hWnd, SW_HIDE);
  m_frame->RecalcLayout();
}

void CToolBar::Float(POINT screen) {
  if (!m_frame || !m_frame->m_hWnd || !m_hWnd) return;
  // The floating window is created on first use and kept for later floats. If it cannot be
  // created, the bar stays where it was.
  if (!m_floating) {
    m_floating = std::make_unique<CFloatingBarWnd>();
    if (!m_floating->Create(m_frame, this)) {
      m_floating.reset();
      return;
    }
  }
  const bool visible = IsVisible();
  // Remembers the docked side only when leaving an edge, so floating an already floating bar keeps
  // the old side for a double-click.
  if (m_side != DockSide::Floating) m_lastDocked = m_side;
  m_side = DockSide::Floating;
  // A floating bar is always a horizontal row.
  SetOrientation(false);
  ::SetParent(m_hWnd, m_floating->m_hWnd);
  // Its buttons still speak to the frame.
  SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(m_frame->m_hWnd));
  const SIZE size = NeededSize();
  SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (visible) {
    m_floating->ShowAt(screen, size);
  } else {
    ShowWindow(m_floating->m_hWnd, SW_HIDE);
  }
  // The frame lays out again so the edge space the bar used is reclaimed.
  m_frame->RecalcLayout();
}

bool CToolBar::IsGrip(POINT client) const {
  if (!m_frame) return false;
  POINT p = client;
  // TB_HITTEST returns a negative value when the point is not on a button.
  int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
  // On a button: a nonnegative index; a separator counts as the bar itself.
  return index < 0 || index >= ButtonCount() || m_ids[index] == 0;
}

void CToolBar::Drop(POINT screen) {
  DockSide side = SideForDrop(screen);
  if (side == DockSide::Floating)
    Float(screen);
  else
    Dock(side);
}

// Drags and double-clicks that begin on the grip are handled here. Everything else, including
// clicks on buttons, goes to the control's own procedure.
LRESULT CToolBar::WindowProc(UINT msg, WPARAM, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!IsGrip(at)) break;
      m_dragging = true;
      m_dragFrom = at;
      ClientToScreen(m_hWnd, &m_dragFrom);
      SetCapture(m_hWnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Mouse moves are swallowed while dragging so the control does not hot-track or press
      // buttons under the cursor.
      if (m_dragging) return 0;
      break;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        if (GetCapture() == m_hWnd) ReleaseCapture();
        POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(m_hWnd, &at);
        // Example: a press at (200,50) and a release at (202,52) moves less than 4 pixels both
        // ways, so it counts as a click and the bar stays put.
        if (std::abs(at.x - m_dragFrom.x) >= kDragStart ||
            std::abs(at.y - m_dragFrom.y) >= kDragStart)
          Drop(at);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels the drag without dropping the bar.
      m_dragging = false;
      break;
    case WM_LBUTTONDBLCLK: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!IsGrip(at)) break;
      if (m_side == DockSide::Floating)
        Dock(m_lastDocked);
      else
        Dock(DockSide::Floating);
      return 0;
    }
    default:
      break;
  }
  return Default();
}

bool CToolBar::LoadBitmap(UINT bitmapId, UINT disabledBitmapId) {
  m_bitmap = static_cast<HBITMAP>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(bitmapId),
                                             IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (!m_bitmap) return false;
  BITMAP bm{};
  GetObjectA(m_bitmap, sizeof bm, &bm);
  // One image per 16-pixel column, so a 160-pixel-wide bitmap gives 10 images.
  m_images = bm.bmWidth / 16;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(m_bitmap)};
  if (SendMessage(TB_ADDBITMAP, m_images, reinterpret_cast<LPARAM>(&add)) == -1) return false;
  if (disabledBitmapId == 0) return true;
  // The disabled pictures: the face colour of the mapped bitmap is transparent.
  auto disabled =
      static_cast<HBITMAP>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(disabledBitmapId),
                                      IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (!disabled) return false;
  m_disabledImages = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, m_images, 0);
  // ImageList_AddMasked returns the index of the first image it added. In a new list that index is
  // 0, so 0 means success and -1 means failure.
  const bool added = m_disabledImages && ImageList_AddMasked(m_disabledImages, disabled,
                                                             GetSysColor(COLOR_BTNFACE)) == 0;
  // The image list keeps its own copy of the pictures, so the loaded bitmap is freed either way.
  DeleteObject(disabled);
  if (!added) return false;
  SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabledImages));
  return true;
}

bool CToolBar::SetButtons(const UINT* ids, int count) {
  // m_ids keeps the ids in button order, so that index-based lookups such as HitTest and IsGrip
  // match the control's indices.
  m_ids.assign(ids, ids + count);
  std::vector<TBBUTTON> buttons(count);
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[i];
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator, iBitmap is its width in pixels.
      b.iBitmap = 6;
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.fsState = TBSTATE_ENABLED;
      // Buttons beyond the bitmap's image count fall back to picture 0. When no bitmap was loaded,
      // the indices are used as they are.
      b.iBitmap = image < m_images || m_images == 0 ? image : 0;
      ++image;
    }
  }
  if (!SendMessage(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons.data()))) return false;
  // TB_AUTOSIZE resizes the control to fit the buttons it now holds.
  SendMessage(TB_AUTOSIZE);
  return true;
}

int CToolBar::HitTest(POINT client) const {
  int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&client)));
  if (index < 0 || index >= ButtonCount() || m_ids[index] == 0) return -1;
  return index;
}

bool CToolBar::IsButtonEnabled(UINT id) const {
  return SendMessage(TB_ISBUTTONENABLED, id) != 0;
}

void CToolBar::UpdateCmdUI(CFrameWnd* target) {
  for (UINT id : m_ids) {
    if (id == 0) continue;
    ToolCmdUI ui(id);
    bool known = target->RouteUpdate(ui);
    // A command no target knows is shown disabled and unchecked. Messages are sent only when a
    // state changes, so idle passes do not repaint buttons needlessly.
    bool enabled = known && ui.m_enabled;
    if ((SendMessage(TB_ISBUTTONENABLED, id) != 0) != enabled)
      SendMessage(TB_ENABLEBUTTON, id, MAKELONG(enabled ? TRUE : FALSE, 0));
    bool checked = known && ui.m_check != 0;
    if ((SendMessage(TB_ISBUTTONCHECKED, id) != 0) != checked)
      SendMessage(TB_CHECKBUTTON, id, MAKELONG(checked ? TRUE : FALSE, 0));
  }
}

bool CStatusBar::Create(CWnd* parent, UINT barId) {
  EnsureCommonControls();
  m_barId = barId;
  return CreateEx(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_BOTTOM | SBARS_SIZEGRIP, 0,
                  0, 0, 0, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(barId)));
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    // A pane with an id takes its sample text from the string resource of that id. The separator
    // pane (id 0) has no sample, starts stretching and stays shown.
    Pane p{ids[i], ids[i] ? LoadStr(ids[i]) : std::string(), std::string(), 0, ids[i] == 0, true};
    // A missing string fails the call, leaving only the panes added so far.
    if (ids[i] && p.sample.empty()) return false;
    p.text = p.sample;
    m_panes.push_back(p);
  }
  RecalcWidths();
  for (size_t i = 0; i < m_panes.size(); ++i) SetPaneText(static_cast<int>(i), m_panes[i].text);
  return true;
}

void CStatusBar::SetFont(HFONT font) {
  m_font = font;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  RecalcWidths();
}

void CStatusBar::SetPaneStretch(int index, int minWidth) {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return;
  m_panes[index].stretch = true;
  m_panes[index].width = minWidth;
  RecalcWidths();
}

void CStatusBar::RecalcWidths() {
  if (!m_hWnd || m_panes.empty()) return;
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old =
      SelectObject(dc, m_font ? m_font : reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  std::vector<int> widths(m_panes.size());
  for (size_t i = 0; i < m_panes.size(); ++i) {
    Pane& p = m_panes[i];
    if (!p.stretch) {
      SIZE size{};
      GetTextExtentPoint32A(dc, p.sample.c_str(), static_cast<int>(p.sample.size()), &size);
      // Fixed panes are as wide as their sample text plus 8 pixels. A stretching pane keeps the
      // width it was given as its minimum.
      p.width = size.cx + 8;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  int fixed = 0;
  for (const Pane& p : m_panes) fixed += p.stretch ? 0 : p.width;
  int right = 0;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    int w = m_panes[i].width;
    // Example: a client width of 400 with fixed panes of 50 and 40 gives a stretching pane
    // max(min, 400-90-20) = 290, so the right edges are 290, 340 and -1.
    if (m_panes[i].stretch) w = std::max<int>(w, client.right - fixed - 20);
    right += w;
    // The last pane gets -1, so it reaches the right border of the bar.
    widths[i] = i + 1 == m_panes.size() ? -1 : right;
  }
  SendMessage(SB_SETPARTS, widths.size(), reinterpret_cast<LPARAM>(widths.data()));
}

void CStatusBar::SetPaneText(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return;
  m_panes[index].text = text;
  // Text set while a pane is hidden is stored only, and it appears once the pane's rule enables it
  // again.
  if (m_panes[index].shown) SendMessage(SB_SETTEXTA, index, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CStatusBar::GetPaneText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_panes.size())) return std::string();
  return m_panes[index].text;
}

bool CStatusBar::IsPaneShown(int index) const {
  return index >= 0 && index < static_cast<int>(m_panes.size()) && m_panes[index].shown;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}

void CStatusBar::UpdateCmdUI(CFrameWnd* target) {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    Pane& p = m_panes[i];
    if (p.id == 0) continue;
    ToolCmdUI ui(p.id);
    // A pane without a rule keeps its text; with one it shows its text while
    // enabled and is blank while disabled.
    if (!target->RouteUpdate(ui)) continue;
    if (ui.m_textSet) p.text = ui.m_text;
    bool shown = ui.m_enabled;
    // Resends the text only when visibility changes or the rule set new text.
    if (shown != p.shown || ui.m_textSet) {
      p.shown = shown;
      SendMessage(SB_SETTEXTA, i, reinterpret_cast<LPARAM>(shown ? p.text.c_str() : ""));
    }
  }
}

HFONT CreateStatusBarFont(bool newShell) {
  if (newShell) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // Returns null if the system metrics cannot be read.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return CreateFontIndirectA(&metrics.lfStatusFont);
    return nullptr;
  }
  return CreateFontA(8, 0, 0, 0, 300, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                     "MS Sans Serif");
}

}  // namespace fw
