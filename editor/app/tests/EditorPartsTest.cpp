// The editor linked into the test program with the stand-in engine, and the
// parts it is built from: the window classes it registers for a run; the
// Options menu, whose dialogs are filled from the current values and whose OK
// takes the new values over (the tab size reaches the control at once,
// everything reaches the settings file at exit); the variables window during
// a paused run.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/ledit/Colours.h"
#include "editor/app/Breakpoints.h"
#include "editor/app/BreakpointsDialog.h"
#include "editor/app/QxeditApp.h"
#include "editor/app/QxeditDoc.h"
#include "editor/app/QxeditFrame.h"
#include "editor/app/QxeditView.h"
#include "editor/debug/EngineAbi.h"
#include "editor/ledit/Ledit.h"
#include "editor/print/ScriptPrinting.h"
#include "editor/variables/VariablesWindow.h"
#include "engine/HostApi.h"
#include "fw/App.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/editor_ids.h"
#include "tests/win32/ToolbarPictures.h"
#include "tests/win32/WinTestUtil.h"

namespace {

const char* const kEditorClasses[] = {"DivArirFClass", "DivArirLClass", "qxcolorgrid", "ledit"};

bool ClassRegistered(const char* name) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc) != FALSE;
}

class EditorParts : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::SetResourceInstance(GetModuleHandleA(nullptr));
    QxeditApp().SetInstance(GetModuleHandleA(nullptr));
    engine = LoadLibraryA("QX220EX.dll");
    ASSERT_NE(nullptr, engine);
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineCreateName)));
    ASSERT_NE(nullptr, create);
    handle = create();
    auto profilePath = reinterpret_cast<qx::PfnEngGetProfilePath>(reinterpret_cast<void*>(
        GetProcAddress(engine, MAKEINTRESOURCEA(qx::kOrdEngGetProfilePath))));
    char path[260] = {};
    ASSERT_NE(0, profilePath(handle, path, sizeof path));
    profile = path;
    DeleteFileA(profile.c_str());
  }
  void TearDown() override {
    fw::SetDialogHandler(nullptr);
    fw::SetMessageBoxHandler(nullptr);
    fw::SetFontDialogHandler(nullptr);
    DeleteFileA(profile.c_str());
  }

  // Runs the editor; `drive` gets the main window on a watcher thread and
  // sends it commands (each is handled on the editor's thread).
  void Run(const std::function<void(HWND)>& drive) {
    bool seen = false;
    std::string line = "-!" + std::to_string(handle);
    EXPECT_EQ(0, wintest::RunWithMainWindow([&] { return RunEditor(line.c_str()); }, drive, &seen));
    EXPECT_TRUE(seen);
  }

  // Runs the editor on `script`; `drive` as for Run. True when the main window was seen.
  bool RunOn(const std::string& script, const std::function<void(HWND)>& drive) {
    bool seen = false;
    std::string line = "-!" + std::to_string(handle) + " -F\"" + script + "\"";
    wintest::RunWithMainWindow([&] { return RunEditor(line.c_str()); }, drive, &seen);
    return seen;
  }

  // The window the engine names as the host's (null: none).
  void SetHostWindow(HWND host) {
    auto setHost = reinterpret_cast<qxeng::PfnQxEngineSetHostWindow>(
        reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineSetHostWindowName)));
    ASSERT_NE(nullptr, setHost);
    setHost(handle, host);
  }

  std::string Setting(const char* section, const char* key) const {
    char value[256] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, profile.c_str());
    return value;
  }

  HMODULE engine = nullptr;
  int32_t handle = 0;
  std::string profile;
};

TEST_F(EditorParts, WindowClassesLiveForTheRun) {
  std::vector<bool> during;
  Run([&](HWND) {
    for (const char* name : kEditorClasses) during.push_back(ClassRegistered(name));
  });
  EXPECT_EQ(std::vector<bool>(4, true), during);
  EXPECT_FALSE(ClassRegistered("DivArirFClass"));
  EXPECT_FALSE(ClassRegistered("DivArirLClass"));
  EXPECT_FALSE(ClassRegistered("qxcolorgrid"));
}

TEST_F(EditorParts, AClassThatCannotBeRegisteredEndsTheStartSilently) {
  // Someone else's class of the same name in this module makes registration fail.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DivArirLClass";
  ASSERT_NE(0, RegisterClassExA(&wc));
  int boxes = 0;
  fw::SetMessageBoxHandler([&](const fw::MessageBoxCall&) {
    ++boxes;
    return IDOK;
  });
  std::string line = "-!" + std::to_string(handle);
  EXPECT_EQ(0, RunEditor(line.c_str()));
  EXPECT_EQ(0, boxes);
  EXPECT_EQ(nullptr, QxeditApp().MainWnd());
  // The editor left the other class alone.
  EXPECT_TRUE(ClassRegistered("DivArirLClass"));
  EXPECT_NE(0, UnregisterClassA("DivArirLClass", GetModuleHandleA(nullptr)));
  // With the obstacle gone the editor starts again.
  Run([](HWND) {});
}

