// The editor's commands and run-state pane by run state, with the editor
// linked into the test program and the stand-in engine: which command is
// enabled in which state for each kind of document, and how often the pane
// that shows the state is written.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/app/Breakpoints.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditFrame.h"
#include "editor/debug/EngineAbi.h"
#include "engine/HostApi.h"
#include "fw/CmdTarget.h"
#include "fw/Ids.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

// Runs functions on the editor's thread: a window of that thread whose
// procedure calls the function a sent message carries.
constexpr UINT kRunHere = WM_APP + 7;

// Window procedure of the kRunHere window: lParam holds the address of a std::function, which
// stays alive because SendMessageA waits until this call returns. Every other message goes to the
// default procedure.
LRESULT CALLBACK RunHereProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunHere) {
    (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Each test loads the engine, starts from a deleted engine profile, and sends work from the
// driving thread to the editor's thread through a message-only window.
class EditorRunState : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::SetResourceInstance(GetModuleHandleA(nullptr));
    QxeditApp().SetInstance(GetModuleHandleA(nullptr));
    HMODULE engine = LoadLibraryA("QX220EX.dll");
    ASSERT_NE(nullptr, engine);
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineCreateName)));
    ASSERT_NE(nullptr, create);
    handle_ = create();
    // The profile path export is looked up by ordinal rather than by name.
    auto profilePath = reinterpret_cast<qx::PfnEngGetProfilePath>(reinterpret_cast<void*>(
        GetProcAddress(engine, MAKEINTRESOURCEA(qx::kOrdEngGetProfilePath))));
    char path[260] = {};
    // A zero return counts as failure; the path is written into the 260-byte buffer.
    ASSERT_NE(0, profilePath(handle_, path, sizeof path));
    profile_ = path;
    // Deleting the profile means settings saved by an earlier run cannot change which commands are
    // enabled.
    DeleteFileA(profile_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = RunHereProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QxRunHere";
    // The result is not checked: from the second test on, the class is already registered, and
    // only the window creation below is asserted.
    RegisterClassA(&wc);
    // The window is created on the thread that later calls RunEditor in RunOn, so the editor's
    // message loop dispatches kRunHere to RunHereProc.
    runHere_ = CreateWindowA("QxRunHere", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, runHere_);
  }
  void TearDown() override {
    // The profile may have been rewritten by the editor during the test, so it is removed again.
    DestroyWindow(runHere_);
    DeleteFileA(profile_.c_str());
  }

  // Runs the editor on `script`; `drive` gets the main window on another thread.
  void RunOn(const std::string& script, const std::function<void(HWND)>& drive) {
    bool seen = false;
    // For handle 5 and script C:\t.qxs, the line is -!5 -F"C:\t.qxs".
    std::string line = "-!" + std::to_string(handle_) + " -F\"" + script + "\"";
    wintest::RunWithMainWindow([&] { return RunEditor(line.c_str()); }, drive, &seen);
    // The test fails unless RunWithMainWindow set `seen`.
    EXPECT_TRUE(seen);
  }
  // Calls `fn` on the editor's thread and waits for it.
  void OnEditorThread(const std::function<void()>& fn) {
    // SendMessageA blocks until `fn` has run on the editor's thread, so `fn` and everything it
    // captures by reference stay valid.
    SendMessageA(runHere_, kRunHere, 0, reinterpret_cast<LPARAM>(&fn));
  }

  int32_t handle_ = 0;
  std::string profile_;
  HWND runHere_ = nullptr;
};

struct StateColumn {
  const char* name;
  uint32_t state;
};
// The order here is the column order of every bit string in kCommands.
const StateColumn kStates[] = {{"Idle", RunStateIdle},
                               {"Running", RunStateRunning},
                               {"Paused", RunStatePaused},
                               {"SteppingInto", RunStateSteppingInto},
                               {"SteppingOver", RunStateSteppingOver},
                               {"SteppingOut", RunStateSteppingOut}};

