// The variables window on a script paused in the stand-in engine: its rows,
// expanding an array and a record, the scopes picked in the popup menu and in
// the Debugger Options dialog, "WM_QX2" on close, and the stored placement.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/debug/EngineApi.h"
#include "editor/debug/EngineNotify.h"
#include "editor/variables/VariablesInternal.h"
#include "editor/variables/VariablesWindow.h"
#include "fw/App.h"
#include "fw/Seams.h"
#include "resources/variables_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using Rows = std::vector<std::string>;

// Lines of the script; the run stops at "Print k" (line 22).
const char kScript[] =
    "Type Point\r\n"                       // 1
    "  x As Integer\r\n"                   // 2
    "  y As Long\r\n"                      // 3
    "End Type\r\n"                         // 4
    "Global g As Long\r\n"                 // 5
    "Dim m As String\r\n"                  // 6
    "Sub Show(k As Integer, Optional v)\r\n"  // 7
    "  Dim i As Integer\r\n"               // 8
    "  Dim n As Long\r\n"                  // 9
    "  Dim f As Single\r\n"                // 10
    "  Dim s As String\r\n"                // 11
    "  Dim e\r\n"                          // 12
    "  Dim a(1 To 2, 1 To 3) As Integer\r\n"  // 13
    "  Dim p As Point\r\n"                 // 14
    "  Dim big As String\r\n"              // 15
    "  i = -3: f = 0.1: s = \"hello\"\r\n"  // 16
    "  a(2, 1) = 21: a(1, 3) = 13\r\n"     // 17
    "  p.x = 4\r\n"                        // 18
    "  p.y = 5\r\n"                        // 19
    "  big = Space$(6000)\r\n"             // 20
    "  f = f\r\n"                          // 21
    "  Print k\r\n"                        // 22
    "End Sub\r\n"                          // 23
    "Sub Main\r\n"                         // 24
    "  g = 7: m = \"mod\"\r\n"             // 25
    "  Show 9\r\n"                         // 26
    "End Sub\r\n";                         // 27
// Must match the "Print k" line of kScript; RunToPause sets the breakpoint on it.
constexpr uint16_t kBreakLine = 22;

// Expected rows at the pause, in scope order: arguments, locals, module, globals. The label
// appears only on the first row of each scope. The 6000-space string shows as 5000 spaces and
// "..." with no closing quote. The unpassed Optional v shows a message, and f = 0.1 shows as ".1".
const Rows kPausedRows = {
    "Arg|0|k = 9",
    "|0|v = Argument not provided.",
    "Loc|0|i = -3",
    "|0|n = 0",
    "|0|f = .1",
    "|0|s = \"hello\"",
    "|0|e = <Empty>",
    "|0|a() {...}",
    "|0|p {...}",
    "|0|big = \"" + std::string(5000, ' ') + "...",
    "Mod|0|m = \"mod\"",
    "Gbl|0|g = 7",
};

