// "DivArirLClass": the list of the variables window. It draws the rows of
// the variable tree itself (scope label, rules, text indented by depth),
// scrolls, selects, and expands or collapses rows.
#include <windows.h>

#include <algorithm>

#include "editor/variables/VariablesInternal.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/variables_ids.h"

namespace qx {

namespace {

// Implements the list child window that shows Vars().tree. Rebuild copies the tree's flattened
// rows, clamps the selection and scroll ranges, and invalidates the window; OnPaint then draws the
// visible rows itself, with scope labels in a left column and row text indented by level and
// shifted by the horizontal offset. The keyboard, mouse and scroll-bar handlers only move top,
// selected and xOffset through ScrollTo, ScrollSideways and Select. Enter or a double click calls
// ToggleRow, which changes the tree and rebuilds. ListState lives in GWLP_USERDATA from WM_CREATE
// to WM_NCDESTROY, and the frame calls VariablesListChanged whenever the tree changes.
constexpr int kMaxScrollWidth = 5200;

// Per-list data; rows point into the tree and are replaced by Rebuild whenever the frame reports a
// change.
struct ListState {
  HWND hwnd = nullptr;
  HWND frame = nullptr;
  VariablesListParams params{};
  // Scope labels loaded once at creation and cut to 9 characters.
  std::string labels[vars::kScopeCount];
  std::vector<vars::VariableNode*> rows;
  int top = 0;        // first visible row
  int selected = -1;  // selected row
  int xOffset = 0;    // horizontal scroll position in pixels
  // Only grows, up to kMaxScrollWidth; it is measured while painting, so rows that were never
  // painted don't count.
  int widest = 0;     // widest row seen, in pixels
  bool focus = false;
};

ListState* State(HWND hwnd) {
  return reinterpret_cast<ListState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Counts whole rows only, and never fewer than 1; for example, a 110-pixel-high client with
// 20-pixel rows gives 5.
int VisibleRows(const ListState& state) {
  RECT r;
  GetClientRect(state.hwnd, &r);
  return std::max(1, static_cast<int>(r.bottom) / std::max(1, state.params.rowHeight));
}

int ClientWidth(const ListState& state) {
  RECT r;
  GetClientRect(state.hwnd, &r);
  return r.right;
}

int Indent(const ListState& state) {
  return 2 * state.params.margin;
}

// For example, scopeWidth 60, margin 7 and level 2 put the text at 60 + 7 + 28 = 95 pixels before
// horizontal scrolling.
int TextLeft(const ListState& state, const vars::VariableNode& node) {
  return state.params.scopeWidth + state.params.margin + node.level * Indent(state);
}

void UpdateVerticalRange(ListState& state) {
  const int count = static_cast<int>(state.rows.size());
  // The last valid top leaves a full page of rows, so 12 rows with 5 visible allow a top of 0 to
  // 7; SIF_DISABLENOSCROLL keeps the bar shown but disabled when everything fits.
  const int maximum = std::max(0, count - VisibleRows(state));
  if (maximum == 0) state.top = 0;
  state.top = std::min(state.top, maximum);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL, 0, maximum, 0, state.top, 0};
  SetScrollInfo(state.hwnd, SB_VERT, &si, TRUE);
}

void UpdateHorizontalRange(ListState& state) {
  // The range is the capped widest row less the client width: widest 600 in a 400-pixel client
  // scrolls from 0 to 200. The offset is pulled back when the window grows.
  const int maximum = std::max(0, std::min(state.widest, kMaxScrollWidth) - ClientWidth(state));
  state.xOffset = std::min(state.xOffset, maximum);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL, 0, maximum, 0,
                state.xOffset, 0};
  SetScrollInfo(state.hwnd, SB_HORZ, &si, TRUE);
}

// Clamps exactly as UpdateVerticalRange does and repaints only when top actually changes.
void ScrollTo(ListState& state, int top) {
  const int maximum = std::max(0, static_cast<int>(state.rows.size()) - VisibleRows(state));
  top = std::max(0, std::min(top, maximum));
  if (top == state.top) return;
  state.top = top;
  SetScrollPos(state.hwnd, SB_VERT, top, TRUE);
  InvalidateRect(state.hwnd, nullptr, TRUE);
}

void ScrollSideways(ListState& state, int x) {
  const int maximum = std::max(0, std::min(state.widest, kMaxScrollWidth) - ClientWidth(state));
  x = std::max(0, std::min(x, maximum));
  if (x == state.xOffset) return;
  state.xOffset = x;
  SetScrollPos(state.hwnd, SB_HORZ, x, TRUE);
  InvalidateRect(state.hwnd, nullptr, TRUE);
}

void Select(ListState& state, int row) {
  if (state.rows.empty()) return;
  // Out-of-range rows clamp to the first or last row, so page keys from no selection (-1) still
  // land on a row. The view scrolls just far enough to show it: top 0, 5 visible rows and row 7
  // give top 3.
  row = std::max(0, std::min(row, static_cast<int>(state.rows.size()) - 1));
  state.selected = row;
  const int visible = VisibleRows(state);
  if (row < state.top) ScrollTo(state, row);
  else if (row >= state.top + visible) ScrollTo(state, row - visible + 1);
  InvalidateRect(state.hwnd, nullptr, TRUE);
}

int RowAt(const ListState& state, int y) {
  // The y check is needed because integer division rounds toward zero, so a small negative y would
  // still map to row top; rows past the end give -1.
  const int row = state.top + y / std::max(1, state.params.rowHeight);
  return (y >= 0 && row < static_cast<int>(state.rows.size())) ? row : -1;
}

void Rebuild(ListState& state) {
  // The selection is kept as an index; after the tree shrinks, it moves to the new last row, or to
  // -1 when nothing is left.
  state.rows = Vars().tree.Rows();
  if (state.selected >= static_cast<int>(state.rows.size())) {
    state.selected = static_cast<int>(state.rows.size()) - 1;
  }
  UpdateVerticalRange(state);
  UpdateHorizontalRange(state);
  InvalidateRect(state.hwnd, nullptr, TRUE);
}

// Expands or collapses a row (with the wait cursor), reporting a refusal.
void ToggleRow(ListState& state, int row) {
  // Out-of-range rows, including -1 when nothing is selected, and non-expandable nodes are
  // ignored.
  if (row < 0 || row >= static_cast<int>(state.rows.size())) return;
  vars::VariableNode* node = state.rows[static_cast<size_t>(row)];
  if (!node->Expandable()) return;
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  VariablesModule& vars = Vars();
  const vars::ExpandResult result = vars.tree.Toggle(node);
  // Only a successful expansion formats the new rows; the wait cursor covers both Toggle and the
  // formatting.
  if (result == vars::ExpandResult::Expanded) vars.tree.FormatRows();
  SetCursor(old);
  if (result == vars::ExpandResult::Expanded || result == vars::ExpandResult::Collapsed) {
    // The expanded node's own text shows its state.
    Rebuild(state);
    return;
  }
  // Of the other results, only too many items and too large show a message, owned by the frame;
  // any other result is ignored silently.
  UINT message = 0;
  if (result == vars::ExpandResult::TooManyItems) message = IDS_TOO_MANY_EXPANDED;
  if (result == vars::ExpandResult::TooLarge) message = IDS_VARIABLE_TOO_LARGE;
  if (message != 0) {
    fw::ShowMessageBox(state.frame, fw::LoadStr(message).c_str(),
                       fw::LoadStr(IDS_VARIABLES_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

bool OnCreate(HWND hwnd, const CREATESTRUCTA& cs) {
  auto* state = new ListState;
  state->hwnd = hwnd;
  state->frame = cs.hwndParent;
  // lpCreateParams points at the caller's VariablesListParams, which exists only while
  // CreateWindowExA runs, so the values are copied here.
  state->params = *static_cast<const VariablesListParams*>(cs.lpCreateParams);
  for (int k = 0; k < vars::kScopeCount; ++k) {
    state->labels[k] = fw::LoadStr(static_cast<UINT>(vars::kScopes[k].labelString)).substr(0, 9);
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  // Rebuild sets the initial rows and scroll ranges from the tree's current state.
  Rebuild(*state);
  return true;
}

void OnPaint(ListState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(state.hwnd, &ps);
  RECT client;
  GetClientRect(state.hwnd, &client);
  HGDIOBJ oldFont = SelectObject(dc, state.params.font);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  const int h = state.params.rowHeight;
  const int scopeWidth = state.params.scopeWidth;
  const bool enabled = IsWindowEnabled(state.hwnd) != FALSE;
  const COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  // One row beyond the whole visible rows is drawn, so a partly visible last row still appears.
  const int last = std::min(static_cast<int>(state.rows.size()), state.top + VisibleRows(state) + 1);
  int widest = state.widest;
  for (int row = state.top; row < last; ++row) {
    const vars::VariableNode& node = *state.rows[static_cast<size_t>(row)];
    const int y = (row - state.top) * h;
    // A rule and the scope label mark the first row of each run of one scope; the very first row
    // gets no rule above it.
    if (row == 0 || state.rows[static_cast<size_t>(row - 1)]->scope != node.scope) {
      if (row > 0) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, client.right, y);
      }
      SetTextColor(dc, text);
      const std::string& label = state.labels[node.scope];
      TextOutA(dc, state.params.margin, y + 2, label.c_str(), static_cast<int>(label.size()));
    }
    const int left = TextLeft(state, node);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, node.text.c_str(), static_cast<int>(node.text.size()), &size);
    // Row width is measured as each row is drawn; the new maximum is applied after EndPaint, so
    // the scroll range is updated outside the paint.
    widest = std::max(widest, left + static_cast<int>(size.cx) + state.params.margin);
    // The highlight and text are clipped to the right of the scope column's rule, so horizontally
    // scrolled text never covers the labels.
    RECT clip{scopeWidth + 1, y, client.right, y + h};
    // The selection is highlighted only while the list has focus.
    if (state.focus && row == state.selected) {
      FillRect(dc, &clip, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text);
    }
    ExtTextOutA(dc, left - state.xOffset, y + 2, ETO_CLIPPED, &clip, node.text.c_str(),
                static_cast<UINT>(node.text.size()), nullptr);
  }
  // The column rule is drawn over the full client height after the rows.
  MoveToEx(dc, scopeWidth, 0, nullptr);
  LineTo(dc, scopeWidth, client.bottom);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
  EndPaint(state.hwnd, &ps);
  if (widest != state.widest) {
    state.widest = std::min(widest, kMaxScrollWidth);
    UpdateHorizontalRange(state);
  }
}

// A line moves one row and a page moves one page of whole rows; SB_BOTTOM passes the row count and
// lets ScrollTo clamp it.
void OnVScroll(ListState& state, int code) {
  const int page = VisibleRows(state);
  switch (code) {
    case SB_LINEUP: ScrollTo(state, state.top - 1); break;
    case SB_LINEDOWN: ScrollTo(state, state.top + 1); break;
    case SB_PAGEUP: ScrollTo(state, state.top - page); break;
    case SB_PAGEDOWN: ScrollTo(state, state.top + page); break;
    case SB_TOP: ScrollTo(state, 0); break;
    case SB_BOTTOM: ScrollTo(state, static_cast<int>(state.rows.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The track position is read with GetScrollInfo because wp carries only 16 bits of it.
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(state.hwnd, SB_VERT, &si);
      ScrollTo(state, si.nTrackPos);
      break;
    }
    default: break;
  }
}

void OnHScroll(ListState& state, int code) {
  // A line is one average character width, and a page is one client width.
  const int step = state.params.margin;
  switch (code) {
    case SB_LINELEFT: ScrollSideways(state, state.xOffset - step); break;
    case SB_LINERIGHT: ScrollSideways(state, state.xOffset + step); break;
    case SB_PAGELEFT: ScrollSideways(state, state.xOffset - ClientWidth(state)); break;
    case SB_PAGERIGHT: ScrollSideways(state, state.xOffset + ClientWidth(state)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(state.hwnd, SB_HORZ, &si);
      ScrollSideways(state, si.nTrackPos);
      break;
    }
    default: break;
  }
}

void OnKeyDown(ListState& state, UINT key) {
  const int page = VisibleRows(state);
  const int count = static_cast<int>(state.rows.size());
  switch (key) {
    case VK_RETURN: ToggleRow(state, state.selected); break;
    case VK_UP:
      // When the first row or no row is selected, Up scrolls the view instead of moving the
      // selection.
      if (state.selected <= 0) ScrollTo(state, state.top - 1);
      else Select(state, state.selected - 1);
      break;
    // From no selection (-1), Down selects row 0.
    case VK_DOWN: Select(state, state.selected + 1); break;
    case VK_PRIOR: Select(state, state.selected - page); break;
    case VK_NEXT: Select(state, state.selected + page); break;
    case VK_HOME: Select(state, 0); break;
    case VK_END: Select(state, count - 1); break;
    case VK_LEFT: OnHScroll(state, SB_LINELEFT); break;
    case VK_RIGHT: OnHScroll(state, SB_LINERIGHT); break;
    default: break;
  }
}

void OnLButtonDown(ListState& state, int y) {
  // Taking focus turns on the selection highlight.
  SetFocus(state.hwnd);
  const int row = RowAt(state, y);
  if (row >= 0) Select(state, row);
}

void OnLButtonDblClk(ListState& state, int y) {
  const int row = RowAt(state, y);
  if (row < 0) return;
  // Double clicks arrive only because the class has CS_DBLCLKS; the row is selected before it is
  // toggled.
  Select(state, row);
  ToggleRow(state, row);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    return OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lp)) ? 0 : -1;
  }
  ListState* state = State(hwnd);
  if (msg == WM_NCDESTROY) {
    // The user data is cleared before the state is freed, so later messages take the default path;
    // if creation failed before the state was stored, state is null and the delete does nothing.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    delete state;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  if (state == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT:
      OnPaint(*state);
      return 0;
    case WM_SIZE:
      UpdateVerticalRange(*state);
      UpdateHorizontalRange(*state);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_VSCROLL:
      OnVScroll(*state, LOWORD(wp));
      return 0;
    case WM_HSCROLL:
      OnHScroll(*state, LOWORD(wp));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(*state, static_cast<UINT>(wp));
      return 0;
    case WM_LBUTTONDOWN:
      // y is taken as signed, so a point above the client area is negative and RowAt rejects it.
      OnLButtonDown(*state, static_cast<short>(HIWORD(lp)));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(*state, static_cast<short>(HIWORD(lp)));
      return 0;
    case WM_RBUTTONUP: {
      POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ClientToScreen(hwnd, &at);
      // The popup is owned by the frame, so its commands reach the frame's OnCommand.
      ShowVariablesPopup(state->frame, at);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes repaint the list because the highlight depends on focus.
      state->focus = (msg == WM_SETFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      // The enabled state chooses between normal and grey text, so enabling or disabling the list
      // repaints it.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      // Asks for the arrow keys and all other keys, so a dialog-style host passes them here
      // instead of using them for navigation.
      return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

bool RegisterVariablesListClass(HINSTANCE instance) {
  WNDCLASSA list;
  memset(&list, 0, sizeof list);
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which toggles rows.
  list.style = CS_DBLCLKS;
  list.lpfnWndProc = ListProc;
  list.hInstance = instance;
  list.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  list.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  list.lpszClassName = kVariablesListClass;
  return RegisterWindowClassOnce(list);
}

void UnregisterVariablesListClass(HINSTANCE instance) {
  UnregisterOwnClass(instance, kVariablesListClass, ListProc);
}

HWND CreateVariablesList(HWND frame, HINSTANCE instance, const VariablesListParams& params) {
  // The copy lives until CreateWindowExA returns, which covers WM_CREATE, where OnCreate copies it
  // again. The 10 by 10 size is temporary; the frame's OnSize sets the real position and size.
  VariablesListParams copy = params;
  return CreateWindowExA(0, kVariablesListClass, "",
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                         params.margin + 1, params.rowHeight + 1, 10, 10, frame, nullptr, instance,
                         &copy);
}

void VariablesListChanged(HWND list) {
  // Does nothing for a window without state.
  if (ListState* state = State(list)) Rebuild(*state);
}

int VariablesListRowHeight(HWND list) {
  ListState* state = State(list);
  return state != nullptr ? state->params.rowHeight : 0;
}

}  // namespace qx
