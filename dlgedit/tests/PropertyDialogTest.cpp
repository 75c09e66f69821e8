// The property dialogs in this process: the editor's application, frame and view
// are made as the program makes them; Enter or a double-click opens the dialog of
// the selected element and the dialog seam answers it live.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dlgedit/DlgEditorApp.h"
#include "dlgedit/QxDlgView.h"
#include "dlgedit/tests/DlgEditorInProcess.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using qx::dlg::DlgControlData;

// The editor view is made once for the whole suite by SetUpTestSuite and shared by every test;
// SetUp keeps it and only starts a new document each time.
CQxDlgView* g_view = nullptr;
HWND g_frame = nullptr;
// The message box handler fills this and answers No to each box, so a refusal in a dialog is
// checked by its text alone.
std::vector<std::string> g_asked;  // message box texts
std::vector<fw::HelpCall> g_help;
// The keyword that each help call carries in call.data is copied here as a string, so the tests
// compare the text rather than a pointer.
std::vector<std::string> g_helpKeys;

using wintest::Pump;

// Commands go through the frame, as menu commands do, so the view gets them the way it would from
// the menu.
void Command(UINT id) {
  dlgtest::Command(g_frame, id);
}

void Key(UINT vk) {
  // The key goes straight to the view's window. Pump then runs whatever the key queued before the
  // test looks at the result.
  SendMessageA(g_view->m_hWnd, WM_KEYDOWN, vk, 0);
  Pump();
}

// What Copy writes for the selection.
std::string Copied() {
  // The tests check the element through the editor's own Copy output, which is the statement text
  // it writes, rather than through model fields.
  Command(ID_EDIT_COPY);
  return dlgtest::ClipboardText();
}

const DlgControlData* Selected() {
  const auto& s = g_view->Model().selection;
  // This is null unless exactly one element is selected. Comparing it with an element therefore
  // also checks that the selection is a single element.
  return s.size() == 1 ? s.front() : nullptr;
}

std::string WindowText(HWND hwnd) {
  // The buffer starts empty, so a failed read gives "". Text longer than 511 characters comes back
  // cut short.
  char text[512] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// Field access inside a live dialog.
std::string Text(HWND dlg, int id) {
  return WindowText(GetDlgItem(dlg, id));
}
void SetText(HWND dlg, int id, const std::string& text) {
  SetWindowTextA(GetDlgItem(dlg, id), text.c_str());
}
bool Checked(HWND dlg, int id) {
  return IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}
void SetCheck(HWND dlg, int id, bool on) {
  CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}
bool Enabled(HWND dlg, int id) {
  return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE;
}
int Selection(HWND dlg, int id) {
  // CB_GETCURSEL returns -1 when nothing is selected; otherwise it returns a 0-based index into
  // the list.
  return static_cast<int>(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0));
}
// Picks a list entry as the user would: the list reports its final selection.
void Pick(HWND dlg, int id, int index) {
  // CB_SETCURSEL does not notify the parent. CBN_SELENDOK is sent by hand so the dialog reacts as
  // it would to a real pick, for example by refilling the caption and name when the push button
  // type changes.
  SendDlgItemMessageA(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}
// Presses OK; true when the dialog stayed open.
bool PressOkStaysOpen(HWND dlg) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
  // The dialog counts as still open only if its window exists and no "fw.ended" property has been
  // set on it. A refused OK must leave both conditions true.
  return IsWindow(dlg) && GetPropA(dlg, "fw.ended") == nullptr;
}

// Opens the selected element's dialog with Enter; `answer` runs inside it.
int g_opened = 0;
// This and g_title hold the template and window title of the most recent dialog opened through
// OpenWithEnter.
int g_template = 0;
std::string g_title;
// The answer callback runs while the dialog is live, and its return value (IDOK or IDCANCEL) ends
// the dialog. The count is reset first, so g_opened tells how many dialogs this one Enter opened.
void OpenWithEnter(std::function<INT_PTR(HWND)> answer) {
  g_opened = 0;
  fw::SetDialogHandler([answer](const fw::DialogCall& call) -> INT_PTR {
    ++g_opened;
    g_template = call.templateId;
    g_title = WindowText(call.dialog);
    return answer(call.dialog);
  });
  Key(VK_RETURN);
  // The handler captures `answer`, which belongs to this call, so it is removed once Enter has
  // been handled. Later dialogs do not reach it.
  fw::SetDialogHandler(nullptr);
}