TEST_F(EditorParts, DialogsTakeTheirValuesOverOnOkOnly) {
  std::vector<int> templates;
  std::vector<HWND> owners;
  int tabAfterOk = 0, tabAfterCancel = 0;
  bool requireDim = true;
  std::string arguments;
  std::string viewFace;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    templates.push_back(call.templateId);
    owners.push_back(call.owner);
    switch (call.templateId) {
      case 5003:  // General Options
        SetDlgItemTextA(call.dialog, 143, "8");
        SetDlgItemTextA(call.dialog, 156, "Ada Byron");
        return templates.size() == 1 ? IDOK : IDCANCEL;
      case 5002:  // Compiler Options: "Require Variable Declaration" off
        CheckDlgButton(call.dialog, 142, BST_UNCHECKED);
        return IDOK;
      case 5007:  // Runtime Options
        SetDlgItemTextA(call.dialog, 114, "alpha beta");
        return IDOK;
      default:
        return IDCANCEL;
    }
  });
  fw::SetFontDialogHandler([](fw::FontDialogCall& call) {
    lstrcpynA(call.font.lfFaceName, "Courier New", LF_FACESIZE);
    call.font.lfHeight = -15;
    return true;
  });
  HWND mainWindow = nullptr;
  Run([&](HWND frame) {
    mainWindow = frame;
    HWND view = GetDlgItem(frame, 0xE900);
    auto* viewObject = dynamic_cast<CQxeditView*>(
        dynamic_cast<fw::CFrameWnd*>(QxeditApp().MainWnd())->GetActiveView());
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_GENERAL, 0);
    tabAfterOk = viewObject->tabSize;
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_GENERAL, 0);  // edited, then cancelled
    tabAfterCancel = viewObject->tabSize;
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_COMPILER, 0);
    requireDim = QxeditApp().currentDocument->requireDim;
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_RUNTIME, 0);
    arguments = QxeditApp().currentDocument->scriptArguments;
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_COLOR, 0);
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_DEBUGGER, 0);
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_FONT, 0);
    LOGFONTA lf{};
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(view, WM_GETFONT, 0, 0));
    if (font && GetObjectA(font, sizeof lf, &lf)) viewFace = lf.lfFaceName;
  });
  EXPECT_EQ((std::vector<int>{5003, 5003, 5002, 5007, 5005, 5004}), templates);
  for (HWND owner : owners) EXPECT_EQ(mainWindow, owner);
  EXPECT_EQ(8, tabAfterOk);
  EXPECT_EQ(8, tabAfterCancel);
  EXPECT_FALSE(requireDim);
  EXPECT_EQ("alpha beta", arguments);
  EXPECT_EQ("Courier New", viewFace);
  // Everything taken over reached the settings file when the editor ended.
  EXPECT_EQ("8", Setting("QX Misc Options", "TabSize"));
  EXPECT_EQ("Ada Byron", Setting("QX Misc Options", "DefaultAuthor"));
  EXPECT_NE(std::string::npos, Setting("QX Misc Options", "Font").find("\"Courier New\""));
}

TEST_F(EditorParts, ColourDialogOkChangesTheTableTheViewPaintsWith) {
  qx::ResetRoleColours();
  int before = qx::RoleForegroundIndex(0);
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    // Item 0 is selected; pick palette entry 12 in the foreground grid.
    SendMessageA(call.dialog, WM_USER + 1, 122, 12);
    return IDOK;
  });
  int after = -1;
  Run([&](HWND frame) {
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_COLOR, 0);
    after = qx::RoleForegroundIndex(0);
  });
  EXPECT_NE(12, before);
  EXPECT_EQ(12, after);
  EXPECT_EQ(0, Setting("QX Misc Options", "QX Editor Colors").rfind("12,", 0))
      << Setting("QX Misc Options", "QX Editor Colors");
  qx::ResetRoleColours();
}

