// The framework layer driven through real windows: command routing, enabling
// rules on menus, toolbar buttons and status panes, data exchange with its
// validation messages, the save-changes question and the recent-file list.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/App.h"
#include "fw/Bars.h"
#include "fw/Dialog.h"
#include "fw/DocView.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"

namespace {

// These ids name resources and controls in the test executable, which SetUp makes the resource
// instance: the template's menu, and the number dialog with its two edit controls.
constexpr UINT IDR_TEST = 1, IDD_NUMBER = 100, IDC_NUMBER = 101, IDC_NAME = 102;
constexpr UINT ID_CMD_SHARED = 32800, ID_CMD_APPONLY = 32801, ID_CMD_DISABLED = 32802,
               ID_CMD_UNKNOWN = 32803, ID_PANE_STATE = 59141;

// Cleared in SetUp; the command handlers append their target's name, so a test can read the route
// order.
std::vector<std::string> g_ran;  // which target ran a command, in order

// The document owns the shared command without an enabling rule, owns the disabled command with a
// rule that disables it, and gives the state pane only an enabling rule that follows paneOn.
class TestDoc : public fw::CDocument {
 public:
  TestDoc() {
    m_commands.On(ID_CMD_SHARED, [] { g_ran.push_back("doc"); });
    m_commands.On(
        ID_CMD_DISABLED, [] { g_ran.push_back("doc-disabled"); },
        [](fw::CCmdUI& ui) { ui.Enable(false); });
    m_commands.OnUpdate(ID_PANE_STATE, [this](fw::CCmdUI& ui) { ui.Enable(paneOn); });
  }
  bool paneOn = true;
};

class TestView : public fw::CView {};

// The frame also owns the shared command, with a rule that checks it; the document comes first in
// the route, so neither runs for that id.
class TestFrame : public fw::CFrameWnd {
 public:
  TestFrame() {
    m_commands.On(
        ID_CMD_SHARED, [] { g_ran.push_back("frame"); }, [](fw::CCmdUI& ui) { ui.SetCheck(1); });
  }
  fw::CToolBar toolBar;
  fw::CStatusBar statusBar;

 protected:
  // Returning -1 fails creation. The toolbar gets four entries, including a separator and an id
  // nobody owns. The status bar gets a plain pane 0 and the state pane at index 1.
  int OnCreate(CREATESTRUCTA* cs) override {
    if (fw::CFrameWnd::OnCreate(cs) != 0) return -1;
    const UINT buttons[] = {ID_CMD_SHARED, ID_SEPARATOR, ID_CMD_DISABLED, ID_CMD_UNKNOWN};
    const UINT panes[] = {ID_SEPARATOR, ID_PANE_STATE};
    if (!toolBar.Create(this) || !toolBar.SetButtons(buttons, 4)) return -1;
    if (!statusBar.Create(this) || !statusBar.SetIndicators(panes, 2)) return -1;
    AddBar(&toolBar);
    AddBar(&statusBar);
    SetStatusBar(&statusBar);
    return 0;
  }
};

class TestApp : public fw::CWinApp {
 public:
  TestApp() : fw::CWinApp("Framework Test") {
    m_commands.On(ID_CMD_APPONLY, [] { g_ran.push_back("app"); });
    // The application's shared handler is reached only if view, document and frame all decline the
    // id.
    m_commands.On(ID_CMD_SHARED, [] { g_ran.push_back("app-shared"); });
  }
};

struct Recorded {
  std::vector<fw::MessageBoxCall> boxes;
  std::vector<int> answers;
};

class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ran.clear();
    fw::SetResourceInstance(GetModuleHandleA(nullptr));
    app = std::make_unique<TestApp>();
    app->AddDocTemplate(std::make_unique<fw::CSingleDocTemplate>(
        IDR_TEST, [] { return new TestDoc(); }, [] { return new TestFrame(); },
        [] { return new TestView(); }));
    // Every message box is recorded instead of shown; queued answers are used front first, and
    // IDOK is returned once the queue is empty.
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      rec.boxes.push_back(call);
      if (rec.answers.empty()) return IDOK;
      int a = rec.answers.front();
      rec.answers.erase(rec.answers.begin());
      return a;
    });
    // A null path opens a new untitled document, which makes the template create the document,
    // frame and view used by the tests.
    ASSERT_NE(nullptr, app->OpenDocumentFile(nullptr));
    frame = static_cast<TestFrame*>(app->DocTemplate()->Frame());
    doc = static_cast<TestDoc*>(app->DocTemplate()->Document());
  }
  void TearDown() override {
    fw::SetMessageBoxHandler(nullptr);
    if (app->MainWnd()) {
      doc->SetModifiedFlag(false);
      DestroyWindow(app->MainWnd()->m_hWnd);
    }
    app.reset();
  }
  // Sent, not posted, so the route has run by the time Command returns.
  void Command(UINT id) { SendMessageA(frame->m_hWnd, WM_COMMAND, id, 0); }

  std::unique_ptr<TestApp> app;
  TestFrame* frame = nullptr;
  TestDoc* doc = nullptr;
  Recorded rec;
};

