// The editor library started the way a host starts it: LoadLibrary and the
// one export, with message boxes answered through the scripted-UI log.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

// The library is loaded once per suite, and every test shares it through the static members.
class EditorStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before LoadLibrary, so message boxes are answered and logged to this file instead of
    // waiting for a user.
    log_ = new std::string(wintest::TempPath("editor-ui"));
    SetEnvironmentVariableA("QX_SCRIPTED_UI", log_->c_str());
    module_ = LoadLibraryA("qxe220ex.dll");
    ASSERT_NE(nullptr, module_) << "error " << GetLastError();
    run_ =
        reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(module_, "_qxEditorRun")));
  }
  static void TearDownTestSuite() {
    DeleteFileA(log_->c_str());
    delete log_;
  }

  // Calls _qxEditorRun on this thread while a watcher thread waits for the main
  // window, hands it to `inspect`, and closes it.
  int RunAndClose(const char* commandLine, const std::function<void(HWND)>& inspect) {
    bool seen = false;
    // RunWithMainWindow calls run_ here while a watcher thread inspects the main window and then
    // closes it.
    int result = wintest::RunWithMainWindow([&] { return run_(commandLine); }, inspect, &seen);
    EXPECT_TRUE(seen) << "no main window appeared";
    return result;
  }

  static std::string* log_;
  static HMODULE module_;
  static RunFn run_;
};

// These stay null until SetUpTestSuite fills them.
std::string* EditorStart::log_ = nullptr;
HMODULE EditorStart::module_ = nullptr;
RunFn EditorStart::run_ = nullptr;

TEST_F(EditorStart, ExportsExactlyTheEntry) {
  ASSERT_NE(nullptr, run_);
  // Only the underscore-prefixed name may resolve. The plain name must return null.
  EXPECT_EQ(nullptr, GetProcAddress(module_, "qxEditorRun"));
}

TEST_F(EditorStart, WithoutEngineHandleShowsStopMessageAndReturnsZero) {
  // None of these gives a usable handle: the line is empty, "-!" has nothing after it, "abc" is
  // not a number, or the switch is an unrelated one.
  const char* lines[] = {"", "-!", "-!abc -Fx.qxs", "-x"};
  for (const char* line : lines) {
    // The log is cleared before each run, so find sees only that line's output.
    DeleteFileA(log_->c_str());
    EXPECT_EQ(0, run_(line)) << line;
    std::string log = wintest::ReadFile(*log_);
    EXPECT_NE(std::string::npos,
              log.find("text=The Velmor Basic Editor/Debugger can only run from within a Velmor "
                       "product."))
        << "command line '" << line << "' logged: " << log;
    // Stop icon, OK button.
    EXPECT_NE(std::string::npos, log.find("type=" + std::to_string(MB_OK | MB_ICONSTOP))) << log;
  }
}

TEST_F(EditorStart, WithHandleOpensMainFrameAndCloseReturnsZero) {
  std::string title, viewClass;
  bool toolbar = false, statusbar = false;
  // The inspect callback reads the window state while the frame still exists, before it is closed.
  int result = RunAndClose("-!17", [&](HWND frame) {
    title = wintest::WindowText(frame);
    HWND view = GetDlgItem(frame, 0xE900);
    viewClass = wintest::ClassName(view);
    toolbar = GetDlgItem(frame, 59392) != nullptr;
    statusbar = GetDlgItem(frame, 59393) != nullptr;
  });
  EXPECT_EQ(0, result);
  // No -F file is given, so the title shows Untitled.
  EXPECT_EQ("Velmor Basic Editor - Untitled", title);
  EXPECT_STRCASEEQ("LEDIT", viewClass.c_str());
  EXPECT_TRUE(toolbar);
  EXPECT_TRUE(statusbar);
}

TEST_F(EditorStart, SecondRunAfterCloseWorks) {
  // The library is started twice in one process, so state left over from the first closed frame
  // must not stop a second start.
  for (int run = 0; run < 2; ++run) {
    bool seen = false;
    EXPECT_EQ(0, RunAndClose("-!5", [&](HWND) { seen = true; })) << "run " << run;
    EXPECT_TRUE(seen) << "run " << run;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