// With "WatchEnabled" set, the first pause opens the variables window beside
// the editor; closing it, or hiding it with View Variables, turns watching off;
// the end of the run takes it away; the choice is stored at exit.
TEST_F(EditorParts, VariablesWindowFollowsWatchingThroughAPausedRun) {
  WritePrivateProfileStringA("QX Misc Options", "WatchEnabled", "1", profile.c_str());
  std::string script = wintest::TempPath("watchme") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script,
                                 "Sub Main\r\n"
                                 "\tDim i As Integer\r\n"
                                 "\ti = 41\r\n"
                                 "\ti = i + 1\r\n"
                                 "End Sub\r\n"));
  fw::SetMessageBoxHandler(
      [](const fw::MessageBoxCall& call) { return (call.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
  // The save before the run may ask for the summary: left as it is.
  fw::SetDialogHandler([](const fw::DialogCall&) -> INT_PTR { return IDCANCEL; });
  struct Seen {
    HWND owner = nullptr;
    bool visible = false;
    bool toolbarChecked = false;
    std::vector<std::string> rows;
  } atPause, reopened;
  int watchAfterClose = -1, watchAfterHide = -1, watchAfterShow = -1;
  bool goneAfterClose = false, hiddenByCommand = false, goneAfterRun = false;
  HWND mainFrame = nullptr;
  auto driveRun = [&](HWND frame) {
    mainFrame = frame;
    HWND view = GetDlgItem(frame, 0xE900);
    HWND toolbar = GetDlgItem(frame, 59392);
    auto look = [&](Seen* seen) {
      HWND window = qx::VariableWindow();
      seen->owner = GetWindow(window, GW_OWNER);
      seen->visible = IsWindowVisible(window) != FALSE;
      seen->rows = qx::VariableWindowRows();
      seen->toolbarChecked = wintest::WaitFor(
          [&] { return SendMessageA(toolbar, TB_ISBUTTONCHECKED, ID_DEBUG_VIEWVARIABLES, 0) != 0; },
          3000);
    };
    LeditRange at{3, 0, 3, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);
    // The traced mark is set after the window was filled: read it from then on.
    if (!wintest::WaitFor([&] { return SendMessageA(view, LEM_GETLINEMARK, 3, 0) == 2; }, 10000))
      return;
    look(&atPause);
    // The close box: the frame hears of it and stops watching.
    SendMessageA(qx::VariableWindow(), WM_CLOSE, 0, 0);
    goneAfterClose = qx::VariableWindow() == nullptr;
    watchAfterClose = QxeditApp().watchEnabled;
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_VIEWVARIABLES, 0);
    watchAfterShow = QxeditApp().watchEnabled;
    look(&reopened);
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_VIEWVARIABLES, 0);
    hiddenByCommand = qx::VariableWindow() != nullptr && !qx::IsVariableWindowVisible();
    watchAfterHide = QxeditApp().watchEnabled;
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_VIEWVARIABLES, 0);  // watching again
    PostMessageA(frame, WM_COMMAND, ID_DEBUG_START, 0);          // Continue to the end
    goneAfterRun = wintest::WaitFor(
        [&] { return SendMessageA(view, LEM_GETLINEMARK, 3, 0) == 4 && !qx::VariableWindow(); },
        10000);
  };
  bool seen = false;
  std::string line = "-!" + std::to_string(handle) + " -F\"" + script + "\"";
  EXPECT_EQ(0,
            wintest::RunWithMainWindow([&] { return RunEditor(line.c_str()); }, driveRun, &seen));
  ASSERT_TRUE(seen);
  EXPECT_EQ(mainFrame, atPause.owner);
  EXPECT_TRUE(atPause.visible);
  EXPECT_TRUE(atPause.toolbarChecked);
  auto hasRow = [](const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(hasRow(atPause.rows, "i = 41")) << ::testing::PrintToString(atPause.rows);
  EXPECT_TRUE(goneAfterClose);
  EXPECT_EQ(0, watchAfterClose);
  EXPECT_EQ(1, watchAfterShow);
  EXPECT_EQ(atPause.owner, reopened.owner);
  EXPECT_TRUE(reopened.visible);
  EXPECT_TRUE(hasRow(reopened.rows, "i = 41")) << ::testing::PrintToString(reopened.rows);
  EXPECT_TRUE(hiddenByCommand);
  EXPECT_EQ(0, watchAfterHide);
  EXPECT_TRUE(goneAfterRun);
  EXPECT_EQ("1", Setting("QX Misc Options", "WatchEnabled"));
  DeleteFileA(script.c_str());
}

TEST_F(EditorParts, AboutBoxShowsTheEditorAndTheLanguageVersions) {
  std::string version, language;
  HWND owner = nullptr;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    char text[128] = {};
    GetDlgItemTextA(call.dialog, 128, text, sizeof text);
    version = text;
    GetDlgItemTextA(call.dialog, 138, text, sizeof text);
    language = text;
    owner = call.owner;
    return IDOK;
  });
  HWND mainWindow = nullptr;
  Run([&](HWND frame) {
    mainWindow = frame;
    SendMessageA(frame, WM_COMMAND, ID_APP_ABOUT, 0);
  });
  EXPECT_EQ("Version 2.20.001", version);
  EXPECT_EQ("Velmor Basic Language Version 2.20.001", language);
  EXPECT_EQ(mainWindow, owner);
}

