// The "ledit" window class: the state record attached to the window's extra
// bytes, one On<Message> handler per message, and the platform side of the
// editing model (notifications, clipboard, carets, scrolling, painting).
#include <windows.h>

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "core/ledit/Colours.h"
#include "core/ledit/LeditModel.h"
#include "core/ledit/MessageFormat.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "fw/Seams.h"

namespace qx {
namespace {

// Set by RegisterLedit and used for string-table lookups. While it is null, only the built-in
// texts below can be returned.
HINSTANCE g_instance = nullptr;
const char kClassName[] = "ledit";

// Built-in texts of the control's strings, used when the module has no string table entry.
const struct {
  UINT id;
  const char* text;
} kBuiltInStrings[] = {
    {IDS_LEDIT_COPY_TOO_LARGE, "Selection too large to copy to clipboard"},
    {IDS_LEDIT_PASTE_TOO_LARGE, "Clipboard contents too large to paste"},
    {IDS_LEDIT_TRUNCATED, "Line(s) longer than %d characters truncated"},
    {1022, "Normal Text (Default)"},
    {1023, "Selected Text"},
    {1024, "Traced Text"},
    {1025, "Error Text"},
    {1026, "Breakpoint Text"},
    {IDS_LEDIT_SAMPLE_TEXT, "Sample Text"},
};

class LeditWindow;
LeditWindow* StateOf(HWND hwnd);

// Per-window state, created on WM_NCCREATE, kept in the window's extra bytes and deleted on
// WM_NCDESTROY. It serves the model both as host (notifications, clipboard, scroll bars, caret,
// cursor) and as text measurer.
class LeditWindow : public LeditHost, public LeditMeasurer {
 public:
  explicit LeditWindow(HWND hwnd)
      : hwnd_(hwnd), measureDc_(CreateCompatibleDC(nullptr)), model_(*this, *this) {}
  ~LeditWindow() override {
    if (measureDc_) {
      // Puts the DC's original font back before deleting the DC, so the font ApplyFont selected is
      // not left selected in a dying DC.
      if (oldMeasureFont_) SelectObject(measureDc_, oldMeasureFont_);
      DeleteDC(measureDc_);
    }
  }
  LeditWindow(const LeditWindow&) = delete;
  LeditWindow& operator=(const LeditWindow&) = delete;

  LeditModel& Model() { return model_; }
  HWND Hwnd() const { return hwnd_; }

