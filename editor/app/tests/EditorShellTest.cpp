// The editor linked into the test program, with the Windows version replaced:
// on an old shell it uses the 3-D control library (a recording stand-in here)
// and the old status-bar font; on a new shell it leaves the library alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "editor/app/QxeditApp.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/Strings.h"
#include "tests/win32/WinTestUtil.h"

namespace {

DWORD WINAPI OldShellVersion() {
  return 0x0003;
}  // major 3
DWORD WINAPI NewShellVersion() {
  return 0x0004;
}  // major 4

class EditorShell : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::SetResourceInstance(GetModuleHandleA(nullptr));
    QxeditApp().SetInstance(GetModuleHandleA(nullptr));
    log = wintest::TempPath("ctl3d");
    SetEnvironmentVariableA("QX_CTL3D_LOG", log.c_str());
  }
  void TearDown() override {
    SetVersionSource(nullptr);
    DeleteFileA(log.c_str());
  }

  // Runs the editor and closes its main window once `inspect` has seen it.
  void RunAndClose(const std::function<void(HWND)>& inspect) {
    bool seen = false;
    EXPECT_EQ(0, wintest::RunWithMainWindow([] { return RunEditor("-!9"); }, inspect, &seen));
    EXPECT_TRUE(seen);
  }

  // The styles of a variables window opened over the frame: {style, extended style}.
  static std::pair<DWORD, DWORD> VariablesWindowStyles(HWND frame) {
    HWND window = qx::CreateVariableWindow(GetModuleHandleA(nullptr), frame);
    if (!window) return {0, 0};
    std::pair<DWORD, DWORD> styles{static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                                   static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE))};
    qx::DestroyVariableWindow(window);
    // Its placement is not left behind for other tests.
    WritePrivateProfileStringA("QX Misc Options", "WatchWindowSizePos", nullptr, "qx.ini");
    return styles;
  }

  static std::string StatusFontFace(HWND frame) {
    HWND status = GetDlgItem(frame, 59393);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(status, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return std::string();
    return lf.lfFaceName;
  }

  std::string log;
};

TEST_F(EditorShell, OldShellRegistersSubclassesAndUnregistersThe3DLibrary) {
  SetVersionSource(OldShellVersion);
  std::string face;
  std::pair<DWORD, DWORD> variables{0, 0};
  RunAndClose([&](HWND frame) {
    face = StatusFontFace(frame);
    variables = VariablesWindowStyles(frame);
  });
  std::string me = std::to_string(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  EXPECT_EQ("Ctl3dRegister " + me + "\nCtl3dAutoSubclass " + me + "\nCtl3dUnregister " + me + "\n",
            wintest::ReadFile(log));
  EXPECT_EQ("MS Sans Serif", face);
  // The variables window is the popup that draws its own caption.
  EXPECT_EQ(0x80840000u, variables.first & ~(WS_VISIBLE | WS_CLIPSIBLINGS));
  EXPECT_EQ(0u, variables.second & WS_EX_TOOLWINDOW);
}

TEST_F(EditorShell, ColourChangeReachesThe3DLibraryOnAnOldShellOnly) {
  SetVersionSource(OldShellVersion);
  RunAndClose([](HWND frame) { SendMessageA(frame, WM_SYSCOLORCHANGE, 0, 0); });
  std::string me = std::to_string(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  EXPECT_EQ("Ctl3dRegister " + me + "\nCtl3dAutoSubclass " + me +
                "\nCtl3dColorChange 0\nCtl3dUnregister " + me + "\n",
            wintest::ReadFile(log));
  DeleteFileA(log.c_str());
  SetVersionSource(NewShellVersion);
  RunAndClose([](HWND frame) { SendMessageA(frame, WM_SYSCOLORCHANGE, 0, 0); });
  EXPECT_EQ("", wintest::ReadFile(log));
}

TEST_F(EditorShell, NewShellLeavesThe3DLibraryAlone) {
  SetVersionSource(NewShellVersion);
  std::pair<DWORD, DWORD> variables{0, 0};
  RunAndClose([&](HWND frame) { variables = VariablesWindowStyles(frame); });
  EXPECT_EQ("", wintest::ReadFile(log));
  EXPECT_EQ(0x94CC0200u & ~WS_CLIPSIBLINGS, variables.first & ~WS_CLIPSIBLINGS);
  EXPECT_NE(0u, variables.second & WS_EX_TOOLWINDOW);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