// The Breakpoints dialog lists every file's breakpoints; Close drops the
// deleted entries (and the marks of the open script), Cancel keeps them all.
TEST_F(EditorParts, BreakpointsDialogDropsDeletedEntriesOnCloseOnly) {
  std::string script = wintest::TempPath("bps") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\n\tA = 1\r\n\tB = 2\r\nEnd Sub\r\n"));
  fw::SetMessageBoxHandler([](const fw::MessageBoxCall&) { return IDOK; });
  std::vector<std::vector<std::string>> listed;
  std::vector<bool> listEnabled;
  int round = 0;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    HWND list = GetDlgItem(call.dialog, 141);
    std::vector<std::string> entries;
    for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      char text[300] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    listed.push_back(entries);
    listEnabled.push_back(IsWindowEnabled(list) && IsWindowEnabled(GetDlgItem(call.dialog, 139)));
    switch (round++) {
      case 0:  // Delete All, then Cancel: nothing changes
        SendMessageA(call.dialog, WM_COMMAND, 140, 0);
        return IDCANCEL;
      case 1:  // Delete the selected (first) entry, then Close
        SendMessageA(call.dialog, WM_COMMAND, 139, 0);
        return IDOK;
      default:  // Delete All, then Close
        SendMessageA(call.dialog, WM_COMMAND, 140, 0);
        return IDOK;
    }
  });
  std::vector<size_t> recordsAfter;
  int mark1 = -1, mark2 = -1;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, 0xE900);
    for (uint32_t at : {1u, 2u}) {
      LeditRange range{at, 0, at, 0};
      SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&range));
      SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
    }
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_BREAKPOINTS, 0);
    recordsAfter.push_back(BreakpointList::Instance().Records().size());
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_BREAKPOINTS, 0);
    recordsAfter.push_back(BreakpointList::Instance().Records().size());
    mark1 = static_cast<int>(SendMessageA(view, LEM_GETLINEMARK, 1, 0));
    mark2 = static_cast<int>(SendMessageA(view, LEM_GETLINEMARK, 2, 0));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_BREAKPOINTS, 0);
    recordsAfter.push_back(BreakpointList::Instance().Records().size());
  });
  ASSERT_TRUE(seen);
  // The newest breakpoint comes first; paths are shown as the document holds them.
  char full[MAX_PATH];
  GetFullPathNameA(script.c_str(), sizeof full, full, nullptr);
  std::vector<std::string> both{"{" + std::string(full) + ", 3}", "{" + std::string(full) + ", 2}"};
  ASSERT_EQ(3u, listed.size());
  EXPECT_EQ(both, listed[0]);
  EXPECT_EQ(both, listed[1]);
  EXPECT_EQ(std::vector<size_t>({2u, 1u, 0u}), recordsAfter);
  EXPECT_EQ(4, mark1) << "line 2 keeps its breakpoint";
  EXPECT_EQ(0, mark2) << "line 3 lost its breakpoint with its entry";
  EXPECT_EQ(std::vector<bool>({true, true, true}), listEnabled);
  DeleteFileA(script.c_str());
}

TEST_F(EditorParts, SaveAsTakesTheBreakpointsToTheNewName) {
  std::string script = wintest::TempPath("before") + ".qxs";
  std::string renamed = wintest::TempPath("after") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\n\tA = 1\r\nEnd Sub\r\n"));
  fw::SetMessageBoxHandler([](const fw::MessageBoxCall&) { return IDOK; });
  fw::SetDialogHandler([](const fw::DialogCall&) -> INT_PTR { return IDCANCEL; });
  fw::SetFileDialogHandler([&](fw::FileDialogCall& call) {
    call.path = renamed;
    call.filterIndex = 1;
    return true;
  });
  std::vector<BreakpointRecord> records;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, 0xE900);
    LeditRange at{1, 0, 1, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessageA(frame, WM_COMMAND, ID_DEBUG_TOGGLEBREAKPOINT, 0);
    SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    records = BreakpointList::Instance().Records();
  });
  fw::SetFileDialogHandler(nullptr);
  ASSERT_TRUE(seen);
  char full[MAX_PATH];
  GetFullPathNameA(renamed.c_str(), sizeof full, full, nullptr);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(full, records[0].fileName);
  EXPECT_EQ(2u, records[0].line);
  DeleteFileA(script.c_str());
  DeleteFileA(renamed.c_str());
}

TEST_F(EditorParts, BreakpointEntriesNameUntitledScripts) {
  EXPECT_EQ("{Untitled, 3}", CBreakpointsDialog::EntryText({"", 3}));
  EXPECT_EQ("{C:\\a b\\x.qxs, 12}", CBreakpointsDialog::EntryText({"C:\\a b\\x.qxs", 12}));
}

// File > Summary Info edits the script's summary; an edit marks it modified.
TEST_F(EditorParts, SummaryInfoCommandEditsTheScriptSummary) {
  std::vector<int> templates;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    templates.push_back(call.templateId);
    HWND title = GetDlgItem(call.dialog, 148);
    SetWindowTextA(title, "Quarterly report");
    SendMessageA(title, EM_SETMODIFY, TRUE, 0);
    return IDOK;
  });
  bool modifiedBefore = true, modifiedAfter = false;
  Run([&](HWND frame) {
    modifiedBefore = QxeditApp().currentDocument->IsModified();
    SendMessageA(frame, WM_COMMAND, ID_FILE_SUMMARYINFO, 0);
    modifiedAfter = QxeditApp().currentDocument->IsModified();
    QxeditApp().currentDocument->SetModifiedFlag(false);  // no save question at close
  });
  EXPECT_EQ(std::vector<int>{5014}, templates);
  EXPECT_FALSE(modifiedBefore);
  EXPECT_TRUE(modifiedAfter);
}