TEST_F(Framework, CommandsRouteViewDocumentFrameApplication) {
  Command(ID_CMD_SHARED);    // document before frame and application
  Command(ID_CMD_APPONLY);   // falls through to the application
  Command(ID_CMD_DISABLED);  // its rule disables it: nothing runs
  Command(ID_CMD_UNKNOWN);   // nobody owns it
  // Trace: the shared command runs in the document and stops there, the app-only command falls
  // through to the application, and the disabled and unknown commands run nothing.
  EXPECT_EQ((std::vector<std::string>{"doc", "app"}), g_ran);
}

TEST_F(Framework, MenuItemsTakeTheirRulesWhenTheMenuOpens) {
  HMENU popup = GetSubMenu(GetMenu(frame->m_hWnd), 0);
  SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  auto state = [&](UINT id) { return GetMenuState(popup, id, MF_BYCOMMAND); };
  EXPECT_FALSE(state(ID_CMD_SHARED) & MF_GRAYED);
  // The document owns the shared command but sets no check, so the frame's SetCheck rule is not
  // reached.
  EXPECT_FALSE(state(ID_CMD_SHARED) & MF_CHECKED) << "the document's rule wins over the frame's";
  EXPECT_FALSE(state(ID_CMD_APPONLY) & MF_GRAYED);
  EXPECT_TRUE(state(ID_CMD_DISABLED) & MF_GRAYED);
  EXPECT_TRUE(state(ID_CMD_UNKNOWN) & MF_GRAYED) << "a command nobody owns is greyed";
}

TEST_F(Framework, IdleUpdatesToolbarButtonsAndStatusPanes) {
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(frame->toolBar.IsButtonEnabled(ID_CMD_SHARED));
  EXPECT_FALSE(frame->toolBar.IsButtonEnabled(ID_CMD_DISABLED));
  EXPECT_FALSE(frame->toolBar.IsButtonEnabled(ID_CMD_UNKNOWN));
  // Index 1 is the state pane; the document's rule shows it while paneOn is true.
  EXPECT_TRUE(frame->statusBar.IsPaneShown(1));
  doc->paneOn = false;
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(frame->statusBar.IsPaneShown(1));
  char text[64] = {};
  SendMessageA(frame->statusBar.m_hWnd, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  // The control itself shows an empty pane once it is hidden.
  EXPECT_STREQ("", text);
  EXPECT_EQ("Running", frame->statusBar.GetPaneText(1)) << "a hidden pane keeps its text";
}

TEST_F(Framework, MenuSelectShowsThePromptUpToTheNewline) {
  // The menu item's prompt string ends at a newline, and only the part before it reaches pane 0.
  SendMessageA(frame->m_hWnd, WM_MENUSELECT, MAKEWPARAM(ID_CMD_SHARED, MF_STRING),
               reinterpret_cast<LPARAM>(GetMenu(frame->m_hWnd)));
  EXPECT_EQ("Run the shared command", frame->statusBar.GetPaneText(0));
}

TEST_F(Framework, TitleAndSaveChangesQuestion) {
  // The title is the application name, a dash, then the document title.
  EXPECT_EQ("Framework Test - Untitled", frame->GetWindowText());
  doc->SetModifiedFlag(true);
  rec.answers = {IDCANCEL};
  // The modified document makes WM_CLOSE ask once; Cancel keeps the window, and a second close
  // answered No destroys it.
  SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(1u, rec.boxes.size());
  EXPECT_EQ("Save changes to Untitled?", rec.boxes[0].text);
  EXPECT_EQ("Framework Test", rec.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION), rec.boxes[0].type);
  EXPECT_TRUE(IsWindow(frame->m_hWnd)) << "Cancel keeps the window";
  rec.answers = {IDNO};
  HWND hwnd = frame->m_hWnd;
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd)) << "No closes without saving";
}

class NumberDialog : public fw::CDialog {
 public:
  NumberDialog() : fw::CDialog(IDD_NUMBER, nullptr) {}
  int number = 5;
  std::string name = "abc";
  void DoDataExchange(fw::CDataExchange& dx) override {
    fw::DDX_Text(dx, IDC_NUMBER, number);
    fw::DDV_MinMaxInt(dx, number, 2, 24);
    fw::DDX_Text(dx, IDC_NAME, name);
    fw::DDV_MaxChars(dx, name, 4);
  }
};