// One kind's dialog: how to make the element, what the dialog shows, an invalid
// value, valid edits and what they give.
struct KindCase {
  const char* what;
  // Make turns 0 into ID_EDIT_SELECTALL_DIALOG, so the case opens the dialog of the dialog box
  // itself.
  UINT command;  // adds the element; 0 = the dialog box (Select All)
  int templateId;
  const char* title;
  // These pairs are compared in order with the texts read back from the opened dialog.
  std::vector<std::pair<int, std::string>> shown;  // field id -> text when opened
  // This field gets badText before OK is pressed. Exactly one message box with badMessage is then
  // expected.
  int badField;
  std::string badText;
  const char* badMessage;
  std::vector<std::pair<int, std::string>> edits;
  // These boxes are checked after the text edits, both on the cancelled pass and on the accepted
  // one.
  std::vector<int> checks;  // check boxes switched on by the edit
  // A nullptr here skips the clipboard check. The dialog box's statement is checked separately.
  const char* copiedTail;   // end of the element's statement after OK
  const char* windowText;   // what the element's window shows after OK
};

// 41 characters is one more than the 40 that kTooLong40 allows, so the check box and drop list
// names are refused.
const std::string k41(41, 'n');
const char* const kTooLong40 = "Please enter no more than 40 characters.";
const char* const kBadName =
    "Please enter a name that begins with a letter or an underscore and holds only letters, "
    "digits and underscores.";

