// The "qxcolorgrid" window class. Its state record lives in the window's four
// extra bytes from WM_CREATE to WM_DESTROY.
#include "editor/options/ColourGrid.h"

#include <new>

#include "core/colourgrid/ColourGridLayout.h"
#include "editor/ledit/Ledit.h"

namespace qx {

namespace {

struct ColourGridState {
  int selected = 0;       // palette index 0..15
  bool tracking = false;  // the left button went down here and is not yet released
};

bool g_registered = false;

ColourGridState* StateOf(HWND window) {
  return reinterpret_cast<ColourGridState*>(GetWindowLongPtrA(window, 0));
}

// Only a grid's extra bytes hold a state record.
ColourGridState* GridStateOf(HWND window) {
  char name[32] = {};
  if (!IsWindow(window) || !GetClassNameA(window, name, sizeof name) ||
      lstrcmpiA(name, kColourGridClass) != 0)
    return nullptr;
  return StateOf(window);
}

SIZE ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

RECT ToRect(const GridRect& r) {
  return RECT{r.left, r.top, r.right, r.bottom};
}

RECT CellRect(HWND window, int index) {
  SIZE size = ClientSize(window);
  return ToRect(ColourGridCell(size.cx, size.cy, index));
}

void InvalidateCell(HWND window, int index) {
  RECT r = CellRect(window, index);
  InflateRect(&r, 1, 1);
  InvalidateRect(window, &r, FALSE);
}

void Notify(HWND window, const ColourGridState* state) {
  SendMessageA(GetParent(window), WM_QXCOLORGRID_SELECT, static_cast<WPARAM>(GetDlgCtrlID(window)),
               static_cast<LPARAM>(state->selected));
}

void Select(HWND window, ColourGridState* state, int index) {
  if (index == state->selected) return;
  InvalidateCell(window, state->selected);
  state->selected = index;
  InvalidateCell(window, index);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

// One-pixel lines along the top and left edges, then the bottom and right edges.
void Bevel(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void PaintCell(HDC dc, RECT r, int index, bool selected) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  FrameSolid(dc, r, selected ? frame : face);
  InflateRect(&r, -1, -1);
  Bevel(dc, r, selected ? highlight : shadow, highlight);
  InflateRect(&r, -1, -1);
  Bevel(dc, r, frame, selected ? frame : face);
  InflateRect(&r, -1, -1);
  if (r.right > r.left && r.bottom > r.top) FillSolid(dc, r, GetPaletteColour(index));
}

// The focus indicator runs 1 pixel inside the client edge. It is first erased
// with the background the client area is filled with, then drawn as a focus
// rectangle when the grid has the focus.
void PaintFocus(HWND window, HDC dc) {
  RECT r;
  GetClientRect(window, &r);
  InflateRect(&r, -1, -1);
  if (r.right <= r.left || r.bottom <= r.top) return;
  FrameSolid(dc, r, GetSysColor(COLOR_BTNFACE));
  if (GetFocus() == window) DrawFocusRect(dc, &r);
}

void RedrawFocus(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return;
  PaintFocus(window, dc);
  ReleaseDC(window, dc);
}

// ---- message handlers

LRESULT OnCreate(HWND window) {
  auto* state = new (std::nothrow) ColourGridState;
  if (!state) return -1;
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
  return 0;
}

void OnDestroy(HWND window, ColourGridState* state) {
  SetWindowLongPtrA(window, 0, 0);
  delete state;
}

void OnPaint(HWND window, ColourGridState* state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  for (int i = 0; i < kGridCells; ++i) PaintCell(dc, CellRect(window, i), i, i == state->selected);
  PaintFocus(window, dc);
  EndPaint(window, &ps);
}

bool OnKeyDown(HWND window, ColourGridState* state, WPARAM key) {
  GridKey gridKey;
  switch (key) {
    case VK_SPACE:
      gridKey = GridKey::Space;
      break;
    case VK_RIGHT:
      gridKey = GridKey::Right;
      break;
    case VK_LEFT:
      gridKey = GridKey::Left;
      break;
    case VK_UP:
      gridKey = GridKey::Up;
      break;
    case VK_DOWN:
      gridKey = GridKey::Down;
      break;
    case VK_HOME:
      gridKey = GridKey::Home;
      break;
    case VK_END:
      gridKey = GridKey::End;
      break;
    default:
      return false;
  }
  Select(window, state, ColourGridKeyTarget(state->selected, gridKey));
  // Every handled key commits, even when the selection stayed where it was.
  Notify(window, state);
  return true;
}

int IndexAt(HWND window, LPARAM point) {
  SIZE size = ClientSize(window);
  return ColourGridHitTest(size.cx, size.cy, static_cast<short>(LOWORD(point)),
                           static_cast<short>(HIWORD(point)));
}

void OnLButtonDown(HWND window, ColourGridState* state, LPARAM point) {
  Select(window, state, IndexAt(window, point));
  SetFocus(window);
  SetCapture(window);
  state->tracking = true;
}

void OnMouseMove(HWND window, ColourGridState* state, LPARAM point) {
  if (state->tracking) Select(window, state, IndexAt(window, point));
}

void OnLButtonUp(HWND window, ColourGridState* state) {
  if (!state->tracking) return;
  Notify(window, state);
  state->tracking = false;
  if (GetCapture() == window) ReleaseCapture();
}

// Losing the capture to another window ends a drag without committing it, so a
// later move with the button up does not drag the selection along.
void OnCaptureChanged(ColourGridState* state) {
  state->tracking = false;
}

LRESULT CALLBACK ColourGridProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return OnCreate(window);
  ColourGridState* state = StateOf(window);
  if (!state) return DefWindowProcA(window, msg, wp, lp);
  switch (msg) {
    case WM_DESTROY:
      OnDestroy(window, state);
      return 0;
    case WM_PAINT:
      OnPaint(window, state);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      RedrawFocus(window);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (OnKeyDown(window, state, wp)) return 0;
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(window, state, lp);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, state, lp);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(window, state);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(state);
      return 0;
  }
  return DefWindowProcA(window, msg, wp, lp);
}

}  // namespace

bool RegisterColourGrid(HINSTANCE instance) {
  if (g_registered) return true;
  WNDCLASSA wc = {};
  wc.style = 0;
  wc.lpfnWndProc = ColourGridProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kColourGridClass;
  g_registered = RegisterClassA(&wc) != 0;
  return g_registered;
}

void UnregisterColourGrid(HINSTANCE instance) {
  // While grid windows exist the class stays registered (and so does the flag).
  if (g_registered && UnregisterClassA(kColourGridClass, instance)) g_registered = false;
}

void SetColourGridSelection(HWND window, int index) {
  ColourGridState* state = GridStateOf(window);
  if (!state || index < 0 || index >= kGridCells) return;
  Select(window, state, index);
}

int GetColourGridSelection(HWND window) {
  ColourGridState* state = GridStateOf(window);
  return state ? state->selected : -1;
}

}  // namespace qx
