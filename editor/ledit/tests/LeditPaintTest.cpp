// Painting, caret, mouse mapping and scrolling of the "ledit" window, checked
// by drawing the control into a memory bitmap with WM_PRINTCLIENT.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledit/Colours.h"
#include "core/ledit/LeditModel.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "editor/ledit/tests/LeditTestSupport.h"

namespace qx::test {
namespace {

// Pixels of a 32-bit DIB read as 0x00RRGGBB, so 0x0000FF is blue and 0xFF0000 would be red, the
// reverse of a COLORREF.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Owns a memory DC with a top-down 32-bit DIB section selected into it, so a test can read what
// the control painted through bits_ directly after WM_PRINTCLIENT returns.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row y of bits_ is client row y, which the y *
    // w_ + x indexing in At assumes.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The previous bitmap is kept so the destructor can select it back before deleting bmp_; a
    // bitmap still selected into a DC is not freed by DeleteObject.
    old_ = SelectObject(dc_, bmp_);
    // Any pixel still at this value after Render was skipped by the control's painting, which is
    // how tests check that a whole row is painted.
    for (int i = 0; i < w * h; ++i) bits_[i] = 0x123456;  // sentinel: never painted
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Masks off the top byte, which is not part of the colour; there is no bounds check, so callers
  // keep 0 <= x < width and 0 <= y < height.
  uint32_t At(int x, int y) const { return bits_[y * w_ + x] & 0xFFFFFF; }
  // Counts pixels of the colour on row y over the half-open range x0 <= x < x1.
  int Count(int y, int x0, int x1, uint32_t colour) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
  // Returns the leftmost x on row y with the colour, or -1 when there is none.
  int First(int y, uint32_t colour) const {
    for (int x = 0; x < w_; ++x) {
      if (At(x, y) == colour) return x;
    }
    return -1;
  }
  // Every pixel of rows y0..y1 and columns x0..x1 is one of the two colours.
  bool OnlyTwo(int x0, int y0, int x1, int y1, uint32_t a, uint32_t b) const {
    // The row and column ranges are half-open, so OnlyTwo(0, 0, 4 + cw_, lh_, ...) covers the
    // first line from the left edge up to the start of column 1.
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (At(x, y) != a && At(x, y) != b) return false;
      }
    }
    return true;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

// The fixture gives the control an 8-pixel fixed font; the tests place column c of the text at x =
// 4 + c * cw_, so column 1 starts at 12.
class LeditPaint : public ::testing::Test, public LeditTest {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    // Role colours belong to the process and not to the window, so they are reset on both sides of
    // each test; otherwise a test that turns the selection background green would leak into the
    // next test.
    ResetRoleColours();
    Create(kW, kH, 0);  // no scroll bars: the client is the whole window
    font_ = CreateFontA(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                        "Courier New");
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    model_ = GetLeditModel(edit);
    ASSERT_NE(nullptr, model_);
    // The widths are read only after WM_SETFONT because the model's metrics follow the font, as
    // FontMetricsComeFromTheFont checks.
    cw_ = model_->CharWidth();
    lh_ = model_->LineHeight();
    // Drops the notifications caused by creation and by the font change, so each test starts from
    // an empty record.
    ClearNotes();
  }
  void TearDown() override {
    Destroy();
    DeleteObject(font_);
    ResetRoleColours();
  }
  // WM_PRINTCLIENT makes the control paint into the canvas before the call returns, with no need
  // for the window to be visible or invalid.
  void Render(Canvas& c) {
    SendMessageA(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), 0);
  }

  HFONT font_ = nullptr;
  LeditModel* model_ = nullptr;
  int cw_ = 0, lh_ = 0;
};