// Each case gives the limits and formats the editor writes. A label caption of 1025 characters is
// refused against 1024. The caption say "hi" is copied with its quotes doubled, and the comment
// "first" follows the name after two spaces and an apostrophe. For the group box, checking
// Expression writes Title$ unquoted, and the window shows <Expression>. The list box's two lines
// "red\r\ngreen" are copied joined by a tab escape.
std::vector<KindCase> Cases() {
  // Further cases: the picture's file name is copied with doubled backslashes, followed by 16 when
  // the error box is checked. A name of 40 characters is refused for the dialog box, whose limit
  // is 39. "9lives", "two words" and "a group" are each refused with kBadName.
  return {
      {"label",
       ID_CTRL_LABEL,
       IDD_PROP_GENERIC,
       "Label Configuration",
       {{IDC_PROP_CAPTION, "Label"}, {IDC_PROP_NAME, "label1"}, {IDC_PROP_COMMENT, ""}},
       IDC_PROP_CAPTION,
       std::string(1025, 'c'),
       "Please enter no more than 1024 characters.",
       {{IDC_PROP_CAPTION, "say \"hi\""}, {IDC_PROP_NAME, "greeting"}, {IDC_PROP_COMMENT, "first"}},
       {},
       ", \"say \"\"hi\"\"\", .greeting  'first\r\n",
       "say \"hi\""},
      {"group box as expression",
       ID_CTRL_GROUPBOX,
       IDD_PROP_GENERIC,
       "Group Box Configuration",
       {{IDC_PROP_CAPTION, "Group"}, {IDC_PROP_NAME, "group1"}},
       IDC_PROP_NAME,
       "two words",
       kBadName,
       {{IDC_PROP_CAPTION, "Title$"}},
       {IDC_PROP_EXPRESSION},
       ", Title$, .group1\r\n",
       "<Expression>"},
      {"check box",
       ID_CTRL_CHECKBOX,
       IDD_PROP_GENERIC,
       "Check Box Configuration",
       {{IDC_PROP_CAPTION, "Check Box"}, {IDC_PROP_NAME, "checkBox1"}},
       IDC_PROP_NAME,
       k41,
       kTooLong40,
       {{IDC_PROP_CAPTION, "Bold"}, {IDC_PROP_NAME, "bold"}},
       {},
       ", \"Bold\", .bold\r\n",
       "Bold"},
      {"text box",
       ID_CTRL_TEXTBOX,
       IDD_PROP_TEXTBOX,
       "Text Box Configuration",
       {{IDC_PROP_NAME, "textBox1"}},
       IDC_PROP_COMMENT,
       std::string(151, 'm'),
       "Please enter no more than 150 characters.",
       {{IDC_PROP_NAME, "secret"}, {IDC_PROP_COMMENT, "password"}},
       {IDC_PROP_PASSWORD},
       ", .secret   'password\r\n",
       ""},
      {"push button",
       ID_CTRL_PUSHBUTTON,
       IDD_PROP_PUSHBUTTON,
       "Push Button Configuration",
       {{IDC_PROP_CAPTION, "Button"}, {IDC_PROP_NAME, "button1"}},
       IDC_PROP_NAME,
       "9lives",
       kBadName,
       {{IDC_PROP_CAPTION, "&Run"}, {IDC_PROP_NAME, "run"}},
       {},
       ", \"&Run\", .run\r\n",
       "&Run"},
      {"list box",
       ID_CTRL_LISTBOX,
       IDD_PROP_LISTBOX,
       "List Box Configuration",
       {{IDC_PROP_CONTENTS, ""}, {IDC_PROP_NAME, "listBox1"}},
       IDC_PROP_CONTENTS,
       std::string(1025, 'x'),
       "Please enter no more than 1024 characters.",
       {{IDC_PROP_CONTENTS, "red\r\ngreen"}},
       {},
       ", \"red\\tgreen\", .listBox1\r\n",
       ""},
      {"drop list box",
       ID_CTRL_DROPLISTBOX,
       IDD_PROP_LISTBOX,
       "Drop List Box Configuration",
       {{IDC_PROP_NAME, "dropListBox1"}},
       IDC_PROP_NAME,
       k41,
       kTooLong40,
       {{IDC_PROP_CONTENTS, "items$"}, {IDC_PROP_NAME, "pick"}},
       {IDC_PROP_EXPRESSION},
       ", items$, .pick\r\n",
       ""},
      {"option button",
       ID_CTRL_OPTIONBUTTON,
       IDD_PROP_OPTIONBUTTON,
       "Option Button Configuration",
       {{IDC_PROP_CAPTION, "Option"},
        {IDC_PROP_NAME, "optionButton1"},
        {IDC_PROP_GROUP, "optionGroup1"}},
       IDC_PROP_GROUP,
       "a group",
       kBadName,
       {{IDC_PROP_CAPTION, "Small"}, {IDC_PROP_GROUP, "sizes"}},
       {},
       ", \"Small\", .optionButton1\r\n",
       "Small"},
      {"picture",
       ID_CTRL_PICTURE,
       IDD_PROP_PICTURE,
       "Picture Configuration",
       {{IDC_PROP_FILENAME, ""}, {IDC_PROP_NAME, "picture1"}},
       IDC_PROP_FILENAME,
       std::string(261, 'f'),
       "Please enter no more than 260 characters.",
       {{IDC_PROP_FILENAME, "c:\\art\\none.bmp"}, {IDC_PROP_NAME, "logo"}},
       {IDC_PROP_PICTURE_ERROR},
       ", \"c:\\\\art\\\\none.bmp\", 16, .logo\r\n",
       "c:\\art\\none.bmp"},
      {"dialog box",
       0,
       IDD_PROP_DIALOGBOX,
       "Dialog Configuration",
       {{IDC_PROP_CAPTION, "Dialog Box"},
        {IDC_PROP_NAME, "UserDialog"},
        {IDC_PROP_FUNCTION, ""},
        {IDC_PROP_BUTTONGROUP, "buttons"}},
       IDC_PROP_NAME,
       std::string(40, 'd'),
       "Please enter no more than 39 characters.",
       {{IDC_PROP_CAPTION, "Options"},
        {IDC_PROP_NAME, "OptionsDlg"},
        {IDC_PROP_FUNCTION, "OptionsFn"},
        {IDC_PROP_BUTTONGROUP, "choice"}},
       {},
       nullptr,
       "Options"},
  };
}

