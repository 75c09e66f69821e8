// Find and replace of a real "ledit" window under Wine: the dialogs are run
// through the dialog seam (controls filled, buttons pressed), message boxes
// and help calls through theirs, and Replace Verify's buttons are pressed
// with posted clicks while the run waits.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/search/FindText.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/tests/LeditTestSupport.h"
#include "editor/search/Search.h"
#include "fw/App.h"
#include "fw/DialogHelp.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/search_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace qx::test {
namespace {

// What the next Find / Replace dialog gets and which button ends it.
struct DialogScript {
  std::string find;
  std::string replace;
  unsigned options = 0;
  int press = IDOK;  // IDOK (Find / Replace), IDC_REPLACE_ALL or IDCANCEL
};

struct SeenDialog {
  int templateId;
  std::vector<std::string> findList;
  std::string findText;
  bool findEnabled;
  bool selectionEnabled;
  unsigned checks;
  bool f1Hooked;
};

std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> out;
  int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
    out.push_back(buf);
  }
  return out;
}

class SearchTest : public ::testing::Test, public LeditTest {
 protected:
  void SetUp() override {
    InstallLeditSearch();
    SetFindOptions(0);
    ClearSearchHistories();
    Create(400, 300);
    fw::SetDialogHandler([this](const fw::DialogCall& call) -> INT_PTR {
      HWND d = call.dialog;
      SeenDialog seen{};
      seen.templateId = call.templateId;
      seen.findList = ComboEntries(GetDlgItem(d, IDC_FIND_TEXT));
      seen.findText = wintest::WindowText(GetDlgItem(d, IDC_FIND_TEXT));
      seen.findEnabled = IsWindowEnabled(GetDlgItem(d, IDOK)) != 0;
      seen.selectionEnabled = IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_IN_SELECTION)) != 0;
      const struct {
        int id;
        unsigned bit;
      } boxes[] = {{IDC_FIND_PATTERN, kFindPattern},
                   {IDC_FIND_WORD, kFindWholeWord},
                   {IDC_FIND_CASE, kFindMatchCase},
                   {IDC_FIND_WRAP, kFindWrap},
                   {IDC_REPLACE_IN_SELECTION, kFindInSelection}};
      for (const auto& b : boxes)
        if (IsDlgButtonChecked(d, b.id) == BST_CHECKED) seen.checks |= b.bit;
      seen.f1Hooked = fw::F1HelpHook::Installed();
      dialogs.push_back(seen);
      if (scripts.empty()) return IDCANCEL;
      DialogScript s = scripts.front();
      scripts.erase(scripts.begin());
      SetDlgItemTextA(d, IDC_FIND_TEXT, s.find.c_str());
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FIND_TEXT, CBN_EDITCHANGE),
                   LPARAM(GetDlgItem(d, IDC_FIND_TEXT)));
      if (call.templateId == IDD_REPLACE) SetDlgItemTextA(d, IDC_REPLACE_TEXT, s.replace.c_str());
      for (const auto& b : boxes)
        if (GetDlgItem(d, b.id))
          CheckDlgButton(d, b.id, (s.options & b.bit) ? BST_CHECKED : BST_UNCHECKED);
      if (s.press == IDC_REPLACE_ALL) {
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_REPLACE_ALL, BN_CLICKED),
                     LPARAM(GetDlgItem(d, IDC_REPLACE_ALL)));
      }
      return s.press;
    });
  }
  void TearDown() override {
    fw::SetDialogHandler(nullptr);
    fw::SetHelpHandler(nullptr);
    SetReplaceVerifyWaitHook(nullptr);
    SetSearchBeepHook(nullptr);
    SetSearchWorkLimit(0);
    Destroy();
    UninstallLeditSearch();
  }
  LRESULT Find(const DialogScript& s) {
    scripts.push_back(s);
    return SendMessageA(edit, LEM_FIND, 0, 0);
  }
  LRESULT Replace(const DialogScript& s) {
    scripts.push_back(s);
    return SendMessageA(edit, LEM_REPLACE, 0, 0);
  }
  std::string Sel() {
    LeditRange r = Selection();
    return std::to_string(r.startLine) + ":" + std::to_string(r.startColumn) + "-" +
           std::to_string(r.endLine) + ":" + std::to_string(r.endColumn);
  }

  std::vector<DialogScript> scripts;
  std::vector<SeenDialog> dialogs;
};