TEST_F(LeditPaint, FontMetricsComeFromTheFont) {
  EXPECT_EQ(8, cw_) << "the test font is 8 pixels wide";
  EXPECT_GE(lh_, 16);
  EXPECT_EQ(font_, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
}

TEST_F(LeditPaint, TracedLineIsWhiteOnBlueThroughTheLineEnd) {
  Load("abc\nxyz");
  SendMessageA(edit, LEM_SETLINEMARK, 0, LEDIT_MARK_TRACED);
  Select(0, 1, 0, 2);
  Canvas c(kW, kH);
  Render(c);
  const int mid = lh_ / 2;
  EXPECT_EQ(kBlue, c.At(kW - 2, mid)) << "after the last character";
  EXPECT_EQ(kBlue, c.At(1, mid)) << "left of the text origin";
  // This band runs from x 0 up to 4 + cw_, which covers the left margin and the cell of a; the
  // next check starts after the cell of b, at 4 + 2 * cw_.
  EXPECT_TRUE(c.OnlyTwo(0, 0, 4 + cw_, lh_, kWhite, kBlue));
  EXPECT_TRUE(c.OnlyTwo(4 + 2 * cw_, 0, kW, lh_, kWhite, kBlue));
  EXPECT_GT(c.Count(mid, 4, 4 + cw_, kWhite), 0) << "the glyph of a is drawn in white";
  // The selected b: white on black.
  EXPECT_TRUE(c.OnlyTwo(4 + cw_, 0, 4 + 2 * cw_, lh_, kWhite, kBlack));
  EXPECT_GT(c.Count(mid, 4 + cw_, 4 + 2 * cw_, kBlack), cw_ / 2);
  // A normal line: black on white, white after the text.
  EXPECT_EQ(kWhite, c.At(kW - 2, lh_ + mid));
  EXPECT_TRUE(c.OnlyTwo(0, lh_, kW, 2 * lh_, kWhite, kBlack));
  // Row mid still holds no sentinel pixel, so every pixel of the line was painted.
  EXPECT_EQ(0, c.Count(mid, 0, kW, 0x123456)) << "every pixel of the line is painted";
  // A mark outside 0..4 paints as role 0.
  SendMessageA(edit, LEM_SETLINEMARK, 1, 77);
  Canvas c2(kW, kH);
  Render(c2);
  EXPECT_TRUE(c2.OnlyTwo(0, lh_, kW, 2 * lh_, kWhite, kBlack));
}

TEST_F(LeditPaint, SelectionEndingAtColumnZeroColoursNothingOnThatLine) {
  // Palette index 4 paints as kGreen here, which keeps the selection apart from black glyphs in
  // pixel counts.
  SetRoleBackgroundIndex(1, 4);  // selection background green, to tell it from black text
  Load("abc\nxyz\nend");
  Select(0, 1, 1, 0);
  Canvas c(kW, kH);
  Render(c);
  const int mid = lh_ / 2;
  EXPECT_EQ(0, c.Count(lh_ + mid, 0, kW, kGreen)) << "line 1 is not selected";
  // With cw_ = 8, column 1 starts at x = 4 + 8 = 12.
  EXPECT_EQ(4 + cw_, c.First(mid, kGreen)) << "line 0 is selected from column 1";
  // The selection stops at the end of the text and does not run on to the right edge.
  EXPECT_EQ(kWhite, c.At(kW - 2, mid)) << "after the text: the line's own background";
}

TEST_F(LeditPaint, TabSpansFollowTheTabSize) {
  SetRoleBackgroundIndex(1, 4);
  SendMessageA(edit, LEM_SETTABSIZE, 4, 0);
  Load("\tx\nabc\ty");
  Canvas c(kW, kH);
  Select(0, 0, 0, 1);  // the tab at column 0
  Render(c);
  // A tab at column 0 is green from x = 4 through 4 + 4 * 8 = 36, which is 32 pixels.
  EXPECT_EQ(4, c.First(lh_ / 2, kGreen));
  EXPECT_EQ(4 * cw_, c.Count(lh_ / 2, 0, kW, kGreen)) << "a tab at column 0 spans 4 characters";
  // Row 0 is the top band of the line, above the glyphs, and it is coloured as well.
  EXPECT_EQ(4 * cw_, c.Count(0, 0, kW, kGreen)) << "including the external-leading band";
  Select(1, 3, 1, 4);  // the tab after three characters
  Canvas c2(kW, kH);
  Render(c2);
  // After "abc" the tab starts at display column 3 (x = 28) and ends at tab stop 4, so it is only
  // one cell (8 pixels) wide.
  EXPECT_EQ(4 + 3 * cw_, c2.First(lh_ + lh_ / 2, kGreen));
  EXPECT_EQ(cw_, c2.Count(lh_ + lh_ / 2, 0, kW, kGreen)) << "it reaches the next stop";
}

TEST_F(LeditPaint, HorizontalScrollShiftsTheText) {
  SetRoleBackgroundIndex(1, 4);
  Load("abcdefgh");
  Select(0, 3, 0, 4);
  // The thumb position moves the first shown column to 2, so column 3 is drawn at display column
  // 1: x = 4 + (3 - 2) * 8 = 12.
  SendMessageA(edit, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  Canvas c(kW, kH);
  Render(c);
  EXPECT_EQ(4 + cw_, c.First(lh_ / 2, kGreen)) << "column 3 drawn two columns further left";
  // The selected cell holds the glyph in white on green; nothing else is green.
  EXPECT_TRUE(c.OnlyTwo(4 + cw_, 0, 4 + 2 * cw_, lh_, kGreen, kWhite));
  EXPECT_EQ(0, c.Count(lh_ / 2, 4 + 2 * cw_, kW, kGreen));
  EXPECT_EQ(kWhite, c.At(kW - 2, lh_ / 2));
}

TEST_F(LeditPaint, CaretPlacesAndInsertToggle) {
  Load("abc\n\tdef");
  SetFocus(edit);
  SendMessageA(edit, LEM_SETTABSIZE, 4, 0);
  // Column 2 of "\tdef" falls after the tab and d; the tab counts as 4 display columns, so the
  // caret sits at display column 5, x = 4 + 5 * 8 = 44.
  Select(1, 2, 1, 2);
  POINT p{-1, -1};
  GetCaretPos(&p);
  EXPECT_EQ(4 + 4 * cw_ + cw_, p.x);
  EXPECT_EQ(lh_, p.y);
  // Insert switches off insert mode; the caret is recreated, and the check below shows that it is
  // put back at the same spot.
  Key(VK_INSERT);
  EXPECT_FALSE(model_->InsertMode());
  GetCaretPos(&p);
  EXPECT_EQ(4 + 5 * cw_, p.x) << "the recreated caret is placed again";
}

TEST_F(LeditPaint, ClickMapsToTheNearestBoundary) {
  Load("abc\n\tx");
  SendMessageA(edit, LEM_SETTABSIZE, 4, 0);
  // Each case gives a client point and the line and column the click must land on: a point in the
  // left half of a cell lands before that character and a point in the right half lands after it.
  struct Case {
    int x, y;
    uint32_t line;
    uint16_t column;
  } cases[] = {
      {4 + cw_ + cw_ / 2, 2, 0, 2},  // right half of b: after it
      {4 + cw_ + 1, 2, 0, 1},        // left half of b: before it
      {300, 2, 0, 3},                // past the end
      {4 + cw_, lh_ + 2, 1, 0},      // first half of the tab
      {4 + 3 * cw_, lh_ + 2, 1, 1},  // second half of the tab
      {300, 9 * lh_, 1, 2},          // below the last line: the last line
  };
  for (const Case& k : cases) {
    // WM_LBUTTONDOWN holds the mouse capture and keeps processing messages until a button-up
    // arrives, so the up is queued before the down is sent; without it the send would not return.
    PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(k.x, k.y));
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(k.x, k.y));
    LeditRange r = Selection();
    EXPECT_EQ(k.line, r.endLine) << k.x << "," << k.y;
    EXPECT_EQ(k.column, r.endColumn) << k.x << "," << k.y;
  }
  EXPECT_EQ(edit, GetFocus());
  EXPECT_EQ(nullptr, GetCapture()) << "the button-up ended the capture";
  // Shift+click extends from the anchor.
  Select(0, 1, 0, 1);
  PostMessageA(edit, WM_LBUTTONUP, 0, 0);
  SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(300, 2));
  LeditRange r = Selection();
  EXPECT_EQ(1, r.startColumn);
  EXPECT_EQ(3, r.endColumn);
}