// Receives engine notifications through NotifyProc; its paused flag is what RunToPause waits on.
struct Notes : qx::EngineNotificationHandler {
  std::function<void()> onRunStarting;
  bool paused = false;
  void OnRunStarting(qx::EngineNotification& n, const char*) override {
    if (onRunStarting) onRunStarting();
    // The answer 0 lets the run go ahead after the callback has set the breakpoint.
    n.SetAnswer(0);
  }
  void OnStateChanged(qx::EngineNotification&, int16_t, int32_t state, qx::EngContext) override {
    paused = state == qx::kRunStatePaused;
  }
};
// Global because a window procedure can't reach the fixture; set in SetUp and cleared in TearDown
// before the notify window goes.
Notes* g_notes = nullptr;
std::vector<std::pair<WPARAM, LPARAM>> g_closedMessages;

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only the engine's registered message is dispatched, and only while a handler is attached.
  if (msg == qx::QxEditMessage() && g_notes != nullptr) {
    return qx::DispatchEngineNotification(*g_notes, wp, lp);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The msg != 0 test keeps WM_NULL from counting as a close when the message id is 0.
  if (msg != 0 && msg == qx::VariablesClosedMessage()) {
    // The frame still exists when its owner hears of the close.
    g_closedMessages.push_back({wp, static_cast<LPARAM>(qx::VariableWindow() != nullptr)});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool Pump(const std::function<bool()>& done) {
  // Pumps messages until done holds; false means the limit of 20000 ran out first.
  return wintest::WaitFor(done, 20000);
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

class VariablesWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because SetUpTestSuite is static; both helper classes are registered once for all
    // tests.
    instance_ = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = instance_;
    wc.lpszClassName = "QxVariablesTestNotify";
    RegisterClassA(&wc);
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "QxVariablesTestOwner";
    RegisterClassA(&wc);
  }

  void SetUp() override {
    ASSERT_TRUE(qx::Engine::Load()) << qx::Engine::error();
    // The creation and destruction exports are taken from the loaded engine module by name, so
    // each test gets a handle of its own.
    HMODULE engine = GetModuleHandleA(qx::kEngineLibraryName);
    create_ = reinterpret_cast<int32_t(__cdecl*)()>(
        reinterpret_cast<void*>(GetProcAddress(engine, "QxEngineCreate")));
    destroy_ = reinterpret_cast<int(__cdecl*)(int32_t)>(
        reinterpret_cast<void*>(GetProcAddress(engine, "QxEngineDestroy")));
    ASSERT_NE(create_, nullptr);
    handle_ = create_();
    ASSERT_NE(handle_, 0);
    qx::SetVariablesEngineHandle(handle_);
    ASSERT_TRUE(qx::RegisterVariableWindowClasses(instance_));
    ASSERT_NE(qx::VariablesClosedMessage(), 0u);
    // A temporary profile, so placement writes from one test don't leak into the next, and
    // StoredPlacement reads the same file.
    ini_ = wintest::TempPath("variables") + ".ini";
    app_.SetProfileName(ini_);
    notify_ = CreateWindowA("QxVariablesTestNotify", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                            instance_, nullptr);
    owner_ = CreateWindowA("QxVariablesTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                           80, 640, 420, nullptr, nullptr, instance_, nullptr);
    ASSERT_NE(owner_, nullptr);
    g_notes = &notes_;
    g_closedMessages.clear();
    // Engine notifications go to notify_, whose procedure hands them to g_notes.
    qx::Eng().EngSetNotifyWindow(handle_, notify_);
  }

  void TearDown() override {
    // Order matters: the variables window and the engine run go first, and the notify window is
    // detached before it is destroyed. The classes are unregistered only once no windows of them
    // remain.
    fw::SetDialogHandler(nullptr);
    qx::DestroyVariableWindow(qx::VariableWindow());
    qx::Eng().EngControl(handle_, qx::kControlStop);
    qx::Eng().EngWaitStopped(handle_);
    qx::Eng().EngSetNotifyWindow(handle_, nullptr);
    g_notes = nullptr;
    DestroyWindow(notify_);
    DestroyWindow(owner_);
    qx::UnregisterVariableWindowClasses(instance_);
    if (destroy_ != nullptr) destroy_(handle_);
    DeleteFileA(ini_.c_str());
    DeleteFileA(script_.c_str());
  }

  // Runs the script to its breakpoint.
  void RunToPause() {
    script_ = wintest::TempPath("vars") + ".qxs";
    ASSERT_TRUE(wintest::WriteFile(script_, kScript));
    ASSERT_NE(qx::Eng().EngCompileFile(handle_, script_.c_str(), 0), 0);
    // The breakpoint is written when the run starts, because the source module number is looked up
    // from the debug context at that point.
    notes_.onRunStarting = [this] {
      qx::EngContext ctx = qx::Eng().EngGetDebugContext(handle_);
      uint32_t module = 0;
      ASSERT_EQ(qx::Eng().EngDebugCommand(handle_, qx::kDebugFindSourceModule, 0, ctx,
                                          script_.c_str(), &module),
                0);
      qx::EngBreakpointSlot slot{module, kBreakLine};
      ASSERT_EQ(qx::Eng().EngDebugCommand(handle_, qx::kDebugWriteBreakpointSlot, 0, ctx, 1,
                                          &slot, 6, 0),
                0);
    };
    ASSERT_NE(qx::Eng().EngRunScript(handle_, script_.c_str(), "", 0), 0);
    // Waits until OnStateChanged reports the paused state.
    ASSERT_TRUE(Pump([this] { return notes_.paused; }));
  }

  HWND OpenWindow() {
    // Creating alone does not read the variables; the full refresh fills the rows.
    HWND frame = qx::CreateVariableWindow(instance_, owner_);
    qx::RefreshVariables(true);
    return frame;
  }

  // The point of a row in the list, which may be scrolled.
  static LPARAM RowPoint(int row) {
    const int top = GetScrollPos(qx::VariableListWindow(), SB_VERT);
    // Row 40 px in and 2 px below its top, less the scrolled-off rows: row 14 with scroll position
    // 3 and row height 16 gives y = 178.
    return MAKELPARAM(40, (row - top) * qx::VariableListRowHeight() + 2);
  }
  // Double click on a row of the list, as the user expands it.
  void DoubleClickRow(int row) {
    SendMessageA(qx::VariableListWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, RowPoint(row));
  }

  std::string StoredPlacement() {
    char buffer[128] = {};
    GetPrivateProfileStringA("QX Misc Options", "WatchWindowSizePos", "", buffer, sizeof buffer,
                             ini_.c_str());
    // The stored text is five comma-separated numbers, the last four being left, top, width and
    // height.
    return buffer;
  }

  static HINSTANCE instance_;
  fw::CWinApp app_{"variables test"};
  int32_t (__cdecl* create_)() = nullptr;
  int (__cdecl* destroy_)(int32_t) = nullptr;
  int32_t handle_ = 0;
  std::string ini_, script_;
  HWND notify_ = nullptr, owner_ = nullptr;
  Notes notes_;
};
HINSTANCE VariablesWindowTest::instance_ = nullptr;

TEST_F(VariablesWindowTest, ClassesAreRegistered) {
  WNDCLASSA wc;
  // wc is left holding the list class, whose CS_DBLCLKS lets double clicks expand rows.
  EXPECT_TRUE(GetClassInfoA(instance_, "DivArirFClass", &wc));
  EXPECT_TRUE(GetClassInfoA(instance_, "DivArirLClass", &wc));
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  EXPECT_EQ(qx::VariablesClosedMessage(), RegisterWindowMessageA("WM_QX2"));
}

TEST_F(VariablesWindowTest, RowsOfAPausedScriptAndExpansion) {
  ASSERT_NO_FATAL_FAILURE(RunToPause());
  HWND frame = OpenWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(qx::IsVariableWindowVisible());
  EXPECT_NE(GetActiveWindow(), frame) << "shown without being activated";
  EXPECT_EQ(wintest::WindowText(frame), "Variables");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(frame, GWL_EXSTYLE)) & 0x180u, 0x180u);
  EXPECT_EQ(qx::VariableWindowRows(), kPausedRows);

  // The array (row 7): its elements, the first index varying fastest.
  DoubleClickRow(7);
  Rows rows = qx::VariableWindowRows();
  ASSERT_EQ(rows.size(), kPausedRows.size() + 6);
  EXPECT_EQ(rows[7], "|0|a() {...}");
  const Rows elements(rows.begin() + 8, rows.begin() + 14);
  // Matches the assignments a(2, 1) = 21 and a(1, 3) = 13; every other element is 0.
  EXPECT_EQ(elements, (Rows{"|1|(1 ,1) = 0", "|1|(2 ,1) = 21", "|1|(1 ,2) = 0", "|1|(2 ,2) = 0",
                            "|1|(1 ,3) = 13", "|1|(2 ,3) = 0"}));

  // The record (now row 14): selected with a click, expanded with Enter.
  HWND list = qx::VariableListWindow();
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(14));
  SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
  rows = qx::VariableWindowRows();
  // The record's two members add 2 more rows: 6 + 2 = 8 beyond the paused rows.
  ASSERT_EQ(rows.size(), kPausedRows.size() + 8);
  EXPECT_EQ(rows[14], "|0|p {...}");
  EXPECT_EQ(rows[15], "|1|x = 4");
  EXPECT_EQ(rows[16], "|1|y = 5");

  // A refresh at the same place keeps the expansions.
  qx::RefreshVariables(false);
  EXPECT_EQ(qx::VariableWindowRows(), rows);

  // Home scrolls back to the top; collapsing the array gives its rows back.
  SendMessageA(list, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
  DoubleClickRow(7);
  // Only the record's 2 member rows remain.
  EXPECT_EQ(qx::VariableWindowRows().size(), kPausedRows.size() + 2);
}