TEST_F(SearchTest, FindFromTheCaretWithAndWithoutWrap) {
  const struct {
    const char* text;
    uint32_t line;
    uint16_t column;
    const char* find;
    unsigned options;
    LRESULT result;
    const char* selection;  // anchor at the match start, caret at its end
  } cases[] = {
      {"one\nhWnd x hWnd\nhWnd", 0, 0, "hWnd", 0, 1, "1:0-1:4"},
      {"one\nhWnd x hWnd\nhWnd", 1, 1, "hWnd", 0, 1, "1:7-1:11"},
      {"one\nhwnd x hWnd\nhWnd", 0, 0, "hWnd", kFindMatchCase, 1, "1:7-1:11"},
      {"one\nhWnd x\nthree", 1, 2, "hWnd", 0, 0, "1:2-1:2"},
      {"one\nhWnd x\nthree", 1, 2, "hWnd", kFindWrap, 1, "1:0-1:4"},  // earlier on the line: last
      {"a.b axb\naxb", 0, 1, "a.b", 0, 0, "0:1-0:1"},
      {"axb a.b", 0, 0, "a.b", 0, 1, "0:4-0:7"},
      {"axb a.b", 0, 0, "a.b", kFindPattern, 1, "0:0-0:3"},
      {"hWndPalette hWnd", 0, 0, "hwnd", kFindWholeWord, 1, "0:12-0:16"},
      {"x (y) z", 0, 0, "(y)", kFindWholeWord, 0, "0:0-0:0"},
      {"ab\nfoo12bar", 0, 0, "\\([0-9]+\\)", kFindPattern, 1, "1:3-1:5"},
  };
  for (const auto& c : cases) {
    Load(c.text);
    Select(c.line, c.column, c.line, c.column);
    EXPECT_EQ(Find({c.find, "", c.options, IDOK}), c.result) << c.text << " / " << c.find;
    EXPECT_EQ(Sel(), c.selection) << c.text << " / " << c.find;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchTest, FindNextAfterTheDialog) {
  Load("a1 a2\na3");
  EXPECT_EQ(SendMessageA(edit, LEM_CANFINDNEXT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 0);  // no pattern yet
  ASSERT_EQ(Find({"a[0-9]", "", kFindPattern}), 1);
  EXPECT_EQ(SendMessageA(edit, LEM_CANFINDNEXT, 0, 0), 1);
  EXPECT_EQ(Sel(), "0:0-0:2");
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1);
  EXPECT_EQ(Sel(), "0:3-0:5");
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1);
  EXPECT_EQ(Sel(), "1:0-1:2");
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 0);  // no wrap: the end
  // Cancelling the dialog answers 1 and keeps the pattern.
  EXPECT_EQ(Find({"zz", "", 0, IDCANCEL}), 1);
  EXPECT_EQ(SendMessageA(edit, LEM_CANFINDNEXT, 0, 0), 1);
}

TEST_F(SearchTest, CompileErrorsKeepTheDialogOpenAndDropThePattern) {
  Load("abc");
  ASSERT_EQ(Find({"b", "", 0}), 1);
  const struct {
    const char* find;
    const char* message;
  } cases[] = {
      {"\\(a", "Missing '\\)' in pattern"},
      {"[ab", "Missing ']' in pattern"},
      {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)",
       "Pattern too complex"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    // The seam cancels a dialog that stays open after its button.
    EXPECT_EQ(Find({c.find, "", kFindPattern}), 1) << c.find;
    ASSERT_EQ(boxes.size(), 1u) << c.find;
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(SendMessageA(edit, LEM_CANFINDNEXT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 0);
  }
}

TEST_F(SearchTest, DialogStateHistoryAndHelp) {
  Load("alpha beta\ngamma");
  Select(0, 6, 0, 10);
  SetFindOptions(kFindWrap | kFindMatchCase);
  ASSERT_EQ(Find({"gamma", "", kFindWrap}), 1);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].templateId, IDD_FIND);
  EXPECT_EQ(dialogs[0].findList, std::vector<std::string>{"beta"});  // the selected text first
  EXPECT_EQ(dialogs[0].findText, "beta");
  EXPECT_TRUE(dialogs[0].findEnabled);
  EXPECT_EQ(dialogs[0].checks, unsigned(kFindWrap | kFindMatchCase));
  EXPECT_TRUE(dialogs[0].f1Hooked);
  EXPECT_FALSE(fw::F1HelpHook::Installed());
  EXPECT_EQ(GetFindOptions(), unsigned(kFindWrap));
  EXPECT_EQ(FindHistory(), (std::vector<std::string>{"gamma", "beta"}));

  // Again with the caret on one line: the history alone, no duplicates kept.
  Select(1, 0, 1, 0);
  ASSERT_EQ(Find({"beta", "", kFindWrap}), 1);
  EXPECT_EQ(dialogs[1].findList, (std::vector<std::string>{"gamma", "beta"}));
  EXPECT_EQ(FindHistory(), (std::vector<std::string>{"beta", "gamma"}));

  // Empty text: Find is disabled and pressing it does nothing.
  ClearSearchHistories();
  Select(1, 0, 1, 0);
  EXPECT_EQ(Find({"", "", 0}), 1);
  EXPECT_FALSE(dialogs[2].findEnabled);
  EXPECT_TRUE(FindHistory().empty());

  // Help: a partial-key search for the caption's topic.
  std::vector<std::string> help;
  fw::SetHelpHandler([&](const fw::HelpCall& call) {
    EXPECT_EQ(call.command, UINT(HELP_PARTIALKEY));
    help.push_back(reinterpret_cast<const char*>(call.data));
    return TRUE;
  });
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    SendMessageA(call.dialog, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_HELP, BN_CLICKED), 0);
    return IDCANCEL;
  });
  SendMessageA(edit, LEM_FIND, 0, 0);
  SendMessageA(edit, LEM_REPLACE, 0, 0);
  EXPECT_EQ(help,
            (std::vector<std::string>{"Find Dialog Box (Editor)", "Replace Dialog Box (Editor)"}));
}