// Tips of the toolbar: shown when the mouse rests on a button, changed at once
// on the next button, gone when a button is pressed or the mouse leaves the
// toolbar; switched off in the options, none shows and the choice is stored.
TEST_F(EditorParts, ToolbarTipsFollowTheMouseAndCanBeSwitchedOff) {
  struct Seen {
    bool shown = false;
    std::string first, next;
    bool hiddenByPress = false, hiddenByLeaving = false, shownWhileOff = true;
    bool shownBeforeOff = false, hiddenBySwitchingOff = false;
  } seen;
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    if (call.templateId != 5003) return IDCANCEL;
    CheckDlgButton(call.dialog, 159, BST_UNCHECKED);  // "&Show ToolTips"
    return IDOK;
  });
  Run([&](HWND frame) {
    auto* frameObject = dynamic_cast<CQxeditFrame*>(QxeditApp().MainWnd());
    fw::CToolTipWindow& tips = frameObject->ToolTips();
    HWND toolbar = GetDlgItem(frame, 59392);
    // The pointer moves through the display server, whose late reports of an
    // earlier move can undo a newer one: move until it stays there.
    auto moveMouseTo = [](POINT p) {
      for (int attempt = 0; attempt < 20; ++attempt) {
        SetCursorPos(p.x, p.y);
        Sleep(100);
        POINT now{};
        GetCursorPos(&now);
        if (now.x == p.x && now.y == p.y) return;
      }
    };
    auto pointAt = [&](int slot) {
      RECT r{};
      SendMessageA(toolbar, TB_GETITEMRECT, slot, reinterpret_cast<LPARAM>(&r));
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(toolbar, &p);
      moveMouseTo(p);
      SendMessageA(toolbar, WM_SETCURSOR, reinterpret_cast<WPARAM>(toolbar),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    auto tipVisible = [&] { return IsWindowVisible(tips.m_hWnd) != FALSE; };
    pointAt(21);  // View Variables
    seen.shown = wintest::WaitFor(tipVisible, 5000);
    seen.first = tips.tipText;
    pointAt(10);  // Check Syntax: no new delay
    seen.next = tipVisible() ? tips.tipText : std::string();
    SendMessageA(toolbar, WM_LBUTTONDOWN, 0, 0);
    seen.hiddenByPress = !tipVisible();
    SendMessageA(toolbar, WM_LBUTTONUP, 0, 0);
    pointAt(1);
    wintest::WaitFor(tipVisible, 5000);
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    moveMouseTo({(frameRect.left + frameRect.right) / 2, frameRect.bottom - 40});
    seen.hiddenByLeaving = wintest::WaitFor([&] { return !tipVisible(); }, 5000);
    // Switching tips off while one shows takes it off the screen.
    pointAt(21);
    seen.shownBeforeOff = wintest::WaitFor(tipVisible, 5000);
    SendMessageA(frame, WM_COMMAND, ID_OPTIONS_GENERAL, 0);  // switches tips off (below)
    seen.hiddenBySwitchingOff = !tipVisible();
    pointAt(10);
    pointAt(21);
    seen.shownWhileOff = wintest::WaitFor(tipVisible, 1500);
  });
  fw::SetDialogHandler(nullptr);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ("View Variables", seen.first);
  EXPECT_EQ("Check Syntax", seen.next);
  EXPECT_TRUE(seen.hiddenByPress);
  EXPECT_TRUE(seen.hiddenByLeaving);
  EXPECT_TRUE(seen.shownBeforeOff);
  EXPECT_TRUE(seen.hiddenBySwitchingOff) << "a tip on screen goes when tips are switched off";
  EXPECT_FALSE(seen.shownWhileOff);
  EXPECT_EQ("0", Setting("QX Misc Options", "ToolTipsEnabled"));
}

// F1 looks up the word at the caret; Contents and Search open the help's
// title topic and finder. Find selects a match, or says that there is none.
TEST_F(EditorParts, HelpKeysAndFindCommandsOfTheView) {
  std::string script = wintest::TempPath("helpme") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\n\tx = Left$(s, 2)\r\nEnd Sub\r\n"));
  std::vector<std::pair<UINT, std::string>> help;
  fw::SetHelpHandler([&](const fw::HelpCall& call) {
    help.push_back({call.command, call.command == HELP_PARTIALKEY || call.command == HELP_FINDER
                                      ? reinterpret_cast<const char*>(call.data)
                                      : ""});
    return TRUE;
  });
  std::vector<std::string> findTexts{"Left$", "Nowhere"};
  size_t nextFind = 0;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    if (call.templateId != 5008 || nextFind >= findTexts.size()) return IDCANCEL;
    SetDlgItemTextA(call.dialog, 116, findTexts[nextFind++].c_str());
    return IDOK;
  });
  std::vector<std::string> boxes;
  fw::SetMessageBoxHandler([&](const fw::MessageBoxCall& call) {
    boxes.push_back(call.text);
    return IDOK;
  });
  LeditRange found{}, afterMiss{};
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, 0xE900);
    LeditRange caret{1, 7, 1, 7};  // inside "Left$"
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageA(frame, WM_COMMAND, ID_HELP, 0);
    LeditRange blank{1, 0, 1, 0};  // before the tab that starts the line: no word
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&blank));
    SendMessageA(frame, WM_COMMAND, ID_HELP, 0);
    SendMessageA(frame, WM_COMMAND, ID_HELP_INDEX, 0);
    SendMessageA(frame, WM_COMMAND, ID_HELP_SEARCH, 0);
    LeditRange top{0, 0, 0, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&top));
    SendMessageA(frame, WM_COMMAND, ID_EDIT_FIND, 0);
    SendMessageA(view, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&found));
    SendMessageA(frame, WM_COMMAND, ID_EDIT_FIND, 0);
    SendMessageA(view, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&afterMiss));
  });
  fw::SetHelpHandler(nullptr);
  ASSERT_TRUE(seen);
  std::vector<std::pair<UINT, std::string>> expected{
      {HELP_PARTIALKEY, "Left$"},
      {HELP_PARTIALKEY, "Velmor Basic Editor"},  // no word at the caret: the title
      {HELP_PARTIALKEY, "Velmor Basic Editor"},
      {HELP_FINDER, ""}};
  EXPECT_EQ(expected, help);
  EXPECT_EQ(1u, found.startLine);
  EXPECT_EQ(5u, found.startColumn);
  EXPECT_EQ(10u, found.endColumn);
  EXPECT_EQ(std::vector<std::string>{"The search item was not found."}, boxes);
  EXPECT_EQ(found.startColumn, afterMiss.startColumn) << "a failed search keeps the selection";
  DeleteFileA(script.c_str());
}

