// "DivArirFClass": the variables window's frame. It holds the column titles
// and the list window, the popup menu of scopes, and stores its placement in
// the settings file when it is destroyed.
#include <windows.h>

#include <algorithm>

#include "core/variables/Placement.h"
#include "editor/debug/EngineApi.h"
#include "editor/variables/VariablesInternal.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/App.h"
#include "fw/Strings.h"
#include "resources/variables_ids.h"

namespace qx {

namespace {

// Creates and runs the single variables window: a top-level frame that paints two column titles
// above a child list window, and on an old shell also draws its own caption bar and system-menu
// box inside its client area. The process-wide VariablesModule from Vars() ties the parts
// together: the frame and list handles, the scope mask, the engine reader and the variable tree
// the list reads its rows from. FrameProc keeps a FrameState per frame in GWLP_USERDATA from
// WM_CREATE to WM_NCDESTROY, while the exported functions below act on Vars().frame and
// Vars().list. Scope commands from the popup flip a mask bit and go through
// ApplyVariableScopeMask, which reshapes the tree and tells the list to rebuild. On destroy the
// frame writes its normal placement to the profile, and InitialRect reads it back for the next
// CreateVariableWindow.
constexpr char kPlacementSection[] = "QX Misc Options";
// The profile section and key under which StorePlacement writes the placement string and
// InitialRect reads it back.
constexpr char kPlacementKey[] = "WatchWindowSizePos";
// Gap in pixels between the caption, or the client top when there is none, and the column titles.
constexpr int kTopMargin = 4;
// Window size used when no usable stored placement exists; see InitialRect.
constexpr int kDefaultWidth = 200;
constexpr int kDefaultHeight = 160;
// Styles for the new-shell frame; CreateVariableWindow clears WS_VISIBLE from whichever style it
// uses, so the window appears only through ShowWindow.
constexpr DWORD kToolWindowStyle = 0x94CC0200;
constexpr DWORD kToolWindowExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;  // 0x180
// Old-shell style; the window gets no title text, since the frame paints its own caption from
// FrameState::caption.
constexpr DWORD kOldShellStyle = 0x80840000;

// Per-frame data reached through GWLP_USERDATA: allocated in OnCreate and freed, together with
// both fonts, in OnNcDestroy.
struct FrameState {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  HWND list = nullptr;
  HFONT font = nullptr;      // the list font
  HFONT boldFont = nullptr;  // column titles
  // rowHeight and margin come from the list font's metrics in OnCreate and are passed to the list
  // unchanged; scopeWidth is the scope column's width including one margin on each side.
  int rowHeight = 0;
  int margin = 0;
  int scopeWidth = 0;
  // Minimum outer window size, reported on WM_GETMINMAXINFO.
  POINT minTrack{0, 0};
  // Old shell: the height of the caption the frame draws itself at the top
  // of its client area (0 with a system caption), and its text.
  int captionHeight = 0;
  std::string caption;
  std::string scopeTitle;
  std::string variableTitle;
};

// Null before OnCreate stores the state and after OnNcDestroy clears it, so every caller must
// check.
FrameState* State(HWND hwnd) {
  return reinterpret_cast<FrameState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The variable-width system font as the engine adjusts it.
HFONT CreateListFont(int weight) {
  // Starts from the stock system font's LOGFONT, lets the engine overwrite it when
  // EngGetDisplayFont is available, and then forces the weight only when one is given, so 0 keeps
  // whatever weight the engine chose.
  LOGFONTA font;
  memset(&font, 0, sizeof font);
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
  if (Eng().EngGetDisplayFont != nullptr) Eng().EngGetDisplayFont(Vars().engineHandle, &font);
  if (weight != 0) font.lfWeight = weight;
  // Guarantees the face name is terminated whatever the engine wrote into it.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return CreateFontIndirectA(&font);
}

// Width in pixels of text in the given font; the DC's previous font is restored, so the caller's
// selection is unchanged.
int TextWidth(HDC dc, HFONT font, const std::string& text) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return size.cx;
}

// A string resource cut to room - 1 characters, as if it had to fit a buffer of room chars; for
// example, room 15 keeps at most 14 characters.
std::string LoadCut(UINT id, size_t room) {
  std::string text = fw::LoadStr(id);
  if (text.size() > room - 1) text.resize(room - 1);
  return text;
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

bool OnCreate(HWND hwnd, const CREATESTRUCTA& cs) {
  // The state is stored before anything can fail, so an early return below still leaves it for
  // OnNcDestroy to free.
  auto* state = new FrameState;
  state->hwnd = hwnd;
  state->owner = cs.hwndParent;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  state->font = CreateListFont(0);
  state->boldFont = CreateListFont(FW_BOLD);
  // Only the old shell gets a self-drawn caption; with a system caption, captionHeight stays 0,
  // and every layout below uses that to skip it.
  if (!Vars().newShell) {
    state->captionHeight = GetSystemMetrics(SM_CYSMCAPTION);
    state->caption = LoadCut(IDS_VARIABLES_TITLE, 25);
  }
  state->scopeTitle = LoadCut(IDS_COLUMN_SCOPE, 15);
  state->variableTitle = LoadCut(IDS_COLUMN_VARIABLE, 15);

  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, state->font);
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  // Four extra pixels per row; for example, a font with tmHeight 16 gives rows of 20 pixels, and
  // the list draws text 2 pixels below each row's top.
  state->rowHeight = metrics.tmHeight + 4;
  // Clamped to 1 so that the margins and the list's indent step of two margins never vanish.
  state->margin = std::max<int>(1, metrics.tmAveCharWidth);
  // The scope column holds the widest of its title and the four labels.
  int widest = TextWidth(dc, state->boldFont, state->scopeTitle);
  // Labels are measured in the regular font and the title in bold, matching how the list and
  // OnPaint draw them; LoadCut(..., 10) keeps 9 characters, the same cut the list applies to its
  // labels.
  for (const vars::ScopeInfo& scope : vars::kScopes) {
    widest = std::max(widest, TextWidth(dc, state->font, LoadCut(scope.labelString, 10)));
  }
  state->scopeWidth = widest + 2 * state->margin;
  const int variableWidth = TextWidth(dc, state->boldFont, state->variableTitle);
  ReleaseDC(hwnd, dc);

  // The list copies these values in its own WM_CREATE, so the frame and the list share one font
  // and one geometry.
  VariablesListParams params{state->font, state->rowHeight, state->margin, state->scopeWidth};
  state->list = CreateVariablesList(hwnd, cs.hInstance, params);
  // Returning false makes WM_CREATE answer -1, so CreateWindowExA fails and WM_NCDESTROY still
  // releases the state and fonts.
  if (state->list == nullptr) return false;
  Vars().list = state->list;

  // Wide enough for both titles, high enough for four rows.
  RECT client{0, 0, state->margin + state->scopeWidth + variableWidth + 3 * state->margin,
              state->captionHeight + kTopMargin + state->rowHeight + 4 * state->rowHeight +
                  state->margin + 2};
  // For example, margin 7, scopeWidth 60 and variableWidth 50 give a client width of 7 + 60 + 50 +
  // 21 = 138; with no caption and 20-pixel rows, the height is 4 + 20 + 80 + 7 + 2 = 113.
  // AdjustWindowRectEx then adds the borders and caption for the frame's actual styles.
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
  state->minTrack = POINT{client.right - client.left, client.bottom - client.top};
  return true;
}

// Places the list below the title row, one pixel inside the margins, leaving room for the border
// OnPaint draws; for example, width 300 and margin 7 give x 8 and a list width of 300 - 8 - 7 - 1
// = 284. Both sizes clamp at 0 when the frame is smaller than its margins.
void OnSize(FrameState& state, int width, int height) {
  // Sizing messages can arrive before OnCreate has made the list.
  if (state.list == nullptr) return;
  const int x = state.margin + 1;
  const int y = state.captionHeight + state.rowHeight + 1;
  MoveWindow(state.list, x, y, std::max(0, width - x - state.margin - 1),
             std::max(0, height - y - state.margin - 1), TRUE);
  // The sunken border drawn around the list moves with it.
  InvalidateRect(state.hwnd, nullptr, TRUE);
}

// Old shell: the caption bar across the top of the client area, with the
// system-menu box at its left.
RECT CaptionRect(const FrameState& state) {
  RECT r{0, 0, 0, 0};
  GetClientRect(state.hwnd, &r);
  r.bottom = state.captionHeight;
  return r;
}

// A square of captionHeight at the top-left corner of the client area; PaintCaption and
// OnNcHitTest use the same rectangle.
RECT SystemMenuBox(const FrameState& state) {
  return RECT{0, 0, state.captionHeight, state.captionHeight};
}

void PaintCaption(FrameState& state, HDC dc) {
  RECT bar = CaptionRect(state);
  // The bar's colours follow activation; WM_ACTIVATE invalidates the bar, so it is repainted when
  // activation changes.
  const bool active = GetActiveWindow() == state.hwnd;
  FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  // The box: a raised button with the bar of a system menu.
  RECT box = SystemMenuBox(state);
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
  const int h = state.captionHeight;
  // A bar two pixels high across the middle half of the box; for example, captionHeight 16 gives
  // the rectangle from 4,7 to 12,9.
  RECT glyph{h / 4, h / 2 - 1, h - h / 4, h / 2 + 1};
  FillRect(dc, &glyph, GetSysColorBrush(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, state.boldFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text = bar;
  // The caption text starts one margin right of the box and is vertically centred; it ends in an
  // ellipsis when the window is too narrow.
  text.left = box.right + state.margin;
  DrawTextA(dc, state.caption.c_str(), static_cast<int>(state.caption.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, old);
}

// Paints only what the frame itself owns: the optional caption, the two bold column titles and the
// border around the list. The rows are painted by the list window.
void OnPaint(FrameState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(state.hwnd, &ps);
  if (state.captionHeight > 0) PaintCaption(state, dc);
  const int top = state.captionHeight + kTopMargin;
  HGDIOBJ old = SelectObject(dc, state.boldFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TextOutA(dc, state.margin, top, state.scopeTitle.c_str(),
           static_cast<int>(state.scopeTitle.size()));
  // The variable title starts where the list's text column starts: one margin, then the scope
  // column, then one more margin.
  TextOutA(dc, state.margin + state.scopeWidth + state.margin, top, state.variableTitle.c_str(),
           static_cast<int>(state.variableTitle.size()));
  SelectObject(dc, old);
  // A sunken border around the list.
  if (state.list != nullptr) {
    RECT r;
    GetWindowRect(state.list, &r);
    // Converts the list's screen rectangle to frame client coordinates; one pixel outward, the
    // border lands in the gap OnSize leaves around the list.
    MapWindowPoints(nullptr, state.hwnd, reinterpret_cast<POINT*>(&r), 2);
    InflateRect(&r, 1, 1);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
  EndPaint(state.hwnd, &ps);
}

void OnGetMinMaxInfo(FrameState& state, MINMAXINFO* info) {
  info->ptMinTrackSize = state.minTrack;
}

void OnCommand(FrameState& state, UINT id) {
  // Popup commands arrive here; a scope command XORs that scope's code into the mask, so a set bit
  // is cleared and a clear bit is set, and the result goes through ApplyVariableScopeMask. Ids
  // other than the scope commands and the hide command are ignored.
  for (const vars::ScopeInfo& scope : vars::kScopes) {
    if (static_cast<UINT>(scope.command) == id) {
      ApplyVariableScopeMask(static_cast<uint16_t>(Vars().mask ^ scope.code));
      return;
    }
  }
  if (id == ID_VARIABLES_HIDE) ShowWindow(state.hwnd, SW_HIDE);
}

// Old shell: the caption moves the window, the box opens the system menu.
LRESULT OnNcHitTest(FrameState& state, WPARAM wp, LPARAM lp) {
  // The default handler decides first; only a point it reports as plain client area, and only with
  // a self-drawn caption, is refined into the system-menu box or the caption bar, so the system
  // moves the window when the bar is dragged.
  const LRESULT hit = DefWindowProcA(state.hwnd, WM_NCHITTEST, wp, lp);
  if (state.captionHeight == 0 || hit != HTCLIENT) return hit;
  // These are screen coordinates, taken as signed so that positions left of or above the primary
  // monitor stay negative.
  POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ScreenToClient(state.hwnd, &at);
  const RECT box = SystemMenuBox(state);
  if (PtInRect(&box, at)) return HTSYSMENU;
  const RECT bar = CaptionRect(state);
  return PtInRect(&bar, at) ? HTCAPTION : HTCLIENT;
}

// Only the three commands of CreateVariablesSystemMenu act; the 0 returned when the menu is
// dismissed falls through. Move and size are posted as WM_SYSCOMMAND, so the default window
// procedure runs its own move or size loop after the menu has closed.
void OnSystemMenuCommand(FrameState& state, UINT command) {
  if (command == SC_CLOSE) {
    PostMessageA(state.hwnd, WM_CLOSE, 0, 0);
  } else if (command == SC_MOVE || command == SC_SIZE) {
    PostMessageA(state.hwnd, WM_SYSCOMMAND, command, 0);
  }
}

void ShowSystemMenu(FrameState& state) {
  HMENU menu = CreateVariablesSystemMenu();
  if (menu == nullptr) return;
  // The menu opens below the box, at the bottom-left of the caption bar; TPM_RETURNCMD makes
  // TrackPopupMenu return the chosen id instead of sending it, and the menu is destroyed before
  // the command is acted on.
  POINT at{0, state.captionHeight};
  ClientToScreen(state.hwnd, &at);
  const UINT command = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTBUTTON, at.x,
      at.y, 0, state.hwnd, nullptr));
  DestroyMenu(menu);
  OnSystemMenuCommand(state, command);
}

void OnClose(FrameState& state) {
  // The owner hears of it first, so that it can update its state.
  if (state.owner != nullptr && Vars().closedMessage != 0) {
    SendMessageA(state.owner, Vars().closedMessage, 0, 0);
  }
  // The frame is destroyed, not hidden; the next CreateVariableWindow creates a new one.
  DestroyWindow(state.hwnd);
}

// Saves the show state and rcNormalPosition, so a window closed while minimised or maximised still
// stores its restored size. Nothing is written without an application object or when the placement
// can't be read.
void StorePlacement(HWND hwnd) {
  fw::CWinApp* app = fw::AfxGetApp();
  if (app == nullptr) return;
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  if (!GetWindowPlacement(hwnd, &wp)) return;
  const RECT& r = wp.rcNormalPosition;
  const std::string value = vars::FormatPlacement(static_cast<int>(wp.showCmd), r.left, r.top,
                                                  r.right - r.left, r.bottom - r.top);
  app->WriteProfileString(kPlacementSection, kPlacementKey, value.c_str());
}

void OnDestroy(FrameState& state) {
  StorePlacement(state.hwnd);
  VariablesModule& vars = Vars();
  // Only the tracked frame clears the shared handles and the tree, so later calls that check
  // Vars().frame or Vars().list find nothing.
  if (vars.frame == state.hwnd) {
    vars.frame = nullptr;
    vars.list = nullptr;
    vars.tree.Clear();
  }
}

void OnNcDestroy(HWND hwnd) {
  FrameState* state = State(hwnd);
  // The user data is cleared before the state is freed, so any later message to this handle finds
  // no state and goes to DefWindowProcA.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  if (state == nullptr) return;
  if (state->font) DeleteObject(state->font);
  if (state->boldFont) DeleteObject(state->boldFont);
  delete state;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_CREATE and WM_NCDESTROY are handled before the state lookup, because at those points the
  // state does not exist yet or is about to go; messages that arrive before WM_CREATE find no
  // state and get default handling.
  if (msg == WM_CREATE) {
    return OnCreate(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lp)) ? 0 : -1;
  }
  if (msg == WM_NCDESTROY) {
    OnNcDestroy(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  FrameState* state = State(hwnd);
  if (state == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SIZE:
      OnSize(*state, LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_PAINT:
      OnPaint(*state);
      return 0;
    case WM_SETFOCUS:
      // Keyboard focus passes to the list, which highlights its selection only while it has focus.
      if (state->list != nullptr) SetFocus(state->list);
      return 0;
    case WM_SYSCOLORCHANGE:
      // Both windows paint with system colours read at paint time, so both are redrawn.
      InvalidateRect(hwnd, nullptr, TRUE);
      if (state->list != nullptr) InvalidateRect(state->list, nullptr, TRUE);
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*state, reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    case WM_RBUTTONUP: {
      // A right click in the frame opens the same scope menu as a right click in the list.
      POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ClientToScreen(hwnd, &at);
      ShowVariablesPopup(hwnd, at);
      return 0;
    }
    case WM_COMMAND:
      OnCommand(*state, LOWORD(wp));
      return 0;
    case WM_CLOSE:
      OnClose(*state);
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(*state, wp, lp);
    case WM_NCLBUTTONDOWN:
      // With a self-drawn caption, a click on the box that OnNcHitTest reported as HTSYSMENU opens
      // the frame's own menu instead of the default handling.
      if (state->captionHeight > 0 && wp == HTSYSMENU) {
        ShowSystemMenu(*state);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCLBUTTONDBLCLK:
      // A double click on the box closes the window, as on a system caption.
      if (state->captionHeight > 0 && wp == HTSYSMENU) {
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_ACTIVATE:
      if (state->captionHeight > 0) {
        // Only the caption bar is repainted, without erasing, so its colours follow the new
        // activation; the default handling still runs afterwards.
        RECT bar = CaptionRect(*state);
        InvalidateRect(hwnd, &bar, FALSE);
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_DESTROY:
      OnDestroy(*state);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// The stored placement when it lies on the desktop, else 200 x 160 pixels at
// the top right of the owner's client area.
RECT InitialRect(HWND owner) {
  // The stored placement is used only when it parses and PlacementOnDesktop accepts it against the
  // desktop window's rectangle. Otherwise the window is placed at the owner's top right, left of a
  // vertical scroll bar's width: an owner client area spanning screen x 100 to 900 with a 17-pixel
  // scroll bar gives left = 900 - 200 - 17 = 683.
  if (fw::CWinApp* app = fw::AfxGetApp()) {
    vars::StoredPlacement stored;
    const std::string text = app->GetProfileString(kPlacementSection, kPlacementKey, "");
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (vars::ParsePlacement(text, &stored) &&
        vars::PlacementOnDesktop(stored, vars::DesktopRect{desktop.left, desktop.top,
                                                           desktop.right, desktop.bottom})) {
      return RECT{stored.left, stored.top, stored.left + stored.width,
                  stored.top + stored.height};
    }
  }
  RECT client{0, 0, 0, 0};
  if (owner != nullptr) {
    GetClientRect(owner, &client);
    // The owner's client rectangle is converted to screen coordinates because the frame is a
    // top-level window. Without an owner, both coordinates clamp to 0.
    MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&client), 2);
  }
  const int left = std::max(0, static_cast<int>(client.right) - kDefaultWidth -
                                   GetSystemMetrics(SM_CXVSCROLL));
  const int top = std::max(0, static_cast<int>(client.top));
  return RECT{left, top, left + kDefaultWidth, top + kDefaultHeight};
}

}  // namespace

// ---------------------------------------------------------------------------
// The window's operations
// ---------------------------------------------------------------------------

VariablesModule& Vars() {
  // A function-local static, built on first use and shared by the frame and the list code, reader
  // and tree included.
  static VariablesModule module;
  return module;
}

void SetVariablesNewShell(bool newShell) {
  Vars().newShell = newShell;
}

HMENU CreateVariablesSystemMenu() {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return menu;
}

void SetVariablesEngineHandle(int32_t handle) {
  Vars().engineHandle = handle;
}

bool RegisterVariableWindowClasses(HINSTANCE instance) {
  // Registered before any frame exists so that OnClose can send it; if registration returns 0,
  // OnClose sends nothing.
  Vars().closedMessage = RegisterWindowMessageA(kVariablesClosedMessageName);
  WNDCLASSA frame;
  memset(&frame, 0, sizeof frame);
  frame.lpfnWndProc = FrameProc;
  frame.hInstance = instance;
  frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Icon 1 from the resource module, with the system application icon as the fallback.
  frame.hIcon = LoadIconA(fw::ResourceInstance(), MAKEINTRESOURCEA(1));
  if (frame.hIcon == nullptr) frame.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  // COLOR_BTNFACE + 1 is the Win32 form for a system-colour background brush; the titles are drawn
  // transparently over it.
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = kVariablesFrameClass;
  // The list class is registered only after the frame class succeeds.
  if (!RegisterWindowClassOnce(frame)) return false;
  return RegisterVariablesListClass(instance);
}

bool RegisterWindowClassOnce(const WNDCLASSA& wc) {
  if (RegisterClassA(&wc)) return true;
  // Any registration error other than an existing class returns false without further checks.
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // Ours from an earlier run may still be there; another window procedure
  // under the same name would make every window of it misbehave.
  WNDCLASSA existing;
  memset(&existing, 0, sizeof existing);
  return GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing) &&
         existing.lpfnWndProc == wc.lpfnWndProc;
}

void UnregisterVariableWindowClasses(HINSTANCE instance) {
  UnregisterOwnClass(instance, kVariablesFrameClass, FrameProc);
  UnregisterVariablesListClass(instance);
}

void UnregisterOwnClass(HINSTANCE instance, const char* name, WNDPROC proc) {
  // A class of the same name with another procedure is someone else's.
  WNDCLASSA existing;
  memset(&existing, 0, sizeof existing);
  if (GetClassInfoA(instance, name, &existing) && existing.lpfnWndProc == proc)
    UnregisterClassA(name, instance);
}

UINT VariablesClosedMessage() {
  return Vars().closedMessage;
}

HWND CreateVariableWindow(HINSTANCE instance, HWND owner) {
  VariablesModule& vars = Vars();
  // A live frame is reused and shown without activation, so at most one frame is tracked; a stale
  // handle whose window is gone is replaced.
  if (vars.frame != nullptr && IsWindow(vars.frame)) {
    ShowWindow(vars.frame, SW_SHOWNOACTIVATE);
    return vars.frame;
  }
  const RECT r = InitialRect(owner);
  std::string title;
  DWORD style = kOldShellStyle, exStyle = 0;
  if (vars.newShell) {
    // Cut to 24 characters, the same limit LoadCut(..., 25) applies to the self-drawn caption.
    title = fw::LoadStr(IDS_VARIABLES_TITLE).substr(0, 24);
    style = kToolWindowStyle;
    exStyle = kToolWindowExStyle;
  }
  // Created hidden and then shown, so that it does not take the activation.
  HWND frame = CreateWindowExA(exStyle, kVariablesFrameClass, title.c_str(), style & ~WS_VISIBLE,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr,
                               instance, nullptr);
  if (frame == nullptr) return nullptr;
  // Recorded only after creation succeeds; OnCreate has already set Vars().list by then.
  vars.frame = frame;
  ShowWindow(frame, SW_SHOWNOACTIVATE);
  return frame;
}

void DestroyVariableWindow(HWND window) {
  // Only the tracked frame is destroyed; any other handle is ignored.
  if (window != nullptr && window == Vars().frame) DestroyWindow(window);
}

HWND VariableWindow() {
  return Vars().frame;
}

bool IsVariableWindowVisible() {
  return Vars().frame != nullptr && IsWindowVisible(Vars().frame);
}

void HideVariableWindow() {
  if (Vars().frame != nullptr) ShowWindow(Vars().frame, SW_HIDE);
}

bool ShowVariableWindow() {
  if (Vars().frame == nullptr) return false;
  ShowWindow(Vars().frame, SW_SHOWNOACTIVATE);
  return true;
}

void RefreshVariables(bool full) {
  VariablesModule& vars = Vars();
  // full rebuilds the tree and otherwise refreshes it; rows are formatted only when Fetch
  // succeeds, but the list is told to rebuild either way.
  if (vars.tree.Fetch(vars.mask, full ? vars::FetchMode::Rebuild : vars::FetchMode::Refresh)) {
    vars.tree.FormatRows();
  }
  if (vars.list != nullptr) VariablesListChanged(vars.list);
}

void EnableVariableList(bool enable) {
  if (Vars().list != nullptr) EnableWindow(Vars().list, enable ? TRUE : FALSE);
}

uint16_t VariableScopeMask() {
  return Vars().mask;
}

void ApplyVariableScopeMask(uint16_t mask) {
  VariablesModule& vars = Vars();
  // Bits outside kAllScopes are dropped, and an unchanged mask does nothing. The stored mask is
  // the value ChangeMask returns, not the request itself.
  mask &= vars::kAllScopes;
  if (mask == vars.mask) return;
  vars.mask = vars.tree.ChangeMask(vars.mask, mask);
  // Rows added for a scope are formatted while the script is still paused.
  vars::PausedPosition position;
  if (vars.reader.GetPausedPosition(&position)) vars.tree.FormatRows();
  if (vars.list != nullptr) VariablesListChanged(vars.list);
}

void ShowVariablesPopup(HWND frame, POINT screen) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (const vars::ScopeInfo& scope : vars::kScopes) {
    // Each scope is checked when its bit is set in the current mask; without TPM_RETURNCMD, the
    // chosen command reaches the frame as WM_COMMAND and so reaches OnCommand.
    const UINT checked = (Vars().mask & scope.code) ? MF_CHECKED : MF_UNCHECKED;
    AppendMenuA(menu, MF_STRING | checked, static_cast<UINT_PTR>(scope.command),
                fw::LoadStr(static_cast<UINT>(scope.menuString)).c_str());
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, ID_VARIABLES_HIDE, fw::LoadStr(IDS_HIDE_VARIABLES).c_str());
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, frame, nullptr);
  DestroyMenu(menu);
}

std::vector<std::string> VariableWindowRows() {
  std::vector<std::string> out;
  int lastScope = -1;
  // Each row becomes label|level|text, with the scope label only on the first row of each run of
  // one scope; for example, two rows of one scope at levels 0 and 1 give L|0|a and |1|b, where L
  // is that scope's label.
  for (const vars::VariableNode* node : Vars().tree.Rows()) {
    std::string label;
    if (node->scope != lastScope) {
      label = fw::LoadStr(static_cast<UINT>(vars::kScopes[node->scope].labelString));
    }
    lastScope = node->scope;
    out.push_back(label + "|" + std::to_string(node->level) + "|" + node->text);
  }
  return out;
}

HWND VariableListWindow() {
  return Vars().list;
}

int VariableListRowHeight() {
  // 0 when no list exists.
  return Vars().list != nullptr ? VariablesListRowHeight(Vars().list) : 0;
}

}  // namespace qx
