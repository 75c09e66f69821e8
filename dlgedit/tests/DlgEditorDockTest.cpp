// The dialog editor's toolbars dock and float as the editor's do: its
// Layout bar is dragged to the right edge of the frame, away from the edges
// and back, in the running program.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win32/WinTestUtil.h"

namespace {

RECT ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT ClientScreenRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The free end of the bar: right of its buttons in a row, below them in a column.
POINT FreeEnd(HWND bar) {
  RECT c{};
  GetClientRect(bar, &c);
  return c.bottom > c.right ? POINT{c.right / 2, c.bottom - 4} : POINT{c.right - 4, c.bottom / 2};
}

void Drag(HWND bar, POINT screen) {
  POINT from = FreeEnd(bar);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  POINT to = screen;
  ScreenToClient(bar, &to);
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST(DlgEditorDock, LayoutBarDocksRightFloatsAndComesBack) {
  RECT client{}, right{}, floating{}, back{}, view{};
  HWND frame = nullptr, parentFloating = nullptr, parentBack = nullptr, owner = nullptr;
  wintest::ProcessResult r = wintest::RunProgram(
      "QXD220EX.EXE",
      [&](DWORD pid) {
        wintest::WaitFor(
            [&] {
              for (HWND h : wintest::ProcessWindows(pid))
                if (IsWindowVisible(h) && GetMenu(h)) frame = h;
              return frame != nullptr;
            },
            10000);
        if (!frame) return;
        HWND bar = GetDlgItem(frame, 6);
        client = ClientScreenRect(frame);
        Drag(bar, {client.right - 3, (client.top + client.bottom) / 2});
        right = ScreenRect(bar);
        view = ScreenRect(GetDlgItem(frame, 0xE900));
        Drag(bar, {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
        floating = ScreenRect(bar);
        parentFloating = GetParent(bar);
        owner = GetWindow(parentFloating, GW_OWNER);
        POINT end = FreeEnd(bar);
        SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(end.x, end.y));
        back = ScreenRect(bar);
        parentBack = GetParent(bar);
        PostMessageA(frame, WM_CLOSE, 0, 0);
      },
      20000);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(0u, r.exitCode) << "the program ends cleanly with a bar docked at the side";
  ASSERT_NE(nullptr, frame);
  // A column at the right edge of the client area, the design surface left of it.
  EXPECT_GT(right.bottom - right.top, right.right - right.left);
  EXPECT_EQ(client.right, right.right);
  EXPECT_LE(view.right, right.left);
  // Floating: a row in a window of its own, owned by the frame.
  EXPECT_NE(frame, parentFloating);
  EXPECT_EQ(frame, owner);
  EXPECT_GT(floating.right - floating.left, floating.bottom - floating.top);
  // The double-click docks it where it stood last.
  EXPECT_EQ(frame, parentBack);
  EXPECT_EQ(right.left, back.left);
  EXPECT_EQ(right.right, back.right);
}

}  // namespace