TEST_F(SearchTest, ReplaceAllWithGroupsIsOneUndoStep) {
  Load("x = f(a1, b22)\nno digits\ny = c3");
  const std::string before = Text();
  EXPECT_EQ(Replace({"\\([a-z]\\)\\([0-9]+\\)", "\\2&", kFindPattern, IDC_REPLACE_ALL}), 1);
  EXPECT_EQ(Text(), "x = f(1a1, 22b22)\nno digits\ny = 3c3");
  // Drawing, held back during the run, is back on and the control repaints.
  EXPECT_TRUE(IsWindowVisible(edit));
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(edit, &dirty, FALSE));
  EXPECT_EQ(ReplaceHistory(), std::vector<std::string>{"\\2&"});
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), 1);
  bool changed = false, committed = false;
  for (const Note& n : Notes()) {
    changed = changed || n.code == EN_CHANGE;
    committed = committed || n.code == LEN_LINECOMMIT;
  }
  EXPECT_TRUE(changed);
  EXPECT_TRUE(committed);
  EXPECT_EQ(Sel(), "2:7-2:7");  // the end of the last changed line
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(), before);

  // "&&" doubles with pattern matching and is literal without it.
  Load("ab");
  EXPECT_EQ(Replace({"b", "&&", kFindPattern, IDC_REPLACE_ALL}), 1);
  EXPECT_EQ(Text(), "abb");
  Load("ab");
  EXPECT_EQ(Replace({"b", "&&", 0, IDC_REPLACE_ALL}), 1);
  EXPECT_EQ(Text(), "a&&");
  // Nothing found: 0, and nothing changed.
  Load("ab");
  EXPECT_EQ(Replace({"q", "z", 0, IDC_REPLACE_ALL}), 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(SearchTest, ReplaceScopes) {
  const struct {
    uint32_t l1;
    uint16_t c1;
    uint32_t l2;
    uint16_t c2;
    unsigned options;
    const char* expected;
  } cases[] = {
      {0, 4, 0, 4, 0, "o o\nO O\nO O"},  // column 4 is the line's end
      {1, 2, 1, 2, kFindWrap, "O O\nO O\nO O"},
      {0, 2, 1, 1, kFindInSelection, "o O\nO o\no o"},
      {1, 1, 0, 2, kFindInSelection, "o O\nO o\no o"},  // made backwards: the same region
  };
  for (const auto& c : cases) {
    Load("o o\no o\no o");
    LeditRange r{c.l1, c.c1, c.l2, c.c2};
    if (c.l1 > c.l2) {
      // Caret before the anchor: anchor first, then extend with Shift+Up.
      Select(c.l1, c.c1, c.l1, c.c1);
      Key(VK_UP, true);
    } else {
      SendMessageA(edit, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    if (c.l1 == c.l2 && c.c1 == c.c2) Select(c.l1, c.c1, c.l1, c.c1);
    EXPECT_EQ(Replace({"o", "O", kFindMatchCase | c.options, IDC_REPLACE_ALL}), 1) << c.expected;
    EXPECT_EQ(Text(), c.expected);
  }
  // The region check box is offered only with a selection, and unchecked.
  EXPECT_TRUE(dialogs.back().selectionEnabled);
  EXPECT_EQ(dialogs.back().checks & kFindInSelection, 0u);
  Load("o");
  Replace({"o", "x", 0, IDCANCEL});
  EXPECT_FALSE(dialogs.back().selectionEnabled);
}

TEST_F(SearchTest, ConfirmedReplaceFollowsTheButtons) {
  const struct {
    std::vector<int> buttons;
    const char* expected;
  } cases[] = {
      {{IDC_VERIFY_CHANGE, IDC_VERIFY_SKIP, IDC_VERIFY_CHANGE}, "X o\nX"},
      {{IDC_VERIFY_SKIP, IDC_VERIFY_CHANGE_ALL}, "o X\nX"},
      {{IDC_VERIFY_CHANGE, IDCANCEL}, "X o\no"},
  };
  for (const auto& c : cases) {
    Load("o o\no");
    std::vector<int> buttons = c.buttons;
    std::vector<std::string> shown;
    bool parentDisabled = true;
    SetReplaceVerifyWaitHook([&](HWND dialog) {
      shown.push_back(Sel());
      parentDisabled = parentDisabled && !IsWindowEnabled(parent);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(wintest::WindowText(dialog), "Replace Verify");
      if (buttons.empty()) return;
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttons.front(), BN_CLICKED), 0);
      buttons.erase(buttons.begin());
    });
    EXPECT_EQ(Replace({"o", "X", 0, IDOK}), 1);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_TRUE(buttons.empty());
    EXPECT_TRUE(parentDisabled);
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_EQ(shown.size(), c.buttons.size());
    EXPECT_EQ(shown.front(), "0:0-0:1");  // the match is selected while asking
    for (HWND w : wintest::ThreadWindows(GetCurrentThreadId()))
      EXPECT_NE(wintest::WindowText(w), "Replace Verify") << "destroyed at the end";
  }
}

TEST_F(SearchTest, TruncationQuestionAndRefusedEdit) {
  const std::string longLine(499, 'a');
  const struct {
    int answer;
    bool changed;
  } cases[] = {{IDYES, true}, {IDNO, false}, {IDCANCEL, false}};
  for (const auto& c : cases) {
    Load("short x\n" + longLine + "x");
    fw::SetMessageBoxHandler([&](const fw::MessageBoxCall& call) {
      boxes.push_back(call);
      return c.answer;
    });
    boxes.clear();
    EXPECT_EQ(Replace({"x", std::string(20, 'y'), 0, IDC_REPLACE_ALL}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Changing line 1 will truncate it, perform the change?");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL));
    EXPECT_EQ(Line(0), "short " + std::string(20, 'y'));
    EXPECT_EQ(Line(1), c.changed ? longLine + std::string(12, 'y') : longLine + "x");
  }
  // The parent refuses the edit: 0, nothing changed.
  Load("x");
  Parent().queryAnswer = 1;
  EXPECT_EQ(Replace({"x", "y", 0, IDC_REPLACE_ALL}), 0);
  Parent().queryAnswer = 0;
  EXPECT_EQ(Text(), "x");
}

TEST_F(SearchTest, FindAgainMovesOnFromAnEmptyMatch) {
  const struct {
    const char* text;
    const char* find;
    std::vector<std::string> selections;  // after the dialog, then after each find again
  } cases[] = {
      {"ab\ncd\n", "$", {"0:2-0:2", "1:2-1:2", "2:0-2:0"}},
      {"ab\ncd", "^", {"0:0-0:0", "1:0-1:0"}},
      {"ab cd\nef", "\\<", {"0:0-0:0", "0:3-0:3", "1:0-1:0"}},
      {"x1y", "[0-9]*", {"0:1-0:2"}},  // a match with a length is not moved past
  };
  for (const auto& c : cases) {
    Load(c.text);
    ASSERT_EQ(Find({c.find, "", kFindPattern}), 1) << c.find;
    EXPECT_EQ(Sel(), c.selections[0]) << c.find;
    for (size_t i = 1; i < c.selections.size(); ++i) {
      EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1) << c.find << " " << i;
      EXPECT_EQ(Sel(), c.selections[i]) << c.find << " " << i;
    }
    // Past the last one, without wrap: not found, the caret stays.
    const std::string last = Sel();
    EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 0) << c.find;
    EXPECT_EQ(Sel(), last) << c.find;
  }
  // With wrap, the only empty match is found again after going round.
  Load("ab");
  ASSERT_EQ(Find({"^", "", kFindPattern | kFindWrap}), 1);
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1);
  EXPECT_EQ(Sel(), "0:0-0:0");
  // The caret moved by the user since: the search starts where it is.
  Load("ab\ncd");
  ASSERT_EQ(Find({"$", "", kFindPattern}), 1);
  Select(0, 0, 0, 0);
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1);
  EXPECT_EQ(Sel(), "0:2-0:2");
}