TEST_F(VariablesWindowTest, ScopesFromThePopupMenuAndTheOptionsDialog) {
  ASSERT_NO_FATAL_FAILURE(RunToPause());
  HWND frame = OpenWindow();
  ASSERT_EQ(qx::VariableWindowRows(), kPausedRows);
  auto hasLabel = [](const char* label) {
    for (const std::string& row : qx::VariableWindowRows())
      if (row.rfind(std::string(label) + "|", 0) == 0) return true;
    return false;
  };

  // "Show &Global Variables" from the popup menu, off and on again.
  SendMessageA(frame, WM_COMMAND, ID_VARIABLES_SHOWGLOBALS, 0);
  // 0x1D without globals (0x08) gives 0x15, and the last row, the globals row, goes.
  EXPECT_EQ(qx::VariableScopeMask(), 0x15);
  EXPECT_EQ(qx::VariableWindowRows(), Rows(kPausedRows.begin(), kPausedRows.end() - 1));
  SendMessageA(frame, WM_COMMAND, ID_VARIABLES_SHOWGLOBALS, 0);
  EXPECT_EQ(qx::VariableScopeMask(), 0x1D);
  EXPECT_EQ(qx::VariableWindowRows(), kPausedRows);

  // The dialog mirrors the mask; unchecking the locals removes them.
  std::vector<int> shownChecks;
  // Each dialog call records the four checks, then flips the locals check and presses OK.
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    EXPECT_EQ(call.templateId, IDD_DEBUGGER_OPTIONS);
    shownChecks.clear();
    for (int id : {IDC_SHOW_ARGUMENTS, IDC_SHOW_LOCALS, IDC_SHOW_MODULE, IDC_SHOW_GLOBALS})
      shownChecks.push_back(IsDlgButtonChecked(call.dialog, id) == BST_CHECKED ? 1 : 0);
    const bool localsOn = shownChecks[1] != 0;
    CheckDlgButton(call.dialog, IDC_SHOW_LOCALS, localsOn ? BST_UNCHECKED : BST_CHECKED);
    return IDOK;
  });
  qx::ShowDebuggerOptions(owner_);
  EXPECT_EQ(shownChecks, (std::vector<int>{1, 1, 1, 1}));
  // 0x1D without locals (0x01) gives 0x1C.
  EXPECT_EQ(qx::VariableScopeMask(), 0x1C);
  EXPECT_FALSE(hasLabel("Loc"));
  EXPECT_TRUE(hasLabel("Arg"));
  EXPECT_TRUE(hasLabel("Mod"));
  qx::ShowDebuggerOptions(owner_);  // checks it again: the locals are read again
  EXPECT_EQ(shownChecks, (std::vector<int>{1, 0, 1, 1}));
  // The second call turned the locals back on, so the rows are as at the pause again.
  EXPECT_EQ(qx::VariableWindowRows(), kPausedRows);

  // Cancel changes nothing.
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    // The unchecked arguments box must not reach the mask, because the dialog ends with Cancel.
    CheckDlgButton(call.dialog, IDC_SHOW_ARGUMENTS, BST_UNCHECKED);
    return IDCANCEL;
  });
  qx::ShowDebuggerOptions(owner_);
  EXPECT_EQ(qx::VariableScopeMask(), 0x1D);

  // "&Hide Variable Window" keeps the window and its rows.
  SendMessageA(frame, WM_COMMAND, ID_VARIABLES_HIDE, 0);
  EXPECT_FALSE(qx::IsVariableWindowVisible());
  EXPECT_EQ(qx::VariableWindow(), frame);
  // Creating again reuses and shows the hidden frame instead of making a new one.
  EXPECT_EQ(qx::CreateVariableWindow(instance_, owner_), frame);
  EXPECT_TRUE(qx::IsVariableWindowVisible());
  EXPECT_EQ(qx::VariableWindowRows(), kPausedRows);
}

