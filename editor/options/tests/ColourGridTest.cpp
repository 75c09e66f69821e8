// The "qxcolorgrid" control in a parent window that records its notifications.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editor/ledit/Ledit.h"
#include "editor/options/ColourGrid.h"

namespace qx {
namespace {

constexpr int kGridId = 122;
// 86 = 3 + 4 * 20 + 3. The expected cell for a point is row * 4 + column, with column (x - 3) / 20
// and row (y - 3) / 20 each held to 0..3. For example, (85, 30) gives column 3 and row 1, so cell
// 7.
constexpr int kSize = 86;  // client 86 x 86: 3-pixel border, slots of 20 x 20

// Each committed selection the parent receives, as (control id, palette index). It is global
// because ParentProc has nowhere else to put it.
std::vector<std::pair<WPARAM, LPARAM>> g_notes;

LRESULT CALLBACK ParentProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QXCOLORGRID_SELECT) {
    g_notes.emplace_back(wp, lp);
    return 0;
  }
  return DefWindowProcA(window, msg, wp, lp);
}

class ColourGrid : public ::testing::Test {
 protected:
  // A fresh topmost parent and grid for every test, so the grid starts at selection 0 and any note
  // sent during creation is dropped.
  void SetUp() override {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = instance;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "ColourGridTestParent";
    RegisterClassA(&wc);  // fails harmlessly after the first test
    parent = CreateWindowExA(WS_EX_TOPMOST, "ColourGridTestParent", "", WS_POPUP | WS_VISIBLE, 20,
                             20, 200, 200, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(nullptr, parent);
    grid = CreateWindowA(kColourGridClass, "", WS_CHILD | WS_VISIBLE, 10, 10, kSize, kSize, parent,
                         reinterpret_cast<HMENU>(kGridId), instance, nullptr);
    ASSERT_NE(nullptr, grid);
    g_notes.clear();
  }
  // Destroying the parent destroys the grid with it.
  void TearDown() override {
    DestroyWindow(parent);
    g_notes.clear();
  }
  // Sends a mouse message straight to the grid, with client coordinates packed in lParam and the
  // button state in wParam.
  LRESULT Mouse(UINT msg, int x, int y, WPARAM keys) {
    return SendMessageA(grid, msg, keys, MAKELPARAM(x, y));
  }
  HWND parent = nullptr;
  HWND grid = nullptr;
};

// Runs without the fixture and expects the class to be registered already. It pins the class
// attributes: no class style, 4 extra window bytes, no background brush and the arrow cursor.
TEST(ColourGridClass, RegisteredOnceWithItsAttributes) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  EXPECT_TRUE(RegisterColourGrid(instance)) << "a later call succeeds without doing anything";
  WNDCLASSA wc = {};
  ASSERT_TRUE(GetClassInfoA(instance, kColourGridClass, &wc));
  EXPECT_EQ(0u, wc.style);
  EXPECT_EQ(4, wc.cbWndExtra);
  EXPECT_EQ(nullptr, wc.hbrBackground);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), wc.hCursor);

  UnregisterColourGrid(instance);
  EXPECT_FALSE(GetClassInfoA(instance, kColourGridClass, &wc));
  UnregisterColourGrid(instance);  // not registered: nothing happens
  EXPECT_TRUE(RegisterColourGrid(instance));
  EXPECT_TRUE(GetClassInfoA(instance, kColourGridClass, &wc));
}