// Find and Replace through the editor's commands: a match after a long run of
// letters is found, Find Next moves on from an empty match, and Replace in a
// read-only view answers with its beep only, not with "not found".
TEST_F(EditorParts, FindCommandsOnLongLinesEmptyMatchesAndAReadOnlyView) {
  std::string script = wintest::TempPath("findme") + ".qxs";
  const std::string longLine = "\t' " + std::string(400, 'q') + " f(";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\n\tx = 1\r\n" + longLine + "\r\nEnd Sub\r\n"));
  struct Script {
    const char* find;
    bool pattern;
  };
  std::vector<Script> finds{{"[a-z_]*[a-z0-9_]*(", true}, {"$", true}, {"x", false}};
  size_t next = 0;
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    if ((call.templateId != 5008 && call.templateId != 5009) || next >= finds.size())
      return IDCANCEL;
    const Script& s = finds[next++];
    SetDlgItemTextA(call.dialog, 116, s.find);
    CheckDlgButton(call.dialog, 118, s.pattern ? BST_CHECKED : BST_UNCHECKED);
    if (call.templateId == 5009) {
      SetDlgItemTextA(call.dialog, 121, "y");
      SendMessageA(call.dialog, WM_COMMAND, MAKEWPARAM(125, BN_CLICKED),
                   LPARAM(GetDlgItem(call.dialog, 125)));
      return 125;
    }
    return IDOK;
  });
  std::vector<std::string> boxes;
  fw::SetMessageBoxHandler([&](const fw::MessageBoxCall& call) {
    boxes.push_back(call.text);
    return IDOK;
  });
  std::vector<LeditRange> selections;
  std::string lineAfterReplace;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, 0xE900);
    auto selection = [&] {
      LeditRange r{};
      SendMessageA(view, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
      selections.push_back(r);
    };
    LeditRange top{0, 0, 0, 0};
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&top));
    SendMessageA(frame, WM_COMMAND, ID_EDIT_FIND, 0);  // the long line
    selection();
    SendMessageA(view, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&top));
    SendMessageA(frame, WM_COMMAND, ID_EDIT_FIND, 0);  // "$": the end of line 0
    selection();
    SendMessageA(frame, WM_COMMAND, ID_EDIT_FINDNEXT, 0);  // then of line 1
    selection();
    SendMessageA(view, LEM_ENABLEEDIT, 0, 0);
    SendMessageA(frame, WM_COMMAND, ID_EDIT_REPLACE, 0);  // "x" by "y", refused
    SendMessageA(view, LEM_ENABLEEDIT, 1, 0);
    char buf[600];
    WORD size = sizeof buf;
    memcpy(buf, &size, sizeof size);
    const LRESULT n = SendMessageA(view, LEM_GETLINE, 1, reinterpret_cast<LPARAM>(buf));
    lineAfterReplace.assign(buf, size_t(n > 0 ? n : 0));
  });
  ASSERT_TRUE(seen);
  ASSERT_EQ(3u, selections.size());
  EXPECT_EQ(2u, selections[0].startLine);
  EXPECT_EQ(404u, selections[0].startColumn);
  EXPECT_EQ(406u, selections[0].endColumn);
  EXPECT_EQ(0u, selections[1].startLine);
  EXPECT_EQ(8u, selections[1].startColumn);
  EXPECT_EQ(1u, selections[2].startLine) << "Find Next moved on from the empty match";
  EXPECT_EQ(6u, selections[2].startColumn);
  EXPECT_EQ(3u, next) << "the Replace dialog was shown";
  EXPECT_EQ("\tx = 1", lineAfterReplace);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  DeleteFileA(script.c_str());
}

