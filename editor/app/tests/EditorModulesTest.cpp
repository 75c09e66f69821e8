// Debugging scripts that include other scripts, with the editor library and
// the stand-in engine as a host loads them: breakpoints of several scripts
// and a refused one, a run-time error and a syntax error inside an included
// module, stepping into and out of it, and Print output under the debugger.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/debug/EngineAbi.h"
#include "editor/ledit/Ledit.h"
#include "engine/HostApi.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

constexpr UINT kFileSave = 57603;

class EditorModules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui_ = new std::string(wintest::TempPath("modules-ui"));
    print_ = new std::string(wintest::TempPath("modules-print"));
    // The scripted-UI log path is placed in the process environment before either library is
    // loaded or run, and each test's checks read from that file through UiLog.
    SetEnvironmentVariableA("QX_SCRIPTED_UI", ui_->c_str());
    // Engine Print output goes to this file; Printed reads it back and WaitEnd polls it for a
    // run's last line.
    SetEnvironmentVariableA("QXENGINE_PRINT", print_->c_str());
    // The editor's default options (RequireDim and RequireSubDecl on).
    DeleteFileA(Profile().c_str());
    // The engine is loaded and one engine handle is created for the whole suite; every RunOn
    // passes that handle to the editor after "-!".
    engine_ = LoadLibraryA("QX220EX.dll");
    ASSERT_NE(nullptr, engine_);
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(engine_, qxeng::kQxEngineCreateName)));
    ASSERT_NE(nullptr, create);
    notify_ = reinterpret_cast<qxeng::PfnQxEngineNotifyEditor>(
        reinterpret_cast<void*>(GetProcAddress(engine_, qxeng::kQxEngineNotifyEditorName)));
    ASSERT_NE(nullptr, notify_);
    // All tests share this single handle, so the breakpoint lists and engine state reached by one
    // test can still be there in the next.
    handle_ = create();
    control_ = reinterpret_cast<qx::PfnEngControl>(
        reinterpret_cast<void*>(GetProcAddress(engine_, MAKEINTRESOURCEA(qx::kOrdEngControl))));
    ASSERT_NE(nullptr, control_);
    // The editor library is loaded after the engine, and its exported run entry is what RunOn
    // calls on the UI thread.
    editor_ = LoadLibraryA("qxe220ex.dll");
    ASSERT_NE(nullptr, editor_);
    run_ =
        reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor_, "_qxEditorRun")));
    ASSERT_NE(nullptr, run_);
  }
  // Suite cleanup removes the settings file and both log files; the per-test folders are removed
  // in TearDown.
  static void TearDownTestSuite() {
    DeleteFileA(Profile().c_str());
    DeleteFileA(ui_->c_str());
    DeleteFileA(print_->c_str());
  }
  // Each test starts with no UI log and no print log, so a find() on either file sees only what
  // this test produced.
  void SetUp() override {
    DeleteFileA(ui_->c_str());
    DeleteFileA(print_->c_str());
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    // GetTempFileNameA creates an empty file with a unique name; that file is deleted and a folder
    // of the same name is made, giving each test its own script folder.
    GetTempFileNameA(base, "qxm", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    dir_ = name;
  }
  void TearDown() override {
    // RemoveDirectoryA succeeds only on an empty folder, so every file a test writes must be
    // created through Script to be deleted here.
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  static std::string Profile() {
    char directory[MAX_PATH];
    // GetWindowsDirectoryA returns the length it wrote, so the string is built from exactly that
    // many characters before "\\qx.ini" is appended.
    UINT n = GetWindowsDirectoryA(directory, sizeof directory);
    return std::string(directory, n) + "\\qx.ini";
  }

  std::string Script(const std::string& name, const std::string& text) {
    // The path is recorded in files_ even when the write fails, so TearDown still tries to delete
    // it.
    std::string path = dir_ + "\\" + name;
    EXPECT_TRUE(wintest::WriteFile(path, text));
    files_.push_back(path);
    return path;
  }

  // Runs the editor on `script`; `drive` gets the main frame on another thread.
  void RunOn(const std::string& script, const std::function<void(HWND)>& drive) {
    // For handle 5 and script C:\t\a.qxs this builds -!5 -F"C:\t\a.qxs"; the quotes keep a path
    // with spaces as one argument.
    std::string line = "-!" + std::to_string(handle_) + " -F\"" + script + "\"";
    bool seen = false;
    // The editor's run must return 0 and its main window must have been seen; otherwise the driver
    // never ran and the test's captured values keep their defaults.
    EXPECT_EQ(0, wintest::RunWithMainWindow([&] { return run_(line.c_str()); }, drive, &seen));
    EXPECT_TRUE(seen);
  }

  // Asks the editor, as a host does, to open a script.
  void Open(const std::string& path) { notify_(handle_, 7, path.c_str()); }

  static HWND View(HWND frame) { return GetDlgItem(frame, 0xE900); }
  // In these tests a mark of 2 is read as the traced line, 3 as the error line, 4 as a listed
  // breakpoint and 0 as none.
  static int Mark(HWND frame, int line) {
    return static_cast<int>(SendMessageA(View(frame), LEM_GETLINEMARK, line, 0));
  }
  // LEM_GETLINE takes the buffer's capacity in its first WORD and returns the count of characters
  // copied; a count of zero or less gives an empty string.
  static std::string Line(HWND frame, int line) {
    char buffer[256] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
    LRESULT n = SendMessageA(View(frame), LEM_GETLINE, line, reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }
  // Only the start line of the selection is returned, so a selection spanning lines reports its
  // first line.
  static int CaretLine(HWND frame) {
    LeditRange sel{};
    SendMessageA(View(frame), LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    return static_cast<int>(sel.startLine);
  }
  static void ToggleAt(HWND frame, int line) {
    LeditRange at{static_cast<uint32_t>(line), 0, static_cast<uint32_t>(line), 0};
    SendMessageA(View(frame), LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
  }
  // Waits until a run has printed `last` and both the engine and the editor
  // are idle again (the editor's Stop button is disabled).
  static bool WaitEnd(HWND frame, const std::string& last) {
    HWND toolbar = GetDlgItem(frame, 59392);
    return wintest::WaitFor(
        [&] {
          return Printed().find(last) != std::string::npos &&
                 control_(handle_, qx::kControlQueryState) == qx::kRunStateIdle &&
                 SendMessageA(toolbar, TB_ISBUTTONENABLED, ID_DEBUG_STOP, 0) == 0;
        },
        15000);
  }
  static std::string UiLog() { return wintest::ReadFile(*ui_); }
  static std::string Printed() { return wintest::ReadFile(*print_); }

  static std::string* ui_;
  static std::string* print_;
  static HMODULE engine_;
  static HMODULE editor_;
  static int32_t handle_;
  static RunFn run_;
  static qxeng::PfnQxEngineNotifyEditor notify_;
  static qx::PfnEngControl control_;
  std::string dir_;
  std::vector<std::string> files_;
};

std::string* EditorModules::ui_ = nullptr;
std::string* EditorModules::print_ = nullptr;
HMODULE EditorModules::engine_ = nullptr;
HMODULE EditorModules::editor_ = nullptr;
int32_t EditorModules::handle_ = 0;
RunFn EditorModules::run_ = nullptr;
qxeng::PfnQxEngineNotifyEditor EditorModules::notify_ = nullptr;
qx::PfnEngControl EditorModules::control_ = nullptr;

TEST_F(EditorModules, BreakpointsOfAnotherScriptDoNotCostTheRunItsOwn) {
  const std::string second = Script("second.qxs",
                                    "Sub Main\r\n"
                                    "\tDim n As Integer\r\n"
                                    "\tn = 1\r\n"
                                    "\tn = n + 1\r\n"
                                    "\tPrint \"second done\"\r\n"
                                    "End Sub\r\n");
  const std::string first = Script("first.qxs",
                                   "' a script of its own\r\n"
                                   "Sub Main\r\n"
                                   "\tPrint \"first\"\r\n"
                                   "End Sub\r\n");
  // Every captured value starts at -1 or false, so a driver that gives up early leaves a value
  // that fails the checks.
  int pausedMark = -1, firstMarkAfter = -1;
  bool ended = false;
  RunOn(second, [&](HWND frame) {
    // The second script is saved in the script format, so that starting it
    // later saves nothing and hands over the breakpoints as they are listed.
    SendMessageA(frame, WM_COMMAND, kFileSave, 0);
    ToggleAt(frame, 3);
    // The first script's breakpoint is the newest record.
    Open(first);
    ToggleAt(frame, 2);
    Open(second);
    // Commands that run the script are posted, so the driver thread can keep polling the marks
    // while the run goes on; a second Start while paused continues the run.
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    wintest::WaitFor([&] { return Mark(frame, 3) == 2; }, 10000);
    pausedMark = Mark(frame, 3);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);  // Continue
    ended = WaitEnd(frame, "second done");
    // The first script still has its breakpoint.
    Open(first);
    firstMarkAfter = Mark(frame, 2);
  });
  EXPECT_EQ(2, pausedMark) << "the run stops at the second script's own breakpoint";
  EXPECT_TRUE(ended);
  EXPECT_EQ(4, firstMarkAfter) << "the other script keeps its breakpoint";
  const std::string log = UiLog();
  // A breakpoint of the other script handed to this run would show up as an "is invalid" report.
  EXPECT_EQ(std::string::npos, log.find("is invalid")) << log;
}

TEST_F(EditorModules, ARefusedBreakpointIsReportedAndEndsTheWalk) {
  // Handed over from the front of the list: the highest line first. The
  // second one stands on a declaration, which the engine refuses.
  const std::string script = Script("walk.qxs",
                                    "Sub Main\r\n"
                                    "\tDim n As Integer\r\n"
                                    "\tn = 1\r\n"
                                    "\tDim m As Integer\r\n"
                                    "\tm = 2\r\n"
                                    "\tn = n + m\r\n"
                                    "\tPrint \"walk done\"\r\n"
                                    "End Sub\r\n");
  int pausedAt = -1, refusedMark = -1, laterMark = -1, laterMarkAfter = -1;
  bool ended = false;
  RunOn(script, [&](HWND frame) {
    ToggleAt(frame, 2);
    ToggleAt(frame, 3);
    ToggleAt(frame, 5);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    wintest::WaitFor([&] { return Mark(frame, 5) == 2 || Mark(frame, 2) == 2; }, 10000);
    pausedAt = Mark(frame, 5) == 2 ? 5 : Mark(frame, 2) == 2 ? 2 : -1;
    refusedMark = Mark(frame, 3);
    laterMark = Mark(frame, 2);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    ended = WaitEnd(frame, "walk done");
    laterMarkAfter = Mark(frame, 2);
  });
  EXPECT_EQ(5, pausedAt) << "the first breakpoint was set";
  EXPECT_EQ(0, refusedMark) << "the refused breakpoint is gone";
  EXPECT_EQ(4, laterMark) << "the one behind it stays listed";
  EXPECT_TRUE(ended) << "it was not given to the engine: the run did not stop there";
  EXPECT_EQ(4, laterMarkAfter);
  const std::string log = UiLog();
  EXPECT_NE(std::string::npos, log.find("Breakpoint at line 4 in file " + script + " is invalid"))
      << log;
  EXPECT_EQ(std::string::npos, log.find("Breakpoint at line 3 ")) << log;
}

TEST_F(EditorModules, RunTimeErrorInAnIncludedModuleOpensItAtTheErrorLine) {
  const std::string library = Script("divlib.qxs",
                                     "' divlib.qxs\r\n"
                                     "Function Share(ByVal total As Integer) As Integer\r\n"
                                     "\tDim parts As Integer\r\n"
                                     "\tShare = total / parts\r\n"
                                     "End Function\r\n");
  const std::string main = Script("divmain.qxs",
                                  "'$Include \"divlib.qxs\"\r\n"
                                  "Declare Function Share(ByVal total As Integer) As Integer\r\n"
                                  "Sub Main\r\n"
                                  "\tPrint Share(10)\r\n"
                                  "End Sub\r\n");
  std::string firstLine;
  int errorMark = -1, caret = -1;
  bool ended = false;
  RunOn(main, [&](HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    ended = wintest::WaitFor([&] { return Mark(frame, 3) == 3; }, 15000);
    Sleep(500);  // the mark stays while the caret stays
    firstLine = Line(frame, 0);
    errorMark = Mark(frame, 3);
    caret = CaretLine(frame);
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ("' divlib.qxs", firstLine) << "the included module is the open script";
  EXPECT_EQ(3, errorMark);
  EXPECT_EQ(3, caret);
  const std::string log = UiLog();
  EXPECT_NE(std::string::npos, log.find("Division by zero")) << log;
  // The error is shown by opening the module at the error line, so the message carries no " at
  // line " suffix.
  EXPECT_EQ(std::string::npos, log.find(" at line ")) << "the error is shown where it is: " << log;
  (void)library;
}

TEST_F(EditorModules, SteppingIntoAndOutOfAnIncludedModuleShowsEachSource) {
  Script("steplib.qxs",
         "' steplib.qxs\r\n"
         "Function Twice(ByVal x As Integer) As Integer\r\n"
         "\tTwice = x * 2\r\n"
         "End Function\r\n");
  const std::string main = Script("stepmain.qxs",
                                  "'$Include \"steplib.qxs\"\r\n"
                                  "Declare Function Twice(ByVal x As Integer) As Integer\r\n"
                                  "Sub Main\r\n"
                                  "\tDim r As Integer\r\n"
                                  "\tr = Twice(4)\r\n"
                                  "\tPrint \"step done\"\r\n"
                                  "End Sub\r\n");
  auto tracedLine = [](HWND frame) {
    for (int line = 0; line < 8; ++line)
      if (Mark(frame, line) == 2) return line;
    return -1;
  };
  std::string inLibrary, backInMain;
  int libraryLine = -1, mainLine = -1;
  bool ended = false;
  RunOn(main, [&](HWND frame) {
    ToggleAt(frame, 4);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    // If the run never pauses on "r = Twice(4)", the driver returns early and ended stays false.
    if (!wintest::WaitFor([&] { return tracedLine(frame) == 4; }, 10000)) return;
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_STEPINTO, 0);
    // The first line of the view tells which source is open: the module's begins with "'
    // steplib.qxs".
    wintest::WaitFor([&] { return Line(frame, 0) == "' steplib.qxs" && tracedLine(frame) >= 0; },
                     10000);
    inLibrary = Line(frame, 0);
    libraryLine = tracedLine(frame);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_STEPOUT, 0);
    wintest::WaitFor([&] { return Line(frame, 0) != "' steplib.qxs" && tracedLine(frame) >= 0; },
                     10000);
    backInMain = Line(frame, 0);
    mainLine = tracedLine(frame);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    ended = WaitEnd(frame, "step done");
  });
  EXPECT_EQ("' steplib.qxs", inLibrary) << "Step Into opens the included module";
  EXPECT_EQ(2, libraryLine) << "at the first line of the function";
  EXPECT_EQ("'$Include \"steplib.qxs\"", backInMain) << "Step Out opens the script again";
  EXPECT_EQ(5, mainLine) << "at the line after the call";
  EXPECT_TRUE(ended);
}

TEST_F(EditorModules, CheckSyntaxFindsIncludesBesideTheScript) {
  // The editor's current directory is not the scripts' folder.
  Script("goodinc.qxs", "Sub Helper\r\n\tPrint \"helped\"\r\nEnd Sub\r\n");
  Script("badinc.qxs", "' badinc.qxs\r\nSub Broken\r\n\tIf Then\r\nEnd Sub\r\n");
  const std::string good = Script("checkgood.qxs",
                                  "'$Include \"goodinc.qxs\"\r\n"
                                  "Declare Sub Helper\r\n"
                                  "Sub Main\r\n"
                                  "\tHelper\r\n"
                                  "End Sub\r\n");
  const std::string bad = Script("checkbad.qxs",
                                 "'$Include \"badinc.qxs\"\r\n"
                                 "Sub Main\r\n"
                                 "End Sub\r\n");
  // The check is sent and handled before the driver returns, and the editor has closed by the time
  // the log is read.
  RunOn(good, [&](HWND frame) { SendMessageA(frame, WM_COMMAND, ID_DEBUG_CHECKSYNTAX, 0); });
  EXPECT_NE(std::string::npos, UiLog().find("The syntax check is complete.")) << UiLog();
  // The log is cleared between the two runs, so the final check for "complete" looks only at the
  // failing check.
  DeleteFileA(ui_->c_str());
  std::string firstLine;
  int errorMark = -1, caret = -1, markAfterMove = -1;
  RunOn(bad, [&](HWND frame) {
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_CHECKSYNTAX, 0);
    // What the editor still has to handle (the loaded text's caret report)
    // leaves the mark alone.
    Sleep(500);
    firstLine = Line(frame, 0);
    errorMark = Mark(frame, 2);
    caret = CaretLine(frame);
    // The caret leaving the line takes the mark away.
    LeditRange top{0, 0, 0, 0};
    SendMessageA(View(frame), LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&top));
    wintest::WaitFor([&] { return Mark(frame, 2) == 0; }, 3000);
    markAfterMove = Mark(frame, 2);
  });
  EXPECT_EQ("' badinc.qxs", firstLine) << "the included file with the error is opened";
  EXPECT_EQ(3, errorMark);
  EXPECT_EQ(2, caret);
  EXPECT_EQ(0, markAfterMove);
  EXPECT_EQ(std::string::npos, UiLog().find("complete")) << UiLog();
}

// A breakpoint on the second Print pauses between "left"; and "right", and the printed text must
// still be the same single line as in a plain run.
TEST_F(EditorModules, PrintLineSplitByABreakpointIsTheSameAsInAPlainRun) {
  const std::string script = Script("printsplit.qxs",
                                    "Sub Main\r\n"
                                    "\tPrint \"left\";\r\n"
                                    "\tPrint \"right\"\r\n"
                                    "\tPrint \"next\"\r\n"
                                    "End Sub\r\n");
  std::string plain, debugged;
  bool paused = false;
  RunOn(script, [&](HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    // Before the second run the print file is deleted, so debugged holds only the debugged run's
    // output.
    WaitEnd(frame, "next");
    plain = Printed();
    DeleteFileA(print_->c_str());
    ToggleAt(frame, 2);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    paused = wintest::WaitFor([&] { return Mark(frame, 2) == 2; }, 10000);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    WaitEnd(frame, "next");
    debugged = Printed();
  });
  EXPECT_EQ("leftright\r\nnext\r\n", plain);
  EXPECT_TRUE(paused);
  EXPECT_EQ(plain, debugged);
}

}  // namespace

// Google Test runs all the tests of this fixture in one process, sharing the engine handle and the
// libraries loaded once.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