// Arrows and Space wrap over all sixteen cells. Up and Down stop at the top or bottom row, and
// Home and End jump to 0 and 15. A key that leaves the cell in place, such as Up from 2, still
// sends one notification.
TEST_F(ColourGrid, KeysMoveTheSelectionAndAlwaysNotify) {
  struct Case {
    int from;
    WPARAM key;
    int to;
  } cases[] = {
      {3, VK_RIGHT, 4},  {4, VK_LEFT, 3}, {15, VK_RIGHT, 0}, {0, VK_LEFT, 15},  {7, VK_SPACE, 8},
      {15, VK_SPACE, 0}, {2, VK_UP, 2},   {6, VK_UP, 2},     {14, VK_DOWN, 14}, {5, VK_DOWN, 9},
      {9, VK_HOME, 0},   {9, VK_END, 15}, {0, VK_HOME, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    SetColourGridSelection(grid, c.from);
    g_notes.clear();
    EXPECT_EQ(0, SendMessageA(grid, WM_KEYDOWN, c.key, 0));
    EXPECT_EQ(c.to, GetColourGridSelection(grid));
    ASSERT_EQ(1u, g_notes.size());
    EXPECT_EQ(WPARAM(kGridId), g_notes[0].first);
    EXPECT_EQ(LPARAM(c.to), g_notes[0].second);
  }
  // Other keys are not the grid's: no move, no notification.
  SetColourGridSelection(grid, 6);
  g_notes.clear();
  for (WPARAM key : {WPARAM(VK_TAB), WPARAM('A'), WPARAM(VK_PRIOR)})
    SendMessageA(grid, WM_KEYDOWN, key, 0);
  EXPECT_EQ(6, GetColourGridSelection(grid));
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(ColourGrid, SelectionFromOutsideDoesNotNotify) {
  EXPECT_EQ(0, GetColourGridSelection(grid));
  SetColourGridSelection(grid, 11);
  EXPECT_EQ(11, GetColourGridSelection(grid));
  SetColourGridSelection(grid, 16);
  SetColourGridSelection(grid, -1);
  EXPECT_EQ(11, GetColourGridSelection(grid)) << "out-of-range indices are ignored";
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(-1, GetColourGridSelection(parent)) << "not a grid";
  SetColourGridSelection(parent, 3);  // must not touch the parent's memory
  // DLGC_WANTARROWS lets arrow keys reach the grid inside a dialog instead of moving the focus.
  EXPECT_EQ(LRESULT(DLGC_WANTARROWS), SendMessageA(grid, WM_GETDLGCODE, 0, 0));
}

// Each press selects the cell, captures the mouse and takes the focus; the release frees the
// capture and sends exactly one note with the same index.
TEST_F(ColourGrid, ClickInTheBorderSelectsTheNearestEdgeCell) {
  struct Case {
    int x, y, index;
  } cases[] = {
      {1, 1, 0},  {84, 1, 3},  {1, 84, 12},  {84, 84, 15}, {44, 1, 2},
      {1, 44, 8}, {85, 30, 7}, {50, 85, 14}, {22, 22, 0},  // last pixel of slot 0: still cell 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetColourGridSelection(grid, 5);
    g_notes.clear();
    Mouse(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    EXPECT_EQ(c.index, GetColourGridSelection(grid));
    EXPECT_TRUE(g_notes.empty()) << "the press alone commits nothing";
    EXPECT_EQ(grid, GetCapture());
    EXPECT_EQ(grid, GetFocus());
    Mouse(WM_LBUTTONUP, c.x, c.y, 0);
    EXPECT_EQ(nullptr, GetCapture());
    ASSERT_EQ(1u, g_notes.size());
    EXPECT_EQ(WPARAM(kGridId), g_notes[0].first);
    EXPECT_EQ(LPARAM(c.index), g_notes[0].second);
  }
}

// While the button is held, moves follow the pointer, even outside the window, without notifying.
// The release commits the last cell, and later moves and releases are ignored.
TEST_F(ColourGrid, DragFollowsThePointerAndCommitsOnRelease) {
  Mouse(WM_MOUSEMOVE, 33, 33, 0);
  EXPECT_EQ(0, GetColourGridSelection(grid)) << "no drag without a press";
  Mouse(WM_LBUTTONDOWN, 13, 13, MK_LBUTTON);  // cell 0
  Mouse(WM_MOUSEMOVE, 33, 33, MK_LBUTTON);    // cell 5
  EXPECT_EQ(5, GetColourGridSelection(grid));
  Mouse(WM_MOUSEMOVE, 53, 53, MK_LBUTTON);  // cell 10
  EXPECT_EQ(10, GetColourGridSelection(grid));
  // The column clamps to 3 and the row to 0, giving cell 3.
  Mouse(WM_MOUSEMOVE, 300, -20, MK_LBUTTON);  // dragged out past the top-right corner
  EXPECT_EQ(3, GetColourGridSelection(grid));
  EXPECT_TRUE(g_notes.empty());
  Mouse(WM_MOUSEMOVE, 53, 53, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 53, 53, 0);
  ASSERT_EQ(1u, g_notes.size());
  EXPECT_EQ(LPARAM(10), g_notes[0].second);
  Mouse(WM_MOUSEMOVE, 73, 73, 0);
  Mouse(WM_LBUTTONUP, 73, 73, 0);
  EXPECT_EQ(10, GetColourGridSelection(grid)) << "the drag ended with the release";
  EXPECT_EQ(1u, g_notes.size());
}

// After another window takes the capture, the move and release sent to the grid are ignored: the
// selection stays at cell 0 from the press and nothing is committed.
TEST_F(ColourGrid, CaptureTakenAwayEndsTheDragWithoutCommitting) {
  Mouse(WM_LBUTTONDOWN, 13, 13, MK_LBUTTON);
  SetCapture(parent);
  Mouse(WM_MOUSEMOVE, 73, 73, 0);
  Mouse(WM_LBUTTONUP, 73, 73, 0);
  ReleaseCapture();
  EXPECT_EQ(0, GetColourGridSelection(grid));
  EXPECT_TRUE(g_notes.empty());
}

// True when red, green and blue each differ by at most 8, so small colour rounding by the display
// does not fail a probe. For example, RGB(200, 0, 0) is near RGB(192, 8, 0) but not RGB(191, 0,
// 0).
bool Near(COLORREF a, COLORREF b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(GetRValue(a), GetRValue(b)) <= 8 && d(GetGValue(a), GetGValue(b)) <= 8 &&
         d(GetBValue(a), GetBValue(b)) <= 8;
}

// A cell's slot starts at 3 + 20 * column and the cell is drawn 2 pixels in, from 5 to 20 for cell
// 0. It has a frame pixel, an outer and an inner bevel, then the palette colour. Selection changes
// the bevel colours, and the focus ring lies in the border row y = 1.
TEST_F(ColourGrid, PaintsCellsBevelsAndTheFocusIndicator) {
  SetColourGridSelection(grid, 5);
  // The focus goes to the parent first, so the first paint has no focus ring.
  SetFocus(parent);
  RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(grid);
  ASSERT_NE(nullptr, dc);
  COLORREF face = GetSysColor(COLOR_BTNFACE), frame = GetSysColor(COLOR_WINDOWFRAME),
           shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* what;
  } probes[] = {
      {0, 0, face, "background"},
      {5, 5, face, "frame of an unselected cell (cell 0 drawn at 5..20)"},
      {6, 6, shadow, "outer top-left bevel, unselected"},
      {19, 19, light, "outer bottom-right bevel"},
      {7, 7, frame, "inner top-left bevel"},
      {18, 18, face, "inner bottom-right bevel, unselected"},
      {13, 13, GetPaletteColour(0), "interior of cell 0"},
      {25, 25, frame, "frame of the selected cell 5 (drawn at 25..40)"},
      {26, 26, light, "outer top-left bevel, selected"},
      {38, 38, frame, "inner bottom-right bevel, selected"},
      {33, 33, GetPaletteColour(5), "interior of cell 5"},
      {73, 73, GetPaletteColour(15), "interior of cell 15"},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(p.colour, GetPixel(dc, p.x, p.y)))
        << p.what << ": " << std::hex << GetPixel(dc, p.x, p.y) << " wanted " << p.colour;

  // True when any pixel of row 1 across the border differs from the button face.
  auto ringDiffers = [&] {
    for (int x = 1; x < kSize - 1; ++x)
      if (!Near(GetPixel(dc, x, 1), face)) return true;
    return false;
  };
  EXPECT_FALSE(ringDiffers()) << "no focus indicator without the focus";
  // The ring is expected to appear and vanish with the focus change itself, with no message
  // pumping in between.
  SetFocus(grid);
  EXPECT_TRUE(ringDiffers()) << "focus rectangle drawn on focus";
  SetFocus(parent);
  EXPECT_FALSE(ringDiffers()) << "and erased again";
  ReleaseDC(grid, dc);
}

}  // namespace
}  // namespace qx