// Print hands the script, its path for "&f" and the view's page layout to the
// printing; Cancel in the print dialog prints nothing.
class RecordingPage : public qx::PageOutput {
 public:
  explicit RecordingPage(std::vector<std::string>* texts) : m_texts(texts) {}
  bool StartDocument(const std::string&) override { return true; }
  bool StartPage() override { return true; }
  void Text(int, int, const std::string& text) override { m_texts->push_back(text); }
  void TabbedText(int, int, const std::string& text, int) override { m_texts->push_back(text); }
  void Rule(int, int, int) override {}
  bool EndPage() override { return true; }
  void EndDocument(bool) override {}

 private:
  std::vector<std::string>* m_texts;
};

TEST_F(EditorParts, PrintSendsTheScriptWithItsPathToThePrinter) {
  std::string script = wintest::TempPath("printme") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\n\tPrint 1\r\nEnd Sub\r\n"));
  WritePrivateProfileStringA("QX Misc Options", "HeaderFormat", "File: &f", profile.c_str());
  int dialogs = 0;
  qx::SetPrintDialogHandler([&](PRINTDLGA& pd) -> BOOL {
    if (++dialogs == 1) return FALSE;  // Cancel first
    pd.hDC = CreateCompatibleDC(nullptr);
    return TRUE;
  });
  std::vector<std::string> printed;
  qx::SetPageOutputFactory(
      [&](HDC) { return std::unique_ptr<qx::PageOutput>(new RecordingPage(&printed)); });
  size_t afterCancel = 99;
  const bool seen = RunOn(script, [&](HWND frame) {
    SendMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
    afterCancel = printed.size();
    SendMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
  });
  qx::SetPrintDialogHandler(nullptr);
  qx::SetPageOutputFactory(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_EQ(2, dialogs);
  EXPECT_EQ(0u, afterCancel);
  char full[MAX_PATH];
  GetFullPathNameA(script.c_str(), sizeof full, full, nullptr);
  auto has = [&](const std::string& text) {
    return std::find(printed.begin(), printed.end(), text) != printed.end();
  };
  EXPECT_TRUE(has(std::string("File: ") + full)) << ::testing::PrintToString(printed);
  EXPECT_TRUE(has("Sub Main"));
  EXPECT_TRUE(has("\tPrint 1"));
  DeleteFileA(script.c_str());
}

// Coming back to the editor: the host is put right behind it, and a script
// that another program changed is offered for reloading (Yes reloads it).
TEST_F(EditorParts, ActivationKeepsTheHostBehindAndOffersToReloadAChangedScript) {
  HWND host = CreateWindowExA(0, "STATIC", "Host Behind", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                              200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, host);
  SetHostWindow(host);
  std::string script = wintest::TempPath("changeme") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\nEnd Sub\r\n"));
  std::vector<std::string> questions;
  fw::SetMessageBoxHandler([&](const fw::MessageBoxCall& call) {
    questions.push_back(call.text);
    return (call.type & 0xF) == MB_YESNO ? IDYES : IDOK;
  });
  HWND behindBefore = nullptr, behindAfter = nullptr;
  size_t questionsUnchanged = 99;
  std::string firstLine;
  const bool seen = RunOn(script, [&](HWND frame) {
    HWND view = GetDlgItem(frame, 0xE900);
    SetWindowPos(host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    behindBefore = GetWindow(frame, GW_HWNDNEXT);
    SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0);  // file unchanged: no question
    SendMessageA(frame, WM_NULL, 0, 0);            // lets a posted question run
    Sleep(200);
    SendMessageA(frame, WM_NULL, 0, 0);
    questionsUnchanged = questions.size();
    behindAfter = GetWindow(frame, GW_HWNDNEXT);
    // Another program rewrites the script (with a later time stamp).
    wintest::WriteFile(script, "' changed elsewhere\r\nSub Main\r\nEnd Sub\r\n");
    HANDLE f =
        CreateFileA(script.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME later{};
    GetSystemTimeAsFileTime(&later);
    ULARGE_INTEGER t{{later.dwLowDateTime, later.dwHighDateTime}};
    t.QuadPart += 100000000ull;  // 10 s on
    later = {t.LowPart, t.HighPart};
    SetFileTime(f, nullptr, nullptr, &later);
    CloseHandle(f);
    SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0);
    wintest::WaitFor(
        [&] {
          char buffer[64] = {};
          *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
          LRESULT n = SendMessageA(view, LEM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer));
          firstLine.assign(buffer, n > 0 ? n : 0);
          return firstLine == "' changed elsewhere";
        },
        5000);
  });
  SetHostWindow(nullptr);
  DestroyWindow(host);
  ASSERT_TRUE(seen);
  EXPECT_NE(host, behindBefore);
  EXPECT_EQ(host, behindAfter);
  EXPECT_EQ(0u, questionsUnchanged);
  ASSERT_EQ(1u, questions.size());
  EXPECT_EQ("The script file has been changed by another\napplication. Do you want to reload?",
            questions[0]);
  EXPECT_EQ("' changed elsewhere", firstLine);
  DeleteFileA(script.c_str());
}