// The tests share one editor process-wide. Each test starts from a new document, and the seams for
// message boxes and help are hooked once for the suite.
class PropertyDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_view = dlgtest::StartDialogEditor(&g_frame);
    ASSERT_NE(nullptr, g_view);
    // Every message box is recorded and answered No, so any question asked during a command
    // returns at once instead of waiting for a user.
    fw::SetMessageBoxHandler([](const fw::MessageBoxCall& call) {
      g_asked.push_back(call.text);
      return IDNO;
    });
    fw::SetHelpHandler([](const fw::HelpCall& call) {
      g_help.push_back(call);
      // call.data is read as a C string holding the help keyword.
      g_helpKeys.push_back(reinterpret_cast<const char*>(call.data));
      return TRUE;
    });
    Pump();
  }
  void SetUp() override {
    ASSERT_NE(nullptr, g_view);
    // The records are cleared after ID_FILE_NEW, so anything that command shows is not counted
    // against the test.
    Command(ID_FILE_NEW);  // a fresh dialog box (a changed one is not copied)
    g_asked.clear();
    g_help.clear();
    g_helpKeys.clear();
  }
  const DlgControlData* Make(UINT command) {
    // This relies on the add command leaving the new element as the only selection; otherwise the
    // result is null.
    Command(command ? command : ID_EDIT_SELECTALL_DIALOG);
    return Selected();
  }
};

TEST_F(PropertyDialogs, EachKindShowsRefusesCancelsAndTakesItsValues) {
  for (const KindCase& k : Cases()) {
    SCOPED_TRACE(k.what);
    // A new document per case restarts default names, which is why each case expects label1,
    // checkBox1 and so on.
    Command(ID_FILE_NEW);
    const DlgControlData* element = Make(k.command);
    ASSERT_NE(nullptr, element);
    // The window is looked up once, and the same window is expected to show the new text after OK.
    const HWND window = CQxDlgView::WindowOf(element);
    // This is the baseline: a cancelled dialog must leave both the copied statement and the window
    // text equal to it.
    const std::string before = Copied();
    const std::string textBefore = WindowText(window);

    // Cancel after edits changes nothing.
    OpenWithEnter([&](HWND dlg) {
      for (const auto& e : k.edits) SetText(dlg, e.first, e.second);
      for (int id : k.checks) SetCheck(dlg, id, true);
      return IDCANCEL;
    });
    EXPECT_EQ(1, g_opened);
    EXPECT_EQ(k.templateId, g_template);
    EXPECT_EQ(before, Copied());
    EXPECT_EQ(textBefore, WindowText(window));
    EXPECT_EQ(element, Selected());

    // Opening shows the values; an invalid value is refused and the dialog stays
    // open; valid edits then go through.
    g_asked.clear();
    bool stayedOpen = false;
    std::vector<std::pair<int, std::string>> shown;
    OpenWithEnter([&](HWND dlg) {
      for (const auto& s : k.shown) shown.emplace_back(s.first, Text(dlg, s.first));
      // The valid text is kept so it can be put back after the refusal. Example: the group box
      // case edits only the caption, so restoring "group1" is what lets OK pass and the copy end
      // in .group1.
      const std::string good = Text(dlg, k.badField);
      SetText(dlg, k.badField, k.badText);
      stayedOpen = PressOkStaysOpen(dlg);
      SetText(dlg, k.badField, good);
      for (const auto& e : k.edits) SetText(dlg, e.first, e.second);
      for (int id : k.checks) SetCheck(dlg, id, true);
      return IDOK;
    });
    EXPECT_EQ(k.title, g_title);
    EXPECT_EQ(k.shown, shown);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(1u, g_asked.size());
    EXPECT_EQ(k.badMessage, g_asked[0]);

    EXPECT_EQ(element, Selected());  // the selection stays
    EXPECT_TRUE(g_view->Model().changed);
    EXPECT_EQ(k.windowText, WindowText(window));
    std::string after = Copied();
    if (k.copiedTail) {
      // This check keeps substr below from starting before the beginning of a short copy.
      ASSERT_GE(after.size(), std::string(k.copiedTail).size()) << after;
      EXPECT_EQ(k.copiedTail, after.substr(after.size() - std::string(k.copiedTail).size()))
          << after;
    }
  }
}

