// The dialog editor program started as a process.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win32/WinTestUtil.h"

namespace {

TEST(DlgEditorStart, MainWindowTitleAndCleanExit) {
  std::string title;
  bool layoutBar = false;
  RECT standardRect{}, layoutRect{};
  wintest::ProcessResult r = wintest::RunProgram(
      "QXD220EX.EXE",
      [&](DWORD pid) {
        HWND frame = nullptr;
        wintest::WaitFor(
            [&] {
              for (HWND h : wintest::ProcessWindows(pid))
                if (IsWindowVisible(h) && GetMenu(h)) frame = h;
              return frame != nullptr;
            },
            10000);
        ASSERT_NE(nullptr, frame);
        title = wintest::WindowText(frame);
        layoutBar = GetDlgItem(frame, 6) != nullptr;
        // The frame is visible before it has laid out its bars: wait for the layout.
        wintest::WaitFor(
            [&] {
              GetWindowRect(GetDlgItem(frame, 59392), &standardRect);
              GetWindowRect(GetDlgItem(frame, 6), &layoutRect);
              return standardRect.bottom > standardRect.top &&
                     layoutRect.top >= standardRect.bottom;
            },
            3000);
        PostMessageA(frame, WM_CLOSE, 0, 0);
      },
      20000);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(0u, r.exitCode);
  EXPECT_EQ("Velmor Dialog Editor", title);
  EXPECT_TRUE(layoutBar);
  // The two bars at the top lie one below the other, both visible.
  EXPECT_GT(standardRect.bottom, standardRect.top);
  EXPECT_GE(layoutRect.top, standardRect.bottom);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