// Window > Host names the host's window and brings it back from the taskbar.
TEST_F(EditorParts, HostCommandNamesAndRestoresTheHostWindow) {
  HWND host = CreateWindowExA(0, "STATIC", "Test Host Application", WS_OVERLAPPEDWINDOW, 10, 10,
                              300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, host);
  ShowWindow(host, SW_SHOWMINIMIZED);
  SetHostWindow(host);
  std::string menuText;
  bool iconicAfter = true;
  Run([&](HWND frame) {
    HMENU windowMenu = GetSubMenu(GetMenu(frame), 4);
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(windowMenu), 4);
    char text[300] = {};
    GetMenuStringA(windowMenu, ID_WINDOW_HOST, text, sizeof text, MF_BYCOMMAND);
    menuText = text;
    SendMessageA(frame, WM_COMMAND, ID_WINDOW_HOST, 0);
    iconicAfter = IsIconic(host) != FALSE;
  });
  EXPECT_EQ("&Test Host Application", menuText);
  EXPECT_FALSE(iconicAfter);
  SetHostWindow(nullptr);
  DestroyWindow(host);
}

// Dia&log... starts the dialog editor once and afterwards brings that one forward.
TEST_F(EditorParts, DialogCommandStartsOneDialogEditor) {
  auto dialogEditors = [] {  // visible main windows of dialog editors
    // A window that moves in the Z-order while the list is walked may be met
    // twice: count distinct windows.
    std::set<HWND> found;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
      char title[64] = {};
      GetWindowTextA(h, title, sizeof title);
      if (IsWindowVisible(h) && std::string(title) == "Velmor Dialog Editor") found.insert(h);
    }
    return static_cast<int>(found.size());
  };
  int boxes = 0;
  fw::SetMessageBoxHandler([&](const fw::MessageBoxCall&) {
    ++boxes;
    return IDOK;
  });
  // Dialog editors started by other tests may still be closing: count from here.
  const int before = dialogEditors();
  int afterFirst = -1, afterSecond = -1;
  HWND remembered = nullptr;
  Run([&](HWND frame) {
    SendMessageA(frame, WM_COMMAND, ID_TOOLS_DIALOG, 0);
    wintest::WaitFor([&] { return dialogEditors() == before + 1; }, 10000);
    afterFirst = dialogEditors();
    SendMessageA(frame, WM_COMMAND, ID_TOOLS_DIALOG, 0);
    Sleep(300);
    afterSecond = dialogEditors();
    remembered = QxeditApp().dialogEditor.dialogEditorWindow();
  });
  EXPECT_EQ(0, boxes);
  EXPECT_EQ(before + 1, afterFirst);
  EXPECT_EQ(before + 1, afterSecond);
  char title[64] = {};
  GetWindowTextA(remembered, title, sizeof title);
  EXPECT_STREQ("Velmor Dialog Editor", title);
  DWORD process = 0;
  GetWindowThreadProcessId(remembered, &process);
  PostMessageA(remembered, WM_CLOSE, 0, 0);
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (h) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 10000));
    CloseHandle(h);
  }
}

// The toolbar's 17 buttons each show a picture of their own, and a greyed
// copy of it while disabled (an editor with no script running disables Pause,
// Stop and the steps; one with no selection Cut and Copy).
TEST_F(EditorParts, EveryToolbarButtonHasItsOwnPictureAndAGreyedOne) {
  wintest::ToolbarPictures bar;
  bool startColoured = false;
  Run([&](HWND frame) {
    HWND toolbar = GetDlgItem(frame, 59392);
    bar = wintest::ReadToolbarPictures(toolbar);
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    SendMessageA(toolbar, TB_GETBUTTONINFOA, ID_DEBUG_START, reinterpret_cast<LPARAM>(&info));
    if (info.iImage >= 0 && info.iImage < static_cast<int>(bar.normal.size()))
      startColoured = bar.normal[static_cast<size_t>(info.iImage)].coloured;
  });
  EXPECT_EQ("", wintest::PictureProblems(bar, 17));
  EXPECT_TRUE(startColoured);  // Start in colour (green), not grey
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