TEST_F(PropertyDialogs, DialogBoxCaptionFunctionAndButtonGroupAreWritten) {
  Make(0);
  OpenWithEnter([](HWND dlg) {
    SetText(dlg, IDC_PROP_CAPTION, "Title$");
    SetCheck(dlg, IDC_PROP_EXPRESSION, true);
    SetText(dlg, IDC_PROP_NAME, "OptionsDlg");
    SetText(dlg, IDC_PROP_FUNCTION, "OptionsFn");
    SetText(dlg, IDC_PROP_BUTTONGROUP, "choice");
    SetText(dlg, IDC_PROP_COMMENT, "set up");
    return IDOK;
  });
  EXPECT_EQ("<Expression>", WindowText(CQxDlgView::WindowOf(g_view->Model().dialogBox())));
  std::string text = Copied();
  // The copied text must start at position 0 with the Begin Dialog line. The caption is expected
  // on its own line, unquoted because Expression is checked, and the function appears after the
  // comma as ,.OptionsFn.
  EXPECT_EQ(0u, text.find("\tBegin Dialog OptionsDlg ")) << text;
  EXPECT_NE(std::string::npos, text.find(",.OptionsFn\r\n\t\tCaption Title$\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\t\tButtonGroup .choice\r\n")) << text;
  // The comment is checked on the model, not in the copied text.
  EXPECT_EQ("set up", g_view->Model().dialogBox()->comment);
}

TEST_F(PropertyDialogs, PushButtonTypeSwitchesAndRestores) {
  // The OK button opens with type OK and its caption disabled.
  Key(VK_TAB);
  ASSERT_EQ(qx::dlg::kOkButton, Selected()->kind);
  OpenWithEnter([](HWND dlg) {
    // The type list is indexed 0 Standard, 1 OK, 2 Cancel; Pick below relies on this order.
    EXPECT_EQ(1, Selection(dlg, IDC_PROP_TYPE));
    EXPECT_EQ("OK", Text(dlg, IDC_PROP_CAPTION));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_CAPTION));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_CAPTION_LABEL));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_EXPRESSION));
    EXPECT_TRUE(Enabled(dlg, IDC_PROP_NAME));
    return IDCANCEL;
  });

  // A Standard button switched to Cancel and back gets its own values again.
  const DlgControlData* b = Make(ID_CTRL_PUSHBUTTON);
  OpenWithEnter([](HWND dlg) {
    SetText(dlg, IDC_PROP_CAPTION, "Go");
    SetCheck(dlg, IDC_PROP_EXPRESSION, true);
    // Switching to Cancel replaces the caption and name with fixed values, clears Expression and
    // disables the caption. Switching back brings the values shown at opening, not the typed "Go",
    // and leaves Expression unchecked.
    Pick(dlg, IDC_PROP_TYPE, 2);
    EXPECT_EQ("Cancel", Text(dlg, IDC_PROP_CAPTION));
    EXPECT_EQ("cancelButton", Text(dlg, IDC_PROP_NAME));
    EXPECT_FALSE(Checked(dlg, IDC_PROP_EXPRESSION));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_CAPTION));
    Pick(dlg, IDC_PROP_TYPE, 0);
    EXPECT_EQ("Button", Text(dlg, IDC_PROP_CAPTION));
    EXPECT_EQ("button1", Text(dlg, IDC_PROP_NAME));
    EXPECT_FALSE(Checked(dlg, IDC_PROP_EXPRESSION));
    EXPECT_TRUE(Enabled(dlg, IDC_PROP_CAPTION));
    EXPECT_TRUE(Enabled(dlg, IDC_PROP_EXPRESSION));
    return IDOK;
  });
  EXPECT_EQ(qx::dlg::kPushButton, b->kind);
  std::string standard = Copied();
  EXPECT_EQ(0u, standard.find("Button ")) << standard;
  EXPECT_NE(std::string::npos, standard.find(", \"Button\", .button1\r\n")) << standard;

  // Standard to OK: an OK button with its fixed caption and name.
  OpenWithEnter([](HWND dlg) {
    Pick(dlg, IDC_PROP_TYPE, 1);
    return IDOK;
  });
  EXPECT_EQ(qx::dlg::kOkButton, b->kind);
  EXPECT_EQ("OK", WindowText(CQxDlgView::WindowOf(b)));
  std::string text = Copied();
  EXPECT_EQ(0u, text.find("OKButton ")) << text;
  EXPECT_NE(std::string::npos, text.find(", .okButton\r\n")) << text;
}

