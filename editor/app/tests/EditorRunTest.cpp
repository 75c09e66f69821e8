// A script run from the editor against the stand-in engine: a breakpoint set
// with F9 stops the run, the paused line gets the traced mark and the view is
// read-only, Continue runs it to the end and the editor is idle again.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "editor/ledit/Ledit.h"
#include "engine/HostApi.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

// _qxEditorRun blocks this thread until the frame closes, so a second thread drives the editor's
// UI through window messages while the run is in progress.
TEST(EditorRun, BreakpointPausesOnTracedLineAndContinueEnds) {
  std::string ui = wintest::TempPath("run-ui");
  // Set before either library loads, so the editor writes its messages to this file, which is read
  // at the end of the test.
  SetEnvironmentVariableA("QX_SCRIPTED_UI", ui.c_str());
  HMODULE engine = LoadLibraryA("QX220EX.dll");
  ASSERT_NE(nullptr, engine);
  auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
      reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineCreateName)));
  // The handle returned by create goes on the editor's command line after "-!".
  int32_t handle = create();
  HMODULE editor = LoadLibraryA("qxe220ex.dll");
  ASSERT_NE(nullptr, editor);
  auto run =
      reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor, "_qxEditorRun")));

  std::string script = wintest::TempPath("runme") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script,
                                 "Sub Main\r\n"
                                 "\tDim i As Integer\r\n"
                                 "\ti = 41\r\n"
                                 "\ti = i + 1\r\n"
                                 "End Sub\r\n"));
  // The editor creates its windows on this thread, so the driver looks for the frame among this
  // thread's windows.
  DWORD thread = GetCurrentThreadId();
  std::atomic<bool> stop{false};
  // Each value stays -1 if the driver never reaches its step, for example when no frame appears,
  // so the expectations below then fail.
  int pausedMark = -1, readOnlyTyped = -1, markAfterEnd = -1;
  std::string pausedStatus;
  std::thread driver([&] {
    HWND frame = nullptr;
    // Polls up to 500 times at 20 ms, about 10 seconds, for a visible window with a menu. The stop
    // flag ends the wait if run has already returned.
    for (int i = 0; i < 500 && !frame && !stop; ++i) {
      for (HWND h : wintest::ThreadWindows(thread))
        if (IsWindowVisible(h) && GetMenu(h)) frame = h;
      Sleep(20);
    }
    if (!frame) return;
    HWND view = GetDlgItem(frame, 0xE900);
    // Caret on line 3 ("i = i + 1"), F9, then Start.
    LeditRange at{3, 0, 3, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
    // Posted rather than sent, so the driver gets control back at once and can poll the mark while
    // the script runs.
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    auto mark = [&](int line) {
      return static_cast<int>(SendMessageA(view, LEM_GETLINEMARK, line, 0));
    };
    for (int i = 0; i < 500 && mark(3) != 2; ++i) Sleep(20);
    pausedMark = mark(3);
    // A paused script's text cannot be changed.
    SendMessageA(view, WM_CHAR, 'x', 0);
    char buffer[64] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
    LRESULT n = SendMessageA(view, LEM_GETLINE, 3, reinterpret_cast<LPARAM>(buffer));
    readOnlyTyped = std::string(buffer, n > 0 ? n : 0).find('x') != std::string::npos ? 1 : 0;
    // The same Start command continues the paused run.
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);  // Continue
    for (int i = 0; i < 500 && mark(3) != 4; ++i) Sleep(20);
    markAfterEnd = mark(3);
    // Closing the frame makes run return on the main thread.
    PostMessageA(frame, WM_CLOSE, 0, 0);
  });
  // With handle 7, for example, this gives -!7 -F"<path>". The quotes keep a path that contains
  // spaces as one argument.
  std::string line = "-!" + std::to_string(handle) + " -F\"" + script + "\"";
  EXPECT_EQ(0, run(line.c_str()));
  // Stops the driver's frame search if it is still waiting, so join cannot hang.
  stop = true;
  driver.join();
  EXPECT_EQ(2, pausedMark) << "the paused line carries the traced mark";
  EXPECT_EQ(0, readOnlyTyped);
  EXPECT_EQ(4, markAfterEnd) << "after the run the line shows its breakpoint again";
  std::string log = wintest::ReadFile(ui);
  EXPECT_NE(std::string::npos, log.find("converted to the current Velmor Basic script format"))
      << "a text .qxs is converted on its first save: " << log;
  DeleteFileA(script.c_str());
  DeleteFileA(ui.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