TEST_F(VariablesWindowTest, CloseTellsTheOwnerAndThePlacementIsKept) {
  HWND frame = qx::CreateVariableWindow(instance_, owner_);
  ASSERT_NE(frame, nullptr);
  // No script is paused: refreshing shows nothing and does no harm.
  qx::RefreshVariables(false);
  // With nothing paused the list is empty; only a redraw happens.
  EXPECT_TRUE(qx::VariableWindowRows().empty());

  // The default place: the owner's client top, 200 pixels left of its right
  // edge less a scroll bar, 200 x 160.
  RECT client;
  GetClientRect(owner_, &client);
  MapWindowPoints(owner_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  RECT r = WindowRect(frame);
  // The default frame sits at the owner's client top, with its right edge a scroll bar's width
  // inside the client's right edge.
  EXPECT_EQ(r.left, client.right - 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(r.top, client.top);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 160);

  MoveWindow(frame, 30, 40, 260, 180, TRUE);
  SendMessageA(frame, WM_CLOSE, 0, 0);
  ASSERT_EQ(g_closedMessages.size(), 1u);
  EXPECT_EQ(g_closedMessages[0].first, 0u);
  // lParam was recorded as 1 because VariableWindow() was still non-null when the owner got the
  // message.
  EXPECT_EQ(g_closedMessages[0].second, 1) << "sent before the window is destroyed";
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(qx::VariableWindow(), nullptr);
  // The moved frame's place, 30,40 and 260 x 180, is what gets stored.
  EXPECT_EQ(StoredPlacement(), "1,30,40,260,180");

  // The next window opens where the last one was.
  frame = qx::CreateVariableWindow(instance_, owner_);
  r = WindowRect(frame);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 260);
  EXPECT_EQ(r.bottom - r.top, 180);
  qx::DestroyVariableWindow(frame);
  EXPECT_EQ(qx::VariableWindow(), nullptr);
  // DestroyVariableWindow sends no message, so the count stays at 1.
  EXPECT_TRUE(g_closedMessages.size() == 1u) << "only the close box tells the owner";

  // A stored place off the desktop is ignored.
  WritePrivateProfileStringA("QX Misc Options", "WatchWindowSizePos", "1,-5000,-5000,200,160",
                             ini_.c_str());
  frame = qx::CreateVariableWindow(instance_, owner_);
  r = WindowRect(frame);
  // -5000,-5000 lies off the desktop, so the frame falls back to the default place.
  EXPECT_EQ(r.left, client.right - 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(r.top, client.top);
}

TEST_F(VariablesWindowTest, OldShellFrameHasItsOwnCaptionAndSystemMenu) {
  qx::SetVariablesNewShell(false);
  HWND frame = qx::CreateVariableWindow(instance_, owner_);
  // The flag is read only at creation, so it is restored right away for later windows.
  qx::SetVariablesNewShell(true);
  ASSERT_NE(frame, nullptr);
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(frame, GWL_STYLE)) & ~(WS_VISIBLE | WS_CLIPSIBLINGS),
            0x80840000u);
  EXPECT_EQ(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  char title[32] = {"x"};
  GetWindowTextA(frame, title, sizeof title);
  // On the old shell the caption is drawn by the window itself, so the window title is empty.
  EXPECT_STREQ(title, "");
  // The drawn caption: its box is the system menu, the rest moves the window;
  // the titles and the list lie below it.
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  auto hit = [&](int x, int y) {
    POINT at{x, y};
    ClientToScreen(frame, &at);
    // WM_NCHITTEST takes screen coordinates, so client points are converted first.
    return SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  };
  EXPECT_EQ(hit(2, 2), HTSYSMENU);
  // A point past the caption-sized box, halfway down the caption, is the drag area.
  EXPECT_EQ(hit(caption + 20, caption / 2), HTCAPTION);
  RECT list = WindowRect(qx::VariableListWindow());
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&list), 2);
  // The list starts below the caption and the titles row, with 4 px of slack.
  EXPECT_GT(list.top, caption + qx::VariableListRowHeight() - 4);
  // Just above the list lies the titles row, which counts as client area.
  EXPECT_EQ(hit(list.left + 5, list.top - 2), HTCLIENT);
  // Its system menu.
  HMENU menu = qx::CreateVariablesSystemMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::pair<UINT, std::string>> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    // Separators have no text and are skipped.
    if (text[0] != 0) items.push_back({GetMenuItemID(menu, i), text});
  }
  DestroyMenu(menu);
  EXPECT_EQ(items, (std::vector<std::pair<UINT, std::string>>{
                       {SC_MOVE, "&Move"}, {SC_SIZE, "&Size"}, {SC_CLOSE, "&Close\tAlt+F4"}}));
  // A double click on the box closes it like the close box: the owner hears of it.
  SendMessageA(frame, WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
  // The close may arrive after this call returns, so the test waits for the window to be gone.
  ASSERT_TRUE(Pump([&] { return !IsWindow(frame); }));
  EXPECT_EQ(g_closedMessages.size(), 1u);
  // The next window on a new shell is a tool window with the system caption again.
  frame = qx::CreateVariableWindow(instance_, owner_);
  EXPECT_NE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  GetWindowTextA(frame, title, sizeof title);
  EXPECT_STREQ(title, "Variables");
  qx::DestroyVariableWindow(frame);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtest's own main: arguments are parsed, then every registered test runs.
  return RUN_ALL_TESTS();
}