// A new option button joins the group name typed last. The group list holds each name once,
// sorted, and the copy writes each group statement directly before its button at a deeper indent.
TEST_F(PropertyDialogs, OptionGroupListAndANewGroupForTheNextButton) {
  const DlgControlData* first = Make(ID_CTRL_OPTIONBUTTON);
  OpenWithEnter([](HWND dlg) {
    SetText(dlg, IDC_PROP_GROUP, "sizes");
    return IDOK;
  });
  EXPECT_EQ("sizes", first->optionGroup);
  const DlgControlData* second = Make(ID_CTRL_OPTIONBUTTON);
  EXPECT_EQ("sizes", second->optionGroup);  // joins the group typed last
  OpenWithEnter([](HWND dlg) {
    SetText(dlg, IDC_PROP_GROUP, "colours");
    return IDOK;
  });
  Make(ID_CTRL_OPTIONBUTTON);
  std::vector<std::string> listed;
  OpenWithEnter([&](HWND dlg) {
    int n = static_cast<int>(SendDlgItemMessageA(dlg, IDC_PROP_GROUP, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char s[64] = "";
      SendDlgItemMessageA(dlg, IDC_PROP_GROUP, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s));
      listed.push_back(s);
    }
    EXPECT_EQ("colours", Text(dlg, IDC_PROP_GROUP));
    return IDCANCEL;
  });
  EXPECT_EQ((std::vector<std::string>{"colours", "sizes"}), listed);  // sorted, each once
  Command(ID_EDIT_SELECTALL_DIALOG);
  std::string text = Copied();
  EXPECT_NE(std::string::npos, text.find("OptionGroup .sizes\r\n\t\t\tOptionButton ")) << text;
  EXPECT_NE(std::string::npos, text.find("OptionGroup .colours\r\n\t\t\tOptionButton ")) << text;
}

TEST_F(PropertyDialogs, PictureSourceClipboardBrowseAndErrorBit) {
  const DlgControlData* p = Make(ID_CTRL_PICTURE);
  std::vector<fw::FileDialogCall> browsed;
  // The handler records each browse call and answers with a fixed path. It captures `browsed` by
  // reference, so it is removed below before this function can return.
  fw::SetFileDialogHandler([&](fw::FileDialogCall& call) {
    browsed.push_back(call);
    call.path = "c:\\pics\\logo.bmp";
    return true;
  });
  OpenWithEnter([](HWND dlg) {
    EXPECT_EQ(0, Selection(dlg, IDC_PROP_SOURCE));
    SetText(dlg, IDC_PROP_FILENAME, "a.bmp");
    // The field holds "a.bmp" at this point, and the browse call is expected to carry it as the
    // starting path.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PROP_BROWSE, BN_CLICKED), 0);
    EXPECT_EQ("c:\\pics\\logo.bmp", Text(dlg, IDC_PROP_FILENAME));
    return IDOK;
  });
  fw::SetFileDialogHandler(nullptr);
  ASSERT_EQ(1u, browsed.size());
  EXPECT_TRUE(browsed[0].open);
  EXPECT_EQ("Browse", browsed[0].title);
  EXPECT_EQ("a.bmp", browsed[0].path);
  // The length 23 is given explicitly because the filter has embedded nulls; building it from the
  // literal alone would stop at the first null.
  EXPECT_EQ(std::string("Bitmaps (*.bmp)\0*.bmp\0\0", 23), browsed[0].filter);
  EXPECT_EQ("c:\\pics\\logo.bmp", p->caption);
  EXPECT_EQ(0, p->pictureType);

  // Clipboard with the error check box: type 19, no file name.
  OpenWithEnter([](HWND dlg) {
    SetCheck(dlg, IDC_PROP_EXPRESSION, true);
    Pick(dlg, IDC_PROP_SOURCE, 1);
    EXPECT_EQ("", Text(dlg, IDC_PROP_FILENAME));
    EXPECT_FALSE(Checked(dlg, IDC_PROP_EXPRESSION));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_FILENAME));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_BROWSE));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_EXPRESSION));
    SetCheck(dlg, IDC_PROP_PICTURE_ERROR, true);
    return IDOK;
  });
  EXPECT_EQ(19, p->pictureType);
  EXPECT_EQ("", p->caption);
  std::string text = Copied();
  EXPECT_NE(std::string::npos, text.find(", \"\", 19, .picture1\r\n")) << text;

  // Back to File: the file fields come back empty, as the dialog opened.
  OpenWithEnter([](HWND dlg) {
    EXPECT_EQ(1, Selection(dlg, IDC_PROP_SOURCE));
    EXPECT_FALSE(Enabled(dlg, IDC_PROP_FILENAME));
    EXPECT_TRUE(Checked(dlg, IDC_PROP_PICTURE_ERROR));
    Pick(dlg, IDC_PROP_SOURCE, 0);
    EXPECT_TRUE(Enabled(dlg, IDC_PROP_FILENAME));
    SetCheck(dlg, IDC_PROP_PICTURE_ERROR, false);
    return IDOK;
  });
  EXPECT_EQ(0, p->pictureType);
}