TEST_F(LeditPaint, DragExtendsTheSelection) {
  Load("abcdef\nghijkl\nmnopqr");
  PostMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4 + 4 * cw_, lh_ + 2));
  PostMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4 + 3 * cw_, 2 * lh_ + 2));
  PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(4 + 3 * cw_, 2 * lh_ + 2));
  SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4 + cw_, 2));
  LeditRange r = Selection();
  EXPECT_EQ(0u, r.startLine);
  EXPECT_EQ(1, r.startColumn);
  EXPECT_EQ(2u, r.endLine);
  EXPECT_EQ(3, r.endColumn);
  EXPECT_EQ(nullptr, GetCapture());
}

// A timer with a null window cannot carry a pointer, so the window that should get the release is
// kept in this global.
HWND g_dragEdit = nullptr;
void CALLBACK ReleaseButton(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer is killed first so the callback runs only once; with a null window, id is the value
  // SetTimer returned.
  KillTimer(nullptr, id);
  PostMessageA(g_dragEdit, WM_LBUTTONUP, 0, 0);
}

// Held above the window for longer than half a second, the selection scrolls up.
TEST(LeditScroll, DragAboveTheWindowScrollsAfterHalfASecond) {
  LeditTest t;
  t.Create(400, 300);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\r\n";
  t.Load(text);
  // wParam 0 puts the given line at the top, so the top line becomes 150 and there are lines above
  // it to scroll back to.
  SendMessageA(t.edit, LEM_SHOWLINE, 0, 150);
  const uint32_t top = GetLeditModel(t.edit)->TopLine();
  ASSERT_GT(top, 100u);
  const int lh = GetLeditModel(t.edit)->LineHeight();
  // The button comes up after 900 ms, through a timer the drag loop keeps serving.
  g_dragEdit = t.edit;
  // 900 ms is longer than the half-second delay, so scrolling starts before the button comes up.
  UINT_PTR timer = SetTimer(nullptr, 0, 900, ReleaseButton);
  // A move to y = -lh puts the pointer one line above the client while the button is held.
  PostMessageA(t.edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, -lh));
  SendMessageA(t.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2));
  KillTimer(nullptr, timer);
  LeditRange r = t.Selection();
  EXPECT_EQ(top, r.endLine) << "the anchor stays where the button went down";
  EXPECT_LT(r.startLine, top) << "the caret moved up past the first visible line";
  EXPECT_LT(GetLeditModel(t.edit)->TopLine(), top);
  t.Destroy();
}