// One row per command: enabled (1) or not (0) in the states above, in that
// order, for a script document, an untouched new document and a text-only
// document.
struct CommandRow {
  const char* name;
  UINT id;
  const char* script;
  const char* untouchedNew;
  const char* textOnly;
};
// For example, Stop "011111" is disabled only when Idle, and Pause "010111" is enabled when
// Running or in any stepping state, but not when Idle or Paused.
const CommandRow kCommands[] = {
    {"Check Syntax", ID_DEBUG_CHECKSYNTAX, "100000", "000000", "000000"},
    {"Start/Continue", ID_DEBUG_START, "101000", "000000", "000000"},
    {"Stop", ID_DEBUG_STOP, "011111", "000000", "000000"},
    {"Pause", ID_DEBUG_PAUSE, "010111", "000000", "000000"},
    {"Step Into", ID_DEBUG_STEPINTO, "101000", "000000", "000000"},
    {"Step Over", ID_DEBUG_STEPOVER, "001000", "000000", "000000"},
    {"Step Out", ID_DEBUG_STEPOUT, "001000", "000000", "000000"},
    {"Toggle Breakpoint", ID_DEBUG_TOGGLEBREAKPOINT, "101000", "000000", "000000"},
    {"Breakpoints...", ID_DEBUG_BREAKPOINTS, "101000", "000000", "000000"},
    {"View Variables", ID_DEBUG_VIEWVARIABLES, "001000", "000000", "000000"},
    {"New", ID_FILE_NEW, "100000", "100000", "100000"},
    {"Summary Info", ID_FILE_SUMMARYINFO, "100000", "100000", "100000"},
    {"Save", ID_FILE_SAVE, "100000", "000000", "100000"},
    {"Save As", ID_FILE_SAVE_AS, "100000", "000000", "100000"},
};

// The states' column of a row as the frame routes the commands.
std::string Enabled(CQxeditFrame* frame, UINT id) {
  std::string row;
  CQxeditApp& app = QxeditApp();
  // runState is changed for each column and restored afterwards, so later rows and the running
  // editor see the original state.
  const uint32_t kept = app.runState;
  for (const StateColumn& column : kStates) {
    app.runState = column.state;
    fw::CCmdUI ui(id);
    // A command no handler takes counts as disabled, the same as one a handler disables.
    const bool routed = frame->RouteUpdate(ui);
    row += routed && ui.m_enabled ? '1' : '0';
  }
  app.runState = kept;
  return row;
}

TEST_F(EditorRunState, CommandsAreEnabledByRunStateAndDocumentKind) {
  const std::string script = wintest::TempPath("states") + ".qxs";
  const std::string text = wintest::TempPath("states") + ".txt";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\nEnd Sub\r\n"));
  ASSERT_TRUE(wintest::WriteFile(text, "Sub Main\r\nEnd Sub\r\n"));
  std::vector<std::string> scriptRows, newRows, textRows;
  bool kinds[3] = {false, false, false};
  RunOn(script, [&](HWND) {
    OnEditorThread([&] {
      auto* frame = dynamic_cast<CQxeditFrame*>(QxeditApp().MainWnd());
      // kinds[1] and kinds[2] are read through this same pointer after OnFileNew and
      // OpenDocumentFile, so the test relies on those calls reusing this document object.
      CQxeditDoc* doc = QxeditApp().currentDocument;
      // If either is missing, the rows stay empty and the size assertions below fail.
      if (!frame || !doc) return;
      // The Breakpoints command wants a breakpoint in the list.
      BreakpointList::Instance().AddBreakpoint("elsewhere.qxs", 1);
      // Each kinds flag confirms the document really is of the kind whose column it is compared
      // against.
      kinds[0] = doc->scriptFormat() && !doc->untouchedNew;
      for (const CommandRow& row : kCommands) scriptRows.push_back(Enabled(frame, row.id));
      QxeditApp().OnFileNew();
      kinds[1] = doc->untouchedNew;
      for (const CommandRow& row : kCommands) newRows.push_back(Enabled(frame, row.id));
      QxeditApp().OpenDocumentFile(text.c_str());
      kinds[2] = !doc->scriptFormat() && !doc->untouchedNew;
      for (const CommandRow& row : kCommands) textRows.push_back(Enabled(frame, row.id));
    });
  });
  EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]) << "the three kinds of document were set up";
  // The sizes are asserted before indexing the rows in the loop below.
  ASSERT_EQ(std::size(kCommands), scriptRows.size());
  ASSERT_EQ(std::size(kCommands), newRows.size());
  ASSERT_EQ(std::size(kCommands), textRows.size());
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandRow& row = kCommands[i];
    EXPECT_EQ(row.script, scriptRows[i]) << row.name << " (script; Idle Running Paused Steps)";
    EXPECT_EQ(row.untouchedNew, newRows[i]) << row.name << " (untouched new)";
    EXPECT_EQ(row.textOnly, textRows[i]) << row.name << " (text only)";
  }
  DeleteFileA(script.c_str());
  DeleteFileA(text.c_str());
}

