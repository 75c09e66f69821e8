// The dialog editor program's settings ("Misc Options" of its profile file), as a
// user meets them: started as a process with a stored placement or tip setting,
// changed through the menu, ended, and started again.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "resources/dlgedit_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

const char kProfile[] = "QXD220EX.INI";
const char kSection[] = "Misc Options";

std::string Setting(const char* key) {
  char value[128] = "";
  GetPrivateProfileStringA(kSection, key, "<none>", value, sizeof value, kProfile);
  return value;
}
void SetSetting(const char* key, const char* value) {
  WritePrivateProfileStringA(kSection, key, value, kProfile);
}

// Runs the program; `inspect` gets its main window; the window is closed after it.
void RunEditor(const std::function<void(HWND)>& inspect) {
  wintest::ProcessResult r = wintest::RunProgram(
      "QXD220EX.EXE",
      [&](DWORD pid) {
        HWND frame = nullptr;
        wintest::WaitFor(
            [&] {
              for (HWND h : wintest::ProcessWindows(pid))
                if (GetMenu(h) && wintest::WindowText(h) == "Velmor Dialog Editor") frame = h;
              return frame != nullptr;
            },
            10000);
        ASSERT_NE(nullptr, frame);
        // Let the first paint and the show command settle.
        wintest::WaitFor([&] { return IsWindowVisible(frame) != FALSE; }, 3000);
        Sleep(200);
        inspect(frame);
        PostMessageA(frame, WM_CLOSE, 0, 0);
      },
      20000);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(0u, r.exitCode);
}

class DlgEditorSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    sizePos_ = Setting("SizePos");
    tips_ = Setting("ToolTipsEnabled");
  }
  void TearDown() override {
    SetSetting("SizePos", sizePos_ == "<none>" ? nullptr : sizePos_.c_str());
    SetSetting("ToolTipsEnabled", tips_ == "<none>" ? nullptr : tips_.c_str());
  }

 private:
  std::string sizePos_, tips_;
};

TEST_F(DlgEditorSettings, StoredPlacementIsUsedWhenTheWindowCanBeSeen) {
  // A good value: the normal rectangle and the show command are taken.
  const struct {
    const char* value;
    RECT normal;
    bool maximized;
  } good[] = {{"1,40,50,420,310", {40, 50, 460, 360}, false},
              {"3,10,10,500,400", {10, 10, 510, 410}, true}};
  for (const auto& c : good) {
    SCOPED_TRACE(c.value);
    SetSetting("SizePos", c.value);
    bool maximized = !c.maximized;
    RECT window{};
    RunEditor([&](HWND frame) {
      maximized = IsZoomed(frame) != FALSE;
      GetWindowRect(frame, &window);
    });
    EXPECT_EQ(c.maximized, maximized);
    if (!c.maximized) {
      EXPECT_EQ(c.normal.left, window.left);
      EXPECT_EQ(c.normal.top, window.top);
      EXPECT_EQ(c.normal.right, window.right);
      EXPECT_EQ(c.normal.bottom, window.bottom);
    }
    // The program reads its own placement on leaving: the normal rectangle is the
    // stored one, also while maximized.
    EXPECT_EQ(c.value, Setting("SizePos"));
  }
  // Values that would hide the window or leave it nowhere give the default placement:
  // a visible window of a usable size on a monitor.
  for (const char* value :
       {"0,40,50,420,310", "1,40,50,0,310", "1,40,50,420,-5", "1,30000,30000,420,310",
        "1,-9000,40,420,310", "99,40,50,420,310", "1,40,50", "window", "1,40,50,420,310,7"}) {
    SCOPED_TRACE(value);
    SetSetting("SizePos", value);
    RunEditor([&](HWND frame) {
      EXPECT_TRUE(IsWindowVisible(frame));
      EXPECT_FALSE(IsIconic(frame));
      RECT r{};
      GetWindowRect(frame, &r);
      EXPECT_GT(r.right - r.left, 100);
      EXPECT_GT(r.bottom - r.top, 100);
      EXPECT_NE(nullptr, MonitorFromRect(&r, MONITOR_DEFAULTTONULL));
    });
    // What is written back on leaving is a placement that is used next time.
    std::string written = Setting("SizePos");
    EXPECT_NE(value, written);
  }
}

TEST_F(DlgEditorSettings, ShowToolTipsIsKeptFromOneRunToTheNext) {
  // Window > Show ToolTips switches the tips; the state is written on leaving and
  // read at the next start: a second switch in the next run turns them on again
  // only when that run started with them off.
  SetSetting("ToolTipsEnabled", nullptr);  // default: on
  RunEditor([](HWND) {});
  EXPECT_EQ("1", Setting("ToolTipsEnabled"));
  RunEditor([](HWND frame) { SendMessageA(frame, WM_COMMAND, ID_WINDOW_TOOLTIPS, 0); });
  EXPECT_EQ("0", Setting("ToolTipsEnabled"));
  RunEditor([](HWND) {});
  EXPECT_EQ("0", Setting("ToolTipsEnabled"));
  RunEditor([](HWND frame) { SendMessageA(frame, WM_COMMAND, ID_WINDOW_TOOLTIPS, 0); });
  EXPECT_EQ("1", Setting("ToolTipsEnabled"));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