TEST(LeditScroll, ShowLineAndScrollBars) {
  LeditTest t;
  t.Create(400, 300);
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  t.Load(text);
  LeditModel* m = GetLeditModel(t.edit);
  RECT rc;
  GetClientRect(t.edit, &rc);
  const int rows = rc.bottom / m->LineHeight();
  SendMessageA(t.edit, LEM_SHOWLINE, 1, 2);
  EXPECT_EQ(0, GetScrollPos(t.edit, SB_VERT));
  t.ClearNotes();
  SendMessageA(t.edit, LEM_SHOWLINE, 1, 100);
  EXPECT_EQ(100 - rows / 2, GetScrollPos(t.edit, SB_VERT));
  std::vector<Note> n = t.Notes();
  ASSERT_EQ(1u, n.size());
  // A single notification, 0x0602 (EN_VSCROLL), and it is sent.
  EXPECT_EQ(0x0602, n[0].code);
  EXPECT_TRUE(n[0].sent);
  SendMessageA(t.edit, LEM_SHOWLINE, 0, 20);
  EXPECT_EQ(20, GetScrollPos(t.edit, SB_VERT));
  SendMessageA(t.edit, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 250), 0);
  EXPECT_EQ(250, GetScrollPos(t.edit, SB_VERT));
  SendMessageA(t.edit, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(300, GetScrollPos(t.edit, SB_VERT)) << "the top line stays the last line";
  SendMessageA(t.edit, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(int(m->PageColumns()), GetScrollPos(t.edit, SB_HORZ));
  int minPos = -1, maxPos = -1;
  GetScrollRange(t.edit, SB_VERT, &minPos, &maxPos);
  EXPECT_EQ(301, maxPos) << "the range is the line count";
  GetScrollRange(t.edit, SB_HORZ, &minPos, &maxPos);
  EXPECT_EQ(766, maxPos);
  // The caret stays where it was.
  EXPECT_EQ(0u, t.Selection().endLine);
  t.Destroy();
}

TEST(LeditColours, NamesPaletteAndProfileRoundTrip) {
  ResetRoleColours();
  char name[64];
  // The return is the length copied; with a 6-byte buffer, "Normal" is cut to 5 characters plus
  // the terminator.
  EXPECT_EQ(11, GetRoleName(2, name, sizeof name));
  EXPECT_STREQ("Traced Text", name);
  EXPECT_EQ(5, GetRoleName(0, name, 6)) << "cut to the buffer";
  EXPECT_STREQ("Norma", name);
  EXPECT_EQ(0, GetRoleName(5, name, sizeof name));
  EXPECT_EQ(0, GetRoleName(1, nullptr, 10));
  EXPECT_EQ(RGB(0, 0, 255), GetRoleBackground(2));
  EXPECT_EQ(RGB(255, 255, 255), GetPaletteColour(16));
  EXPECT_EQ(RGB(128, 0, 128), GetPaletteColour(15));

  char path[MAX_PATH];
  // A full path is needed because the private-profile functions look for a bare file name in the
  // Windows directory.
  GetFullPathNameA("ledit_colours.ini", sizeof path, path, nullptr);
  DeleteFileA(path);
  LoadEditorColours(path);  // absent: the defaults stay
  EXPECT_EQ(3, GetRoleBackgroundIndex(2));
  SaveEditorColours(path);
  char value[128] = "";
  GetPrivateProfileStringA("QX Misc Options", "QX Editor Colors", "", value, sizeof value, path);
  // The value holds one foreground,background pair per role 0..4; role 2's pair is 0,3, which
  // matches its background index of 3.
  EXPECT_STREQ("8,0,0,8,0,3,0,2,2,0", value);
  SetRoleForegroundIndex(4, 12);
  SetRoleBackgroundIndex(3, 14);
  SaveEditorColours(path);
  ResetRoleColours();
  LoadEditorColours(path);
  EXPECT_EQ(12, GetRoleForegroundIndex(4));
  EXPECT_EQ(14, GetRoleBackgroundIndex(3));
  // A short value changes only the pairs it holds: role 0 becomes 3,15, role 1's foreground
  // becomes 0 and its background of 99 is out of range, and role 2 keeps its default.
  WritePrivateProfileStringA("QX Misc Options", "QX Editor Colors", "3,15,0,99", path);
  ResetRoleColours();
  LoadEditorColours(path);
  EXPECT_EQ(3, GetRoleForegroundIndex(0));
  EXPECT_EQ(15, GetRoleBackgroundIndex(0));
  EXPECT_EQ(0, GetRoleForegroundIndex(1));
  EXPECT_EQ(8, GetRoleBackgroundIndex(1)) << "an out-of-range background becomes 8";
  EXPECT_EQ(3, GetRoleBackgroundIndex(2));
  DeleteFileA(path);
  ResetRoleColours();
}

TEST(LeditBadInput, FontsSizesAndTabs) {
  LeditTest t;
  t.Create(300, 200);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // A brush is not a font, and neither is a null handle; each time WM_GETFONT reports the stock
  // system font.
  SendMessageA(t.edit, WM_SETFONT, reinterpret_cast<WPARAM>(brush), 1);
  EXPECT_EQ(GetStockObject(SYSTEM_FONT),
            reinterpret_cast<HGDIOBJ>(SendMessageA(t.edit, WM_GETFONT, 0, 0)));
  SendMessageA(t.edit, WM_SETFONT, 0, 1);
  EXPECT_EQ(GetStockObject(SYSTEM_FONT),
            reinterpret_cast<HGDIOBJ>(SendMessageA(t.edit, WM_GETFONT, 0, 0)));
  DeleteObject(brush);
  // Lines at the 511-character limit, made of tabs and of plain characters, are painted at each
  // tab size to check the extremes.
  t.Load(std::string(511, '\t') + "\r\nabc\r\n" + std::string(511, 'x'));
  Canvas c(300, 200);
  for (WPARAM tab : {WPARAM(0), WPARAM(40), WPARAM(1)}) {
    SendMessageA(t.edit, LEM_SETTABSIZE, tab, 0);
    SendMessageA(t.edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), 0);
  }
  // Of the three sizes sent, the control holds 1, the last one.
  EXPECT_EQ(1u, GetLeditModel(t.edit)->TabSize());
  // With a zero-height client there are no visible rows; the paging keys, typing, scrolling and
  // painting that follow must still leave the model consistent.
  MoveWindow(t.edit, 0, 0, 300, 0, TRUE);  // zero-height client
  SetFocus(t.edit);
  t.Key(VK_NEXT);
  t.Key(VK_DOWN);
  t.Key(VK_END);
  t.Type("q");
  SendMessageA(t.edit, LEM_SHOWLINE, 1, 2);
  SendMessageA(t.edit, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(t.edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(c.dc()), 0);
  UpdateWindow(t.edit);
  EXPECT_EQ(3, SendMessageA(t.edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_TRUE(GetLeditModel(t.edit)->CheckInvariants());
  MoveWindow(t.edit, 0, 0, 0, 0, TRUE);
  t.Key(VK_RIGHT);
  t.Key(VK_UP);
  EXPECT_TRUE(GetLeditModel(t.edit)->CheckInvariants());
  t.Destroy();
}

}  // namespace
}  // namespace qx::test