  // ---- LeditHost
  void Notify(uint16_t code, Delivery how) override {
    // Notifications go to the parent as WM_COMMAND, with the control id in the low word and the
    // code in the high word. A window without a parent sends none.
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    WPARAM wp = MAKEWPARAM(GetDlgCtrlID(hwnd_), code);
    // kSent waits until the parent has handled the notification. Otherwise it is posted and
    // handled later from the parent's queue.
    if (how == Delivery::kSent) {
      SendMessageA(parent, WM_COMMAND, wp, reinterpret_cast<LPARAM>(hwnd_));
    } else {
      PostMessageA(parent, WM_COMMAND, wp, reinterpret_cast<LPARAM>(hwnd_));
    }
  }
  bool QueryEditRefused() override {
    HWND parent = GetParent(hwnd_);
    if (!parent) return false;
    // Asks the parent with LEN_QUERYEDIT, and any non-zero reply refuses the edit. With no parent,
    // editing is never refused.
    return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), LEN_QUERYEDIT),
                        reinterpret_cast<LPARAM>(hwnd_)) != 0;
  }
  void Beep() override { MessageBeep(MB_ICONEXCLAMATION); }
  void ShowMessage(int stringId, int number) override {
    // The string is used as a format filled with the single number. The box's caption is the
    // parent's title, or empty when there is no parent.
    std::string format = LoadControlString(UINT(stringId));
    std::string text = FormatControlMessage(format.c_str(), {FormatArg::Number(number)});
    char caption[256] = "";
    HWND parent = GetParent(hwnd_);
    if (parent) GetWindowTextA(parent, caption, sizeof caption);
    fw::ShowMessageBox(hwnd_, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  }
  void Invalidate(const PixelRect& r) override {
    RECT rc{r.left, r.top, r.right, r.bottom};
    // Empty or inverted rectangles are skipped. FALSE requests no erase, which matches
    // WM_ERASEBKGND being answered without erasing, since PaintLines fills each row itself.
    if (rc.right > rc.left && rc.bottom > rc.top) InvalidateRect(hwnd_, &rc, FALSE);
  }
  void ScrollClient(int dx, int dy, const PixelRect& area) override {
    RECT rc{area.left, area.top, area.right, area.bottom};
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Scrolls only the pixels inside area and invalidates the strip that is uncovered, so content
    // outside area stays where it is.
    ScrollWindowEx(hwnd_, dx, dy, &rc, &rc, nullptr, nullptr, SW_INVALIDATE);
  }
  void SetScrollBar(bool vertical, uint32_t range, uint32_t pos, bool redraw) override {
    // Windows created without WS_VSCROLL or WS_HSCROLL get no scroll-bar calls, so no bar is made
    // to appear.
    if (!HasBar(vertical)) return;
    int bar = vertical ? SB_VERT : SB_HORZ;
    SetScrollRange(hwnd_, bar, 0, int(range), redraw);
    SetScrollPos(hwnd_, bar, int(pos), redraw);
  }
  void SetScrollPosition(bool vertical, uint32_t pos) override {
    if (HasBar(vertical)) SetScrollPos(hwnd_, vertical ? SB_VERT : SB_HORZ, int(pos), TRUE);
  }
  void PlaceCaret(int x, int y) override {
    // A caret exists only while the window has focus: MakeCaret creates it and OnKillFocus
    // destroys it. Without one, positions are ignored.
    if (hasCaret_) SetCaretPos(x, y);
  }
  void CaretShapeChanged() override {
    // Recreated only when focused, since an unfocused window holds no caret. The next focus change
    // builds it with the new shape.
    if (GetFocus() == hwnd_) MakeCaret();
  }
  void BusyCursor(bool on) override {
    if (on) {
      // busyDepth_ nests the calls. The first on saves the current cursor and shows the wait
      // cursor, and only the matching last off restores it; an off without an on is ignored.
      // Example: on, on, off keeps the wait cursor, and the second off restores.
      if (busyDepth_++ == 0) savedCursor_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
      SetCursor(savedCursor_);
    }
  }
  bool SetClipboardText(const std::string& text) override {
    // The extra byte is zeroed by GMEM_ZEROINIT and terminates the CF_TEXT data.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return false;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(p, text.data(), text.size());
      GlobalUnlock(block);
    }
    // The block is still owned here when the clipboard cannot be opened, so it must be freed.
    if (!OpenClipboard(hwnd_)) {
      GlobalFree(block);
      return false;
    }
    EmptyClipboard();
    // After a successful SetClipboardData the system owns the block. Only on failure is it freed
    // here.
    bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!ok) GlobalFree(block);
    return ok;
  }
  bool GetClipboardText(std::string* text, size_t* blockSize) override {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(hwnd_)) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      size_t size = GlobalSize(data);
      if (const char* p = static_cast<const char*>(GlobalLock(data))) {
        // The block need not be zero-terminated: never read past its size.
        size_t n = 0;
        while (n < size && p[n]) ++n;
        *blockSize = size;
        // blockSize is always reported so the model can tell an oversized clipboard. text is
        // filled only below kPasteLimit, yet the call still returns true for a larger block and
        // leaves text as it was.
        if (size < LeditModel::kPasteLimit) text->assign(p, n);
        GlobalUnlock(data);
        ok = true;
      }
    }
    CloseClipboard();
    return ok;
  }

  // ---- LeditMeasurer
  int TextWidth(const char* text, size_t length) override {
    // Measures with whatever font ApplyFont selected into measureDc_. Returns 0 for a missing DC,
    // empty text or a failed measurement.
    if (!measureDc_ || length == 0) return 0;
    SIZE size{0, 0};
    if (!GetTextExtentPoint32A(measureDc_, text, int(length), &size)) return 0;
    return size.cx;
  }

  // ---- handlers
  bool OnCreate() {
    // Returning false makes WM_CREATE answer -1 and window creation fail. Otherwise the stock font
    // is applied first, because the model needs metrics before it learns the client size.
    if (!measureDc_ || !model_.Valid()) return false;
    ApplyFont(nullptr);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    model_.SetClientSize(rc.right, rc.bottom);
    model_.UpdateScrollRanges(false);
    return true;
  }
  void OnSize(int width, int height) {
    model_.SetClientSize(width, height);
    model_.UpdateScrollRanges(false);
  }
  void OnSetFocus() {
    model_.SetFocus(true);
    MakeCaret();
    // Posted, so the parent handles it after this focus change has finished.
    Notify(0x0100 /* EN_SETFOCUS */, Delivery::kPosted);
  }
  void OnKillFocus() {
    // The model is told before the caret is destroyed.
    model_.OnKillFocus();
    if (hasCaret_) {
      DestroyCaret();
      hasCaret_ = false;
    }
    Notify(0x0200 /* EN_KILLFOCUS */, Delivery::kPosted);
  }
  void OnSetFont(HFONT font, bool) {
    // A new font changes the metrics, so scroll ranges, caret shape and the whole client area are
    // all redone.
    ApplyFont(font);
    model_.UpdateScrollRanges(true);
    if (GetFocus() == hwnd_) MakeCaret();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // This is the stock system font whenever WM_SETFONT gave null or a handle that is not a font.
  HFONT OnGetFont() const { return font_; }
  void OnPaint();
  void OnPrintClient(HDC dc);
  void OnLButtonDown(int x, int y, bool shift);

  // Same lookup as LoadLeditString: string table first (up to 255 characters), then the built-in
  // table by id, else empty.
  std::string LoadControlString(UINT id) {
    char buf[256];
    int n = g_instance ? LoadStringA(g_instance, id, buf, sizeof buf) : 0;
    if (n > 0) return std::string(buf, size_t(n));
    for (const auto& s : kBuiltInStrings) {
      if (s.id == id) return s.text;
    }
    return std::string();
  }

 private:
  bool HasBar(bool vertical) const {
    // Reads the style on every call, so scroll-bar styles changed after creation are followed.
    LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
    return (style & (vertical ? WS_VSCROLL : WS_HSCROLL)) != 0;
  }
  void ApplyFont(HFONT font) {
    // A null font, or a handle that is not a font, means the stock system font.
    if (!font || GetObjectType(font) != OBJ_FONT) {
      font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    font_ = font;
    TEXTMETRICA tm{};
    if (measureDc_) {
      // Only the first result is kept, because it is the DC's original font that the destructor
      // restores. Later results are fonts selected here.
      HGDIOBJ old = SelectObject(measureDc_, font_);
      if (!oldMeasureFont_) oldMeasureFont_ = old;
      GetTextMetricsA(measureDc_, &tm);
    }
    // Line height is glyph height plus external leading. The leading is passed separately because
    // PaintLines fills that band above the text. Example: tmHeight 16 and leading 2 give rows 18
    // pixels high, with glyphs drawn from y + 2. Without a DC, tm stays zero.
    model_.SetMetrics(tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmExternalLeading);
  }
  void MakeCaret() {
    if (hasCaret_) DestroyCaret();
    // Insert mode shows a 2-pixel bar, and overwrite mode a block one average character wide. The
    // height is always a full line.
    int width = model_.InsertMode() ? 2 : model_.CharWidth();
    hasCaret_ = CreateCaret(hwnd_, nullptr, width, model_.LineHeight()) != 0;
    LeditPos c = model_.Caret();
    // The position is set only if CreateCaret succeeded. hasCaret_ records that for PlaceCaret,
    // OnPaint and OnKillFocus.
    if (hasCaret_) {
      SetCaretPos(model_.CaretX(c.line, c.column), model_.LineY(c.line));
      ShowCaret(hwnd_);
    }
  }
  void PaintLines(HDC dc, const RECT& update);

  HWND hwnd_;
  HFONT font_ = nullptr;
  HDC measureDc_;
  HGDIOBJ oldMeasureFont_ = nullptr;
  bool hasCaret_ = false;
  int busyDepth_ = 0;
  HCURSOR savedCursor_ = nullptr;
  LeditModel model_;  // last: its constructor already talks to the host
};

LeditWindow* StateOf(HWND hwnd) {
  // The pointer stored at offset 0 on WM_NCCREATE. It is null before that and after WM_NCDESTROY
  // clears it.
  return reinterpret_cast<LeditWindow*>(GetWindowLongPtrA(hwnd, 0));
}

void FillBand(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  // ETO_OPAQUE with no text paints the rectangle in the background colour without a brush. It
  // leaves colour as the DC's background colour.
  if (x1 <= x0 || y1 <= y0) return;
  RECT rc{x0, y0, x1, y1};
  SetBkColor(dc, colour);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void LeditWindow::PaintLines(HDC dc, const RECT& update) {
  LeditModel& m = model_;
  const int lh = m.LineHeight();
  const int el = m.ExternalLeading();
  // Horizontal scroll in pixels, for example LeftColumn 5 with CharWidth 8 gives 40. Moving the
  // window origin by it lets spans use unscrolled x coordinates.
  const int shift = int(m.LeftColumn()) * m.CharWidth();
  HGDIOBJ oldFont = SelectObject(dc, font_);
  POINT oldOrg;
  SetWindowOrgEx(dc, shift, 0, &oldOrg);
  const int clientRight = shift + m.ClientWidth();
  const int left = shift;
  // Rows that cover the update rectangle, over-covering rather than missing any. Example: line
  // height 18 and update 20..60 give firstRow 1, rows 40/18 + 1 = 3, plus 1 for the partial top
  // row = 4.
  int firstRow = update.top / lh;
  int rows = (update.bottom - update.top) / lh + 1;
  if (update.top % lh) ++rows;
  std::vector<PaintSpan> spans;
  for (int row = firstRow; row < firstRow + rows; ++row) {
    const uint32_t line = m.TopLine() + uint32_t(row);
    const int y = row * lh;
    // Rows past the client bottom are not painted, except that the first row always is.
    if (y >= m.ClientHeight() && row > firstRow) break;
    uint8_t mark = line < m.Store().Count() ? m.GetLineMark(line) : 0;
    // Rows below the last line use role 0, and so does any mark of kRoleCount or more.
    const int role = mark < kRoleCount ? mark : 0;
    const COLORREF normalFg = GetRoleForeground(role), normalBg = GetRoleBackground(role);
    // Selected spans always use role 1's colours, whatever the line's mark.
    const COLORREF selFg = GetRoleForeground(1), selBg = GetRoleBackground(1);
    // Fills spans and returns the x where the line's text ends, used below to paint the rest of
    // the row.
    int end = m.LayoutLine(line, &spans);
    std::string_view text = line < m.Store().Count() ? m.LineView(line) : std::string_view();
    for (const PaintSpan& s : spans) {
      COLORREF fg = s.selected ? selFg : normalFg, bg = s.selected ? selBg : normalBg;
      // A tab span draws no glyphs, so its whole row height is filled.
      if (s.tab) {
        FillBand(dc, s.x0, y, s.x1, y + lh, bg);
        continue;
      }
      // The leading band is filled first, then the glyphs are drawn with ETO_OPAQUE so their cells
      // get the background in the same call. ETO_CLIPPED keeps the glyphs inside the span.
      FillBand(dc, s.x0, y, s.x1, y + el, bg);
      SetTextColor(dc, fg);
      SetBkColor(dc, bg);
      RECT rc{s.x0, y + el, s.x1, y + lh};
      ExtTextOutA(dc, s.x0, y + el, ETO_OPAQUE | ETO_CLIPPED, &rc, text.data() + s.from,
                  UINT(s.count), nullptr);
    }
    // Left of the text origin and right of the text: the line's own background.
    FillBand(dc, left, y, LeditModel::kTextOrigin, y + lh, normalBg);
    // Fills from the end of the text (or the visible left edge, if the text ends before it) to the
    // right client edge. When the text reaches past that edge, the max makes the band empty.
    FillBand(dc, std::max(end, left), y, std::max(clientRight, end), y + lh, normalBg);
  }
  // Origin and font are restored, since dc may be the caller's through WM_PRINTCLIENT.
  SetWindowOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
  SelectObject(dc, oldFont);
}

void LeditWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  // hasCaret_ is true only while focused. Hiding the caret around painting keeps it from being
  // painted over, and ShowCaret balances HideCaret.
  const bool focused = hasCaret_;
  if (focused) HideCaret(hwnd_);
  PaintLines(dc, ps.rcPaint);
  if (focused) ShowCaret(hwnd_);
  EndPaint(hwnd_, &ps);
}

void LeditWindow::OnPrintClient(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // Paints the whole client area into the caller's DC. Without BeginPaint, the window's update
  // region is left as it was.
  PaintLines(dc, rc);
}

// Mouse selection: capture, then follow the pointer until the button is
// released; outside the window for 500 ms the selection scrolls on.
void LeditWindow::OnLButtonDown(int x, int y, bool shift) {
  SetFocus(hwnd_);
  SetCapture(hwnd_);
  // The click itself extends the selection only with Shift, whereas every later move inside the
  // window extends it.
  model_.MoveCaretToPoint(x, y, shift);
  POINT last{x, y};
  bool outside = false;
  DWORD outsideSince = 0;
  for (;;) {
    if (GetCapture() != hwnd_) break;  // capture taken away: stop following
    MSG msg;
    // Only mouse messages are taken here. All others are dispatched by the inner loop below, which
    // leaves mouse messages to this one.
    if (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      if (msg.message == WM_LBUTTONUP) {
        ReleaseCapture();
        break;
      }
      // A further button-down during the drag is dropped.
      if (msg.message == WM_LBUTTONDOWN) continue;
      if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd_) {
        // The short casts keep coordinates left of or above the window negative.
        last = POINT{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
        RECT rc;
        GetClientRect(hwnd_, &rc);
        bool inside = PtInRect(&rc, last) != 0;
        if (inside) {
          outside = false;
          model_.MoveCaretToPoint(last.x, last.y, true);
        } else if (!outside) {
          outside = true;
          outsideSince = GetTickCount();
        }
        continue;
      }
      // The handle is copied because dispatching may destroy the window and delete this object.
      // After that only the copied handle is checked.
      const HWND self = hwnd_;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (!IsWindow(self)) return;  // destroyed meanwhile: this is gone too
      continue;
    }
    // Once scrolling starts, each pass moves one step, spaced about 30 ms apart by the wait below.
    const bool scrolling = outside && GetTickCount() - outsideSince >= 500;
    if (scrolling) {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      const int lh = model_.LineHeight(), cw = model_.CharWidth();
      int lines = 0, columns = 0;
      // The step grows by one per three line heights (or character widths) outside the window.
      // Example: line height 18 and the pointer 60 px below the bottom give 60/54 + 1 = 2 lines;
      // 10 px above gives -(10/54 + 1) = -1.
      if (last.y < 0) lines = -(-last.y / (3 * lh) + 1);
      if (last.y >= rc.bottom) lines = (last.y - rc.bottom) / (3 * lh) + 1;
      if (last.x < 0) columns = -(-last.x / (3 * cw) + 1);
      if (last.x >= rc.right) columns = (last.x - rc.right) / (3 * cw) + 1;
      model_.ExtendBy(lines, columns);
    }
    // Paints at once so the moving selection is visible while the button is held.
    UpdateWindow(hwnd_);
    // Keep painting, timers and posted work moving while the button is held.
    MSG other;
    // Together the two ranges cover every message except the mouse range, which stays queued for
    // the outer PeekMessage.
    while (PeekMessageA(&other, nullptr, 0, WM_MOUSEFIRST - 1, PM_REMOVE) ||
           PeekMessageA(&other, nullptr, WM_MOUSELAST + 1, 0xFFFFFFFF, PM_REMOVE)) {
      if (other.message == WM_QUIT) {
        // WM_QUIT is posted again so the application's own loop still sees it, and capture is
        // released before the drag ends.
        PostQuitMessage(int(other.wParam));
        ReleaseCapture();
        return;
      }
      const HWND self = hwnd_;
      TranslateMessage(&other);
      DispatchMessageA(&other);
      if (!IsWindow(self)) return;
    }
    // Outside the window the loop wakes regularly to scroll; inside it sleeps
    // until something arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE,
                              scrolling ? 30
                              : outside ? 50
                                        : INFINITE,
                              QS_ALLINPUT);
  }
}