TEST_F(SearchTest, ReadOnlyReplaceAndMissingVerifyDialogChangeNothing) {
  // A read-only control: the refusal beep is its answer, not "not found" (0).
  Load("o o");
  SendMessageA(edit, LEM_ENABLEEDIT, 0, 0);
  EXPECT_EQ(Replace({"o", "X", 0, IDC_REPLACE_ALL}), 1);
  EXPECT_EQ(Text(), "o o");
  SendMessageA(edit, LEM_ENABLEEDIT, 1, 0);

  // The verify dialog cannot be created (its template is not in the
  // resource module): a confirmed Replace beeps and changes nothing.
  int beeps = 0;
  SetSearchBeepHook([&] { ++beeps; });
  bool asked = false;
  SetReplaceVerifyWaitHook([&](HWND) { asked = true; });
  const HINSTANCE resources = fw::ResourceInstance();
  fw::SetDialogHandler([&](const fw::DialogCall& call) -> INT_PTR {
    SetDlgItemTextA(call.dialog, IDC_FIND_TEXT, "o");
    SetDlgItemTextA(call.dialog, IDC_REPLACE_TEXT, "X");
    SendMessageA(call.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 LPARAM(GetDlgItem(call.dialog, IDOK)));
    // From here on the resources come from a module without the template.
    fw::SetResourceInstance(GetModuleHandleA("kernel32.dll"));
    return IDOK;
  });
  const LRESULT r = SendMessageA(edit, LEM_REPLACE, 0, 0);
  fw::SetResourceInstance(resources);
  SetSearchBeepHook(nullptr);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(asked);
  EXPECT_EQ(Text(), "o o");
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(SearchTest, ReachingTheWorkGuardIsReportedNotNotFound) {
  // A guard far below what the line needs stands for runaway input: the run
  // stops at that line with a message and answers 1, so that the caller
  // does not also say "not found".
  SetSearchWorkLimit(40);
  const std::string line = std::string(60, 'a') + "c";
  Load("x\n" + line);
  boxes.clear();
  EXPECT_EQ(Find({"[ab]*[ab]*c", "", kFindPattern}), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The search stopped at line 1: the pattern needs too much work there.");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(Sel(), "0:0-0:0");
  boxes.clear();
  EXPECT_EQ(Replace({"[ab]*[ab]*c", "z", kFindPattern, IDC_REPLACE_ALL}), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Line(1), line);
  // With the default guard the same line is searched to the end.
  SetSearchWorkLimit(0);
  boxes.clear();
  Select(0, 0, 0, 0);
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 1, 0), 1);
  EXPECT_EQ(Sel(), "1:0-1:61");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchTest, OptionsPersistedThroughTheApplication) {
  const std::string ini = wintest::TempPath("search") + ".ini";
  DeleteFileA(ini.c_str());
  WritePrivateProfileStringA(kFindOptionsSection, "MatchCase", "3", ini.c_str());
  {
    fw::CWinApp app("search test");
    app.SetProfileName(ini);
    Destroy();
    Create(400, 300);  // a new control reads the options
    EXPECT_EQ(GetFindOptions(), unsigned(kFindMatchCase));
    Load("aXa");
    ASSERT_EQ(Find({"x", "", kFindMatchCase | kFindWrap | kFindWholeWord}), 0);
    EXPECT_EQ(dialogs.back().checks, unsigned(kFindMatchCase));
    char value[16];
    GetPrivateProfileStringA(kFindOptionsSection, "Wrap", "-", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "1");
    GetPrivateProfileStringA(kFindOptionsSection, "MatchWord", "-", value, sizeof value,
                             ini.c_str());
    EXPECT_STREQ(value, "1");
    // Unchanged bits are not written: MatchCase keeps its stored 3.
    GetPrivateProfileStringA(kFindOptionsSection, "MatchCase", "-", value, sizeof value,
                             ini.c_str());
    EXPECT_STREQ(value, "3");
    GetPrivateProfileStringA(kFindOptionsSection, "MatchPattern", "-", value, sizeof value,
                             ini.c_str());
    EXPECT_STREQ(value, "-");
  }
  DeleteFileA(ini.c_str());
}

}  // namespace
}  // namespace qx::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The resources are compiled into this program.
  fw::SetResourceInstance(GetModuleHandleA(nullptr));
  return RUN_ALL_TESTS();
}
