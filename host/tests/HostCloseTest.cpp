// End to end: the demo host runs the real editor with the stand-in engine; a
// script is paused before its first line and then the editor is closed in
// each way a user can: the editor's own close (each answer to the question
// whether to stop the script) and the host's close, which asks the editor
// whether it may go. The editor's questions are answered through the scripted
// seams; the engine's call trace and the script's printed lines show what
// became of the script.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "resources/editor_ids.h"
#include "host/tests/HostSession.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using hosttest::Count;
using hosttest::WaitUntil;

const char kRunningQuestion[] =
    "text=A Velmor Basic script is currently running.|Do you wish to stop the script before "
    "exiting the editor?";

// The host with a script that prints "first" and "second", paused before its first line.
class HostClose : public ::testing::Test {
 protected:
  void SetUp() override {
    script = wintest::TempPath("close paused") + ".qxs";
    ASSERT_TRUE(wintest::WriteFile(script,
                                   "Sub Main\r\n"
                                   "\tPrint \"first\"\r\n"
                                   "\tPrint \"second\"\r\n"
                                   "End Sub\r\n"));
  }
  void TearDown() override { DeleteFileA(script.c_str()); }

  // Opens the script in the editor (File Open, answered with its path) and
  // steps into it: the script stands paused before its first line.
  bool OpenAndPause() {
    PostMessageA(frame, WM_COMMAND, 57601, 0);  // File Open
    if (!WaitUntil([&] {
          return Trace().find("EngGetScriptInfo " + session.handle + " \"" + script) !=
                 std::string::npos;
        }))
      return false;
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_STEPINTO, 0);
    return WaitUntil([&] { return Trace().find("EngDbgGetPosition") != std::string::npos; });
  }

  // Runs the host (no script of its own: it stays after the editor closed)
  // with the editor's answers: the script's path for File Open, the two
  // questions of the save before the run, then `answers`.
  // `act` gets the host's window once the script is paused; the editor and
  // the host are closed afterwards if they are still there.
  wintest::ProcessResult Run(const std::string& answers,
                             const std::function<void(HWND host)>& act) {
    // The save before the first run converts the text script (OK, 1) and
    // offers the summary information (Cancel, 2).
    return session.Run("", script + ",1,2," + answers, [&](DWORD pid) {
      ready = session.FindEditor();
      frame = session.frame;
      ready = ready && OpenAndPause();
      HWND host = nullptr;
      WaitUntil([&] { return (host = hosttest::FindHostWindow(pid)) != nullptr; });
      if (ready && host) act(host);
      if (IsWindow(frame)) PostMessageA(frame, WM_CLOSE, 0, 0);
      WaitUntil([&] { return !IsWindow(frame); });
      hosttest::CloseHost(pid);
    });
  }

  std::string Ui() const { return session.Ui(); }
  std::string Trace() const { return session.Trace(); }
  std::string Printed() const { return session.Printed(); }
  // Lets the paused script run to its end and waits for its last line.
  bool ContinueToEnd() {
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    return WaitUntil([&] { return Printed().find("second") != std::string::npos; });
  }

  hosttest::HostSession session;
  std::string script;
  HWND frame = nullptr;
  bool ready = false;
  const std::string& handle = session.handle;
};

TEST_F(HostClose, CancelKeepsTheEditorAndThePausedScript) {
  bool openAfterCancel = false, stillPaused = false, ranToEnd = false;
  auto result = Run("2", [&](HWND) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    WaitUntil([&] { return Ui().find(kRunningQuestion) != std::string::npos; });
    Sleep(500);
    openAfterCancel = IsWindow(frame) != FALSE;
    stillPaused =
        Printed().empty() && Trace().find("EngControl " + handle + " 4\r\n") == std::string::npos;
    ranToEnd = ContinueToEnd();
  });
  ASSERT_TRUE(ready) << Trace() << Ui();
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(openAfterCancel) << "Cancel must leave the editor open: " << Ui();
  EXPECT_TRUE(stillPaused) << Trace();
  EXPECT_TRUE(ranToEnd) << "the script can still be continued: " << Printed();
  // Asked once: the close after the run ended needs no question.
  EXPECT_EQ(1u, Count(Ui(), kRunningQuestion)) << Ui();
  EXPECT_NE(std::string::npos,
            Ui().find("type=" + std::to_string(MB_YESNOCANCEL | MB_ICONQUESTION)))
      << Ui();
}

TEST_F(HostClose, YesStopsTheScriptAndClosesWithoutAskingAgain) {
  bool closed = false;
  auto result = Run("6", [&](HWND) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    closed = WaitUntil([&] { return !IsWindow(frame); });
  });
  ASSERT_TRUE(ready) << Trace() << Ui();
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(closed) << "the editor closes once the stopped script has ended";
  EXPECT_EQ(1u, Count(Ui(), kRunningQuestion)) << Ui();
  const std::string t = Trace();
  const size_t stop = t.find("EngControl " + handle + " 4\r\n");
  ASSERT_NE(std::string::npos, stop) << t;
  EXPECT_NE(std::string::npos, t.find("EngWaitStopped " + handle, stop)) << t;
  EXPECT_EQ(std::string::npos, t.find("EngControl " + handle + " 1\r\n")) << t;
  EXPECT_EQ("", Printed()) << "a stopped script prints nothing more";
}