// "x1" is not an integer and "99999999999" does not fit an int, so both get the integer message;
// "25" is above 24. " 7 " passes the number check despite its blanks, and "abcde" then fails the
// four-character limit. Each rejection must give exactly one box and IDCANCEL.
TEST_F(Framework, DataExchangeValidatesWithTheStandardMessages) {
  struct Case {
    const char* number;
    const char* name;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"12", "ab", nullptr},
      {"x1", "ab", "Please enter an integer."},
      {"99999999999", "ab", "Please enter an integer."},
      {"25", "ab", "Please enter an integer between 2 and 24."},
      {" 7 ", "abcde", "Please enter no more than 4 characters."},
  };
  for (const Case& c : cases) {
    rec.boxes.clear();
    NumberDialog dialog;
    // This handler stands in for the modal loop: it fills both edit controls and answers IDOK, and
    // the data exchange then decides the result.
    fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
      SetDlgItemTextA(call.dialog, IDC_NUMBER, c.number);
      SetDlgItemTextA(call.dialog, IDC_NAME, c.name);
      return IDOK;
    });
    INT_PTR result = dialog.DoModal();
    fw::SetDialogHandler(nullptr);
    if (c.message == nullptr) {
      EXPECT_EQ(IDOK, result) << c.number;
      EXPECT_EQ(12, dialog.number);
      EXPECT_EQ("ab", dialog.name);
      EXPECT_TRUE(rec.boxes.empty());
    } else {
      EXPECT_EQ(IDCANCEL, result) << c.number << " must not be accepted";
      ASSERT_EQ(1u, rec.boxes.size()) << c.number;
      EXPECT_EQ(c.message, rec.boxes[0].text);
    }
  }
}

TEST_F(Framework, RecentFilesKeepFourNewestFirstAndPersist) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  // The profile file is in the temp folder and is deleted before and after, so earlier runs leave
  // no entries behind.
  std::string profile = std::string(dir) + "fwtest-recent.ini";
  DeleteFileA(profile.c_str());
  app->SetProfileName(profile);
  app->LoadStdProfileSettings(4);
  for (const char* p :
       {"c:\\a.qxs", "c:\\b.qxs", "c:\\c.qxs", "c:\\d.qxs", "c:\\e.qxs", "C:\\C.QXS"})
    app->AddToRecentFileList(p);
  // Trace with a limit of four: after a to e the list is e, d, c, b, and a is dropped. "C:\C.QXS"
  // matches c:\c.qxs regardless of case, so that entry moves to the front with the new spelling.
  EXPECT_EQ((std::vector<std::string>{"C:\\C.QXS", "c:\\e.qxs", "c:\\d.qxs", "c:\\b.qxs"}),
            app->RecentFiles());
  app->SaveStdProfileSettings();
  // Reloading reads the saved list back, order included.
  app->LoadStdProfileSettings(4);
  EXPECT_EQ(4u, app->RecentFiles().size());
  EXPECT_EQ("c:\\b.qxs", app->RecentFiles()[3]);
  DeleteFileA(profile.c_str());
}

TEST(FrameworkStrings, FormatFillsOnlyPercentOneAndTwo) {
  // Only %1 and %2 are replaced; %3 and a lone % stay as they are, and "%1%1" shows that a marker
  // is filled at every place it appears.
  EXPECT_EQ("a X b Y %3 %", fw::FormatMessageText("a %1 b %2 %3 %", "X", "Y"));
  EXPECT_EQ("XX", fw::FormatMessageText("%1%1", "X"));
}

}  // namespace

// The faces the programs ask for are there, with the character widths they
// have on Windows: "Courier New" (the editor's text) fixed pitch, 8 pixels a
// character at 13 pixels and 10 at 16; "Marlett" (the caption buttons), "MS
// Sans Serif" and "Tahoma" (dialogs). A face that is missing would be drawn by
// some other font with other metrics.
int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
  // Counts each font the enumeration reports; returning nonzero keeps it going.
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// Asks for every font with this face name in any character set; zero means the face is absent.
int FacesNamed(HDC dc, const char* face) {
  LOGFONTA want{};
  want.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(want.lfFaceName, face, LF_FACESIZE);
  int count = 0;
  EnumFontFamiliesExA(dc, &want, CountFace, reinterpret_cast<LPARAM>(&count), 0);
  return count;
}

TEST(FrameworkFonts, TheFacesOfTheProgramsAreThereWithWindowsWidths) {
  HDC dc = GetDC(nullptr);
  for (const char* face : {"Courier New", "Marlett", "MS Sans Serif", "Tahoma", "Arial"})
    EXPECT_GT(FacesNamed(dc, face), 0) << face;
  struct Case {
    int height, width;
  } cases[] = {{-13, 8}, {-16, 10}};
  for (const Case& c : cases) {
    HFONT font = CreateFontA(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             FIXED_PITCH | FF_MODERN, "Courier New");
    ASSERT_NE(nullptr, font);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, LF_FACESIZE, face);
    EXPECT_STREQ("Courier New", face);
    SIZE wide{}, narrow{};
    // Wide and narrow letters measuring the same shows fixed pitch.
    GetTextExtentPoint32A(dc, "MMMMMMMMMM", 10, &wide);
    GetTextExtentPoint32A(dc, "iiiiiiiiii", 10, &narrow);
    EXPECT_EQ(10 * c.width, wide.cx) << c.height;
    EXPECT_EQ(10 * c.width, narrow.cx) << c.height;
    // The previous font is selected back before the new one is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