// Shared by every ledit window and set by SetLeditFindHandler. While it is null, the find messages
// return 0 and no find context is made.
LeditFindHandler g_findHandler = nullptr;

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE comes before every other message, so the state exists for them. Returning FALSE
  // when allocation fails makes CreateWindow fail.
  if (msg == WM_NCCREATE) {
    LeditWindow* w = new (std::nothrow) LeditWindow(hwnd);
    if (!w) return FALSE;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(w));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  LeditWindow* w = StateOf(hwnd);
  // Messages without state, before WM_NCCREATE or after WM_NCDESTROY, get only default handling.
  if (!w) return DefWindowProcA(hwnd, msg, wp, lp);
  LeditModel& m = w->Model();
  switch (msg) {
    case WM_CREATE: {
      // -1 makes CreateWindow fail, and the find handler is then not called for WM_CREATE.
      if (!w->OnCreate()) return -1;
      if (g_findHandler) g_findHandler(hwnd, msg, wp, lp);  // the find context
      return 0;
    }
    case WM_NCDESTROY:
      // The find handler sees the model before it is deleted. The slot is cleared first so later
      // messages find no state.
      if (g_findHandler) g_findHandler(hwnd, msg, wp, lp);
      SetWindowLongPtrA(hwnd, 0, 0);
      delete w;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SIZE:
      w->OnSize(short(LOWORD(lp)), short(HIWORD(lp)));
      return 0;
    case WM_SETFOCUS:
      w->OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      w->OnKillFocus();
      return 0;
    case WM_PAINT:
      w->OnPaint();
      return 0;
    case WM_PRINTCLIENT:
      w->OnPrintClient(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, because PaintLines fills each row's background itself.
      return 1;
    case WM_SETFONT:
      w->OnSetFont(reinterpret_cast<HFONT>(wp), lp != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->OnGetFont());
    case WM_KEYDOWN:
      // The modifiers come from GetKeyState, whose high bit (a negative value) means the key is
      // down.
      m.OnKeyDown(int(wp), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
      return 0;
    case WM_CHAR:
      // Only the low byte of the character code reaches the model.
      m.OnChar(static_cast<unsigned char>(wp));
      return 0;
    case WM_VSCROLL:
      m.VScroll(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_HSCROLL:
      m.HScroll(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_LBUTTONDOWN:
      w->OnLButtonDown(short(LOWORD(lp)), short(HIWORD(lp)), (wp & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      m.OnDoubleClick((wp & MK_SHIFT) != 0);
      return 0;
    case EM_GETMODIFY:
      return m.Modified() ? 1 : 0;
    case EM_SETMODIFY:
      m.SetModified(wp != 0);
      return 0;
    case EM_GETLINECOUNT:
      return LRESULT(m.LineCount());
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lp);
      // A null lParam replaces the selection with empty text. The message always returns 1.
      m.ReplaceSelection(text ? std::string_view(text) : std::string_view());
      return 1;
    }
    case EM_CANUNDO:
      return m.CanUndo() ? 1 : 0;
    case EM_UNDO:
      return m.Undo();
    case WM_CUT:
      return m.Cut();
    case WM_COPY:
      return m.Copy();
    case WM_PASTE:
      return m.Paste();
    case WM_CLEAR:
      return m.Clear();
    case LEM_SETAUTOINDENT:
      m.SetAutoIndent(wp != 0);
      return 0;
    case LEM_SETTABSIZE:
      m.SetTabSize(uint32_t(wp));
      return 0;
    case LEM_SETRESERVED1:
      m.SetReserved(0, uint16_t(wp));
      return 0;
    case LEM_SETRESERVED2:
      m.SetReserved(1, uint16_t(wp));
      return 0;
    case LEM_SETMAXLINE:
      return m.SetMaxLine(uint32_t(wp)) ? 1 : 0;
    case LEM_GETLINELENGTH:
      return LRESULT(m.LineLengthOf(uint32_t(wp)));
    case LEM_GETLINE: {
      char* buffer = reinterpret_cast<char*>(lp);
      if (!buffer) return 0;
      WORD size;
      // The caller stores the buffer's size in its first WORD. memcpy reads it without assuming
      // alignment, then the line text is written over the buffer.
      std::memcpy(&size, buffer, sizeof size);
      return LRESULT(m.GetLine(uint32_t(wp), buffer, size));
    }
    case LEM_GETLINEDATA: {
      uint8_t* bytes = reinterpret_cast<uint8_t*>(lp);
      if (!bytes) return 0;
      // Success returns the caller's own pointer, so any non-zero value means the bytes were
      // filled.
      return m.GetLineData(uint32_t(wp), bytes) ? lp : 0;
    }
    case LEM_SETLINEDATA: {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(lp);
      if (!bytes) return 0;
      return m.SetLineData(uint32_t(wp), bytes) ? 1 : 0;
    }
    case LEM_GETLINEMARK:
      return m.GetLineMark(uint32_t(wp));
    case LEM_SETLINEMARK: {
      bool ok = m.SetLineMark(uint32_t(wp), uint8_t(lp));
      // Paints the marked line at once instead of waiting for WM_PAINT.
      if (ok) UpdateWindow(hwnd);  // the line is repainted at once
      return ok ? 1 : 0;
    }
    case LEM_GETSEL: {
      auto* r = reinterpret_cast<LeditRange*>(lp);
      if (r) {
        LeditPos s, e;
        // Columns are narrowed to 16 bits to fit LeditRange.
        m.GetSelection(&s, &e);
        *r = LeditRange{s.line, uint16_t(s.column), e.line, uint16_t(e.column)};
      }
      return 1;
    }
    case LEM_SETSEL: {
      auto* r = reinterpret_cast<LeditRange*>(lp);
      if (!r) return 1;
      LeditPos s{r->startLine, r->startColumn}, e{r->endLine, r->endColumn};
      // SetSelection may adjust the positions, and the adjusted values are written back into the
      // caller's range.
      m.SetSelection(&s, &e);
      *r = LeditRange{s.line, uint16_t(s.column), e.line, uint16_t(e.column)};
      return 1;
    }
    case LEM_SHOWLINE:
      m.ShowLine(wp != 0, uint32_t(lp));
      return 1;
    case LEM_FILE:
      return m.FileAction(int(wp), reinterpret_cast<const char*>(lp));
    case LEM_FIND:
    case LEM_CANFINDNEXT:
    case LEM_REPLACE:
      return g_findHandler ? g_findHandler(hwnd, msg, wp, lp) : 0;
    case LEM_ENABLEEDIT:
      m.EnableEdit(wp != 0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK LeditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // No exception may unwind into the system's message dispatch.
  try {
    return Dispatch(hwnd, msg, wp, lp);
  } catch (const std::bad_alloc&) {
    if (HWND parent = GetParent(hwnd)) {
      PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0x0500 /* EN_ERRSPACE */),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- registration

int RegisterLedit(HINSTANCE instance, int doRegister) {
  // Every call replaces the instance used for string lookups, even when doRegister is 0.
  g_instance = instance;
  CaseFoldTable();  // built once, before any search can use it
  if (doRegister) {
    WNDCLASSA wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK. The single extra pointer slot at offset 0 holds
    // the state that StateOf reads, and no class brush is used because painting fills the
    // background.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = LeditProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
  }
  // Returns 1 whether or not RegisterClassA succeeded.
  return 1;
}

void UnregisterLedit(HINSTANCE instance) {
  UnregisterClassA(kClassName, instance);
}

void SetLeditFindHandler(LeditFindHandler handler) {
  g_findHandler = handler;
}

LeditModel* GetLeditModel(HWND window) {
  char name[16] = "";
  // The class name is checked case-insensitively before slot 0 is read, so another class's extra
  // bytes are never taken for a LeditWindow. Longer names are cut to 15 characters and do not
  // match.
  if (!window || !GetClassNameA(window, name, sizeof name) || lstrcmpiA(name, kClassName) != 0) {
    return nullptr;
  }
  LeditWindow* w = StateOf(window);
  return w ? &w->Model() : nullptr;
}

std::string LoadLeditString(UINT id) {
  char buf[256];
  // Same lookup as LoadControlString, usable without a window.
  int n = g_instance ? LoadStringA(g_instance, id, buf, sizeof buf) : 0;
  if (n > 0) return std::string(buf, size_t(n));
  for (const auto& s : kBuiltInStrings) {
    if (s.id == id) return s.text;
  }
  return std::string();
}

// ---------------------------------------------------------------- direct operations

bool InsertText(HWND window, const char* text, size_t length) {
  LeditModel* m = GetLeditModel(window);
  if (!m || !text) return false;
  // Exceptions from the model become false, so nothing unwinds into the caller.
  try {
    return m->InsertText(std::string_view(text, length));
  } catch (...) {
    return false;
  }
}

bool InsertText(HWND window, const char* text) {
  // A null text gives length 0, and the overload above then returns false.
  return InsertText(window, text, text ? std::strlen(text) : 0);
}

LineStore* GetLeditStore(HWND window) {
  LeditModel* m = GetLeditModel(window);
  return m ? &m->Store() : nullptr;
}

uint32_t GetLineText(LineStore* store, uint32_t line, char* buffer, uint32_t size) {
  // A null store reads nothing and returns 0.
  return store ? store->GetLineText(line, buffer, size) : 0;
}

void FlushEditBuffer(HWND window) {
  if (LeditModel* m = GetLeditModel(window)) m->FlushEditBuffer();
}

void UpdateScrollRanges(HWND window, bool notify) {
  if (LeditModel* m = GetLeditModel(window)) m->UpdateScrollRanges(notify);
}

void SetRecording(LineStore* store, bool on) {
  if (store) store->SetRecording(on);
}

void ClearTruncation() {
  // Static on the model, so it affects no particular window.
  LeditModel::ClearTruncation();
}

void ReportTruncation(HWND window) {
  if (LeditModel* m = GetLeditModel(window)) m->ReportTruncation();
}

void ResetCaretAfterLoad(HWND window) {
  if (LeditModel* m = GetLeditModel(window)) m->FinishLoad();
}

}  // namespace qx

namespace qx {

void LoadLeditText(HWND window, const char* text, size_t length) {
  LeditModel* m = GetLeditModel(window);
  if (!m) return;
  try {
    // A null text loads an empty text. Exceptions are swallowed, so the call never throws.
    m->LoadText(std::string_view(text ? text : "", text ? length : 0), 1024);
  } catch (...) {
  }
}

}  // namespace qx