TEST_F(HostClose, NoLetsThePausedScriptContinueAndCloses) {
  bool closed = false, ranToEnd = false;
  auto result = Run("7", [&](HWND) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    closed = WaitUntil([&] { return !IsWindow(frame); });
    ranToEnd = WaitUntil([&] { return Printed().find("second") != std::string::npos; });
  });
  ASSERT_TRUE(ready) << Trace() << Ui();
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ranToEnd) << "the script goes on without the editor: " << Printed();
  EXPECT_EQ(1u, Count(Ui(), kRunningQuestion)) << Ui();
  const std::string t = Trace();
  EXPECT_NE(std::string::npos, t.find("EngControl " + handle + " 1\r\n")) << t;
  EXPECT_EQ(std::string::npos, t.find("EngControl " + handle + " 4\r\n")) << t;
}

TEST_F(HostClose, HostCloseAnsweredYesStopsTheScriptAndEndsHostAndEditor) {
  bool hostGone = false;
  auto result = Run("6", [&](HWND host) {
    PostMessageA(host, WM_CLOSE, 0, 0);
    hostGone = WaitUntil([&] { return !IsWindow(host); });
  });
  ASSERT_TRUE(ready) << Trace() << Ui();
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(0u, result.exitCode);
  EXPECT_TRUE(hostGone);
  EXPECT_EQ(1u, Count(Ui(), kRunningQuestion)) << Ui();
  // Yes and No only: the host's request cannot be cancelled otherwise.
  EXPECT_NE(std::string::npos, Ui().find("type=" + std::to_string(MB_YESNO | MB_ICONQUESTION)))
      << Ui();
  // The trace writes a call's line when the call returns: the editor stopped
  // the script and waited for it while it answered the host's "may I close?",
  // and the host then told it to close.
  const std::string t = Trace();
  const size_t stop = t.find("EngControl " + handle + " 4\r\n");
  ASSERT_NE(std::string::npos, stop) << t;
  const size_t wait = t.find("EngWaitStopped " + handle, stop);
  ASSERT_NE(std::string::npos, wait) << t;
  const size_t ask = t.find("QxEngineNotifyEditor " + handle + " 5", wait);
  ASSERT_NE(std::string::npos, ask) << t;
  EXPECT_NE(std::string::npos, t.find("QxEngineNotifyEditor " + handle + " 6", ask)) << t;
  EXPECT_EQ("", Printed());
}

TEST_F(HostClose, HostCloseAnsweredNoKeepsEverything) {
  bool hostStays = false, editorStays = false, ranToEnd = false;
  auto result = Run("7", [&](HWND host) {
    PostMessageA(host, WM_CLOSE, 0, 0);
    WaitUntil([&] { return Ui().find(kRunningQuestion) != std::string::npos; });
    Sleep(500);
    hostStays = IsWindow(host) != FALSE;
    editorStays = IsWindow(frame) != FALSE;
    ranToEnd = ContinueToEnd();
    // Idle now: the host's close goes through without a question.
    PostMessageA(host, WM_CLOSE, 0, 0);
    WaitUntil([&] { return !IsWindow(host); });
  });
  ASSERT_TRUE(ready) << Trace() << Ui();
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(hostStays);
  EXPECT_TRUE(editorStays);
  EXPECT_TRUE(ranToEnd) << Printed();
  EXPECT_EQ(1u, Count(Ui(), kRunningQuestion)) << Ui();
  EXPECT_EQ(std::string::npos, Trace().find("EngControl " + handle + " 4\r\n")) << Trace();
}

// The host's close with a changed script and no run: the save question
// decides; Cancel keeps the editor, the host and the change (asked again on
// the next close).
TEST_F(HostClose, HostCloseOfAChangedScriptAsksToSaveAndCancelKeepsTheChange) {
  const std::string saveQuestion = "Save changes to ";
  bool hostStays = false, editorStays = false, opened = false;
  auto result = session.Run("", script + ",2,7", [&](DWORD pid) {
    if (!session.FindEditor()) return;
    frame = session.frame;
    PostMessageA(frame, WM_COMMAND, 57601, 0);  // File Open
    opened = WaitUntil([&] {
      return Trace().find("EngGetScriptInfo " + handle + " \"" + script) != std::string::npos;
    });
    PostMessageA(GetDlgItem(frame, 0xE900), WM_CHAR, 'x', 0);  // the user types
    HWND host = nullptr;
    WaitUntil([&] { return (host = hosttest::FindHostWindow(pid)) != nullptr; });
    PostMessageA(host, WM_CLOSE, 0, 0);
    WaitUntil([&] { return Ui().find(saveQuestion) != std::string::npos; });
    Sleep(500);
    hostStays = IsWindow(host) != FALSE;
    editorStays = IsWindow(frame) != FALSE;
    PostMessageA(frame, WM_CLOSE, 0, 0);  // asked again: No
    WaitUntil([&] { return !IsWindow(frame); });
    hosttest::CloseHost(pid);
  });
  ASSERT_TRUE(opened) << Trace();
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(hostStays);
  EXPECT_TRUE(editorStays);
  EXPECT_EQ(2u, Count(Ui(), saveQuestion)) << "Cancel must keep the script changed: " << Ui();
  EXPECT_EQ(0u, Count(Ui(), kRunningQuestion)) << Ui();
  EXPECT_EQ("Sub Main\r\n\tPrint \"first\"\r\n\tPrint \"second\"\r\nEnd Sub\r\n",
            wintest::ReadFile(script))
      << "nothing was saved";
}

}  // namespace