// Counts what is written into the status bar's run-state pane.
std::vector<std::string>* g_paneWrites = nullptr;
// The status bar's original procedure, used both to forward messages and to restore the bar
// afterwards.
WNDPROC g_statusProc = nullptr;

LRESULT CALLBACK CountingStatusProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // For SB_SETTEXTA, the low byte of wParam's low word is the part index; only part 1, the
  // run-state pane, is counted. Every message is still forwarded.
  if (msg == SB_SETTEXTA && LOBYTE(LOWORD(wp)) == 1 && g_paneWrites)
    g_paneWrites->push_back(reinterpret_cast<const char*>(lp));
  return CallWindowProcA(g_statusProc, hwnd, msg, wp, lp);
}

TEST_F(EditorRunState, RunStatePaneIsWrittenOnlyWhenTheStateChanges) {
  const std::string script = wintest::TempPath("pane") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\nEnd Sub\r\n"));
  std::vector<std::string> writes;
  std::string idleText, runningText, pausedText;
  RunOn(script, [&](HWND frameWindow) {
    OnEditorThread([&] {
      auto* frame = dynamic_cast<CQxeditFrame*>(QxeditApp().MainWnd());
      if (!frame) return;
      idleText = fw::LoadStr(IDS_STATE_IDLE);
      runningText = fw::LoadStr(IDS_STATE_RUNNING);
      pausedText = fw::LoadStr(IDS_STATE_PAUSED);
      HWND bar = frame->StatusBarPanes().m_hWnd;
      // This runs before the hook is installed, so text left over from start-up is shown here and
      // is not counted.
      frame->OnIdleUpdateCmdUI();  // whatever start-up left to show
      g_paneWrites = &writes;
      // SetWindowLongPtrA returns the previous procedure, which CountingStatusProc chains to.
      g_statusProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingStatusProc)));
      CQxeditApp& app = QxeditApp();
      const uint32_t kept = app.runState;
      // Three idle updates per state, in the order a debugging session goes.
      for (uint32_t state : {RunStateIdle, RunStateRunning, RunStatePaused, RunStatePaused,
                             RunStateSteppingOver, RunStatePaused, RunStateIdle}) {
        app.runState = state;
        // Three updates per state show that repeated updates in an unchanged state write nothing.
        for (int i = 0; i < 3; ++i) frame->OnIdleUpdateCmdUI();
      }
      app.runState = kept;
      // The hook is removed and g_paneWrites is cleared while still on the editor's thread, so no
      // later write touches `writes`.
      SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_statusProc));
      g_paneWrites = nullptr;
    });
    (void)frameWindow;
  });
  // Traced: the first Idle and the second Paused write nothing, and SteppingOver shows the Running
  // text. That gives five writes for seven states.
  EXPECT_EQ((std::vector<std::string>{runningText, pausedText, runningText, pausedText, idleText}),
            writes);
  // Pinning the loaded texts lets the sequence check above tell Running from Paused.
  EXPECT_EQ("Running", runningText);
  EXPECT_EQ("Paused", pausedText);
  DeleteFileA(script.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