TEST_F(PropertyDialogs, HelpButtonAndF1UseTheTitleAsKeyword) {
  Make(ID_CTRL_LABEL);
  OpenWithEnter([](HWND dlg) {
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PROP_HELP, BN_CLICKED), 0);
    // Only cbSize is filled in. The F1 path is expected to give the same keyword as the Help
    // button, which is the dialog title.
    HELPINFO info{};
    info.cbSize = sizeof info;
    SendMessageA(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return IDCANCEL;
  });
  ASSERT_EQ(2u, g_help.size());
  for (size_t i = 0; i < g_help.size(); ++i) {
    EXPECT_EQ(static_cast<UINT>(HELP_KEY), g_help[i].command);
    EXPECT_EQ("qx.hlp", g_help[i].file);
    EXPECT_EQ("Label Configuration", g_helpKeys[i]);
  }
}

TEST_F(PropertyDialogs, DoubleClickOpensTheSelectedElementOnly) {
  const DlgControlData* label = Make(ID_CTRL_LABEL);
  RECT r;
  GetWindowRect(CQxDlgView::WindowOf(label), &r);
  // The label's screen rectangle is mapped into the view's client coordinates, which mouse
  // messages use.
  MapWindowPoints(nullptr, g_view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    ++g_opened;
    SetText(call.dialog, IDC_PROP_CAPTION, "Clicked");
    return IDOK;
  });
  g_opened = 0;
  LPARAM at = MAKELPARAM(r.left + 3, r.top + 3);
  // This sequence is the one Windows sends for a double-click: down, up, double-click, up. One
  // dialog must open, and its OK sets the caption.
  SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, 0, at);
  SendMessageA(g_view->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(1, g_opened);
  EXPECT_EQ("Clicked", WindowText(CQxDlgView::WindowOf(label)));

  // Two selected elements: Enter opens nothing.
  Command(ID_EDIT_SELECTALL_DIALOG);
  Key(VK_TAB);  // the OK button
  // This is the same point as before, inside the label. A Shift-click adds the label to the OK
  // button, leaving two elements selected.
  LPARAM other = MAKELPARAM(r.left + 3, r.top + 3);
  SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, other);
  SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, MK_SHIFT, other);
  Pump();
  ASSERT_EQ(2u, g_view->Model().selection.size());
  g_opened = 0;
  Key(VK_RETURN);
  EXPECT_EQ(0, g_opened);
  // This handler captures nothing, but it is removed so no later dialog reaches it.
  fw::SetDialogHandler(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();
  // The recording handlers are replaced with default-constructed ones before the frame is
  // destroyed, so teardown does not run them.
  fw::SetMessageBoxHandler(fw::MessageBoxHandler());
  fw::SetHelpHandler(fw::HelpHandler());
  if (g_frame && IsWindow(g_frame)) DestroyWindow(g_frame);
  // The application object is built here only so that its ExitInstance runs after the frame is
  // gone.
  DlgEditorApp().ExitInstance();
  return r;
}
