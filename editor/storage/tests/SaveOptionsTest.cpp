// The Save As dialog's options: Save Options (5013) and Confirm Password
// (5015) run live through the framework's dialog seam, where a handler types
// into them and presses their buttons; the document's Save As with its
// "&Options..." button; a protected save reopened with the Password dialog.
#include "editor/storage/SaveOptionsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/storage/ScriptProperties.h"
#include "editor/storage/QxOleDocument.h"
#include "editor/storage/PasswordDialog.h"
#include "editor/storage/tests/StorageTestUtil.h"
#include "fw/Seams.h"
#include "resources/saveoptions_ids.h"

namespace {

using qxtest::ScratchDir;

// A document whose Save As offers two filters. Choosing index 1, the first filter, selects script
// format; any other index selects text only.
class TestDoc : public qx::CQxOleDocument {
 protected:
  std::string DefaultAuthor() const override { return "Keeper"; }
  std::string HostAppName() const override { return "Host"; }
  std::string SaveFilter(int* firstIndex) const override {
    *firstIndex = 1;
    // The length is given because the literal contains NULs. Its four NUL-terminated parts take 13
    // + 6 + 10 + 4 = 33 bytes, and the const char* constructor would stop at the first NUL.
    return std::string("Velmor Basic\0*.qxs\0Text Only\0*.*\0", 33);
  }
  const char* DefaultExtension() const override { return "qxs"; }
  void OnSaveFilterChosen(int index) override { setSaveAsScript(index == 1); }
};

std::string Text(HWND dialog, int id) {
  // Text longer than 255 characters comes back cut to fit the buffer.
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Types `text` into an edit field as keystrokes would, replacing its content.
void Type(HWND dialog, int id, const std::string& text) {
  HWND edit = GetDlgItem(dialog, id);
  // Selecting everything and sending a backspace empties the field first. Each character then
  // arrives through WM_CHAR as a key press would, so the edit's text limit applies, which
  // SetDlgItemText does not honour. The cast through unsigned char keeps bytes above 127 from
  // becoming large WPARAM values.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, VK_BACK, 1);
  for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Click(HWND dialog, int id) {
  // BM_CLICK makes the button send its command to the dialog while the dialog is open, as a real
  // press does.
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The framework marks a dialog that its own code ended.
bool Ended(HWND dialog) {
  return GetPropA(dialog, "fw.ended") != nullptr;
}

// A random source that always returns 7, so a stored password comes out the same on every run.
qx::RandomSource Fixed() {
  return [] { return 7u; };
}

// Scripts the dialogs by template id and records the messages.
class SaveOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every message box is recorded and answered OK.
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      messages.push_back(call);
      return IDOK;
    });
    // Each dialog shown is logged by template id and driven by the handler registered for it in
    // `dialogs`. A template with no handler is answered Cancel.
    fw::SetDialogHandler([this](const fw::DialogCall& call) -> INT_PTR {
      shown.push_back(call.templateId);
      auto it = dialogs.find(call.templateId);
      return it == dialogs.end() ? IDCANCEL : it->second(call.dialog);
    });
  }
  void TearDown() override {
    fw::SetMessageBoxHandler(nullptr);
    fw::SetDialogHandler(nullptr);
    // Cleared as well, because some tests install a file dialog handler.
    fw::SetFileDialogHandler(nullptr);
  }

  // A Confirm Password answer: the text typed, then OK or Cancel.
  void ConfirmWith(std::vector<std::pair<std::string, INT_PTR>> answers) {
    // The answers are captured by value with their own counter. Successive showings of Confirm
    // Password take them in order, and any showing past the last answer is cancelled. Each showing
    // first checks that the field is a password field, limited to kMaxPasswordLength and empty.
    dialogs[IDD_CONFIRM_PASSWORD] = [answers, next = size_t(0)](HWND dlg) mutable {
      EXPECT_EQ(qx::kMaxPasswordLength, static_cast<size_t>(SendDlgItemMessageA(
                                            dlg, IDC_CONFIRM_PASSWORD, EM_GETLIMITTEXT, 0, 0)));
      EXPECT_TRUE(GetWindowLongA(GetDlgItem(dlg, IDC_CONFIRM_PASSWORD), GWL_STYLE) & ES_PASSWORD);
      EXPECT_EQ("", Text(dlg, IDC_CONFIRM_PASSWORD));
      if (next >= answers.size()) return static_cast<INT_PTR>(IDCANCEL);
      auto [text, button] = answers[next++];
      Type(dlg, IDC_CONFIRM_PASSWORD, text);
      return button;
    };
  }

  // Handlers keyed by template id. A test replaces an entry before each call that shows that
  // dialog.
  std::map<int, std::function<INT_PTR(HWND)>> dialogs;
  std::vector<int> shown;
  std::vector<fw::MessageBoxCall> messages;
};

// A fresh summary set, protected with `password` when it is not null.
qx::PropertySet Protected(const char* password) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  if (password) qx::SetScriptPassword(&set, password, Fixed());
  return set;
}

TEST_F(SaveOptionsTest, FieldShowsTheStoredPasswordOnlyWhenProtected) {
  struct Case {
    const char* stored;  // null: never protected
    bool securityFlag;
    const char* field;
  } cases[] = {{nullptr, false, ""}, {"Secret", true, "Secret"}, {"Secret", false, ""}};
  for (const Case& c : cases) {
    qx::PropertySet set = Protected(c.stored);
    set.FindSection(qx::kFmtidSummaryInformation)
        ->SetValue(qx::kPidsiSecurity, qx::EncodeI4(c.securityFlag ? 1 : 0));
    // A copy kept for comparing serialized bytes after Cancel.
    qx::PropertySet before = set;
    std::string field = "?";
    dialogs[IDD_SAVE_OPTIONS] = [&](HWND dlg) {
      field = Text(dlg, IDC_PROTECTION_PASSWORD);
      HWND edit = GetDlgItem(dlg, IDC_PROTECTION_PASSWORD);
      EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD);
      // The field itself is limited to 10 characters.
      EXPECT_EQ(10, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
      Type(dlg, IDC_PROTECTION_PASSWORD, "other");
      return static_cast<INT_PTR>(IDCANCEL);
    };
    // Starting at true shows that Cancel writes false.
    bool changed = true;
    EXPECT_FALSE(qx::EditSaveOptions(nullptr, &set, &changed));
    EXPECT_EQ(c.field, field);
    EXPECT_FALSE(changed);
    std::string a, b;
    ASSERT_TRUE(set.Serialize(&a) && before.Serialize(&b));
    EXPECT_TRUE(a == b) << "Cancel leaves the protection as it was";
  }
  EXPECT_TRUE(messages.empty());
}

// OK in Save Options: when the confirmation is asked and what is stored.
TEST_F(SaveOptionsTest, OkStoresTheProtection) {
  struct Case {
    const char* stored;  // null: not protected
    const char* typed;
    const char* confirm;  // null: no confirmation expected
    bool isProtected;
    const char* result;
    bool changed;
  } cases[] = {
      {nullptr, "abc", "ABC", true, "abc", true},  // new password, confirmed in other case
      {nullptr, "0123456789", "0123456789", true, "0123456789", true},
      {"Secret", "Other", "other", true, "Other", true},
      {"Secret", "Secret", nullptr, true, "Secret", false},  // kept: nothing asked
      {"Secret", "SECRET", nullptr, true, "SECRET", true},   // same letters: not asked
      {"Secret", "", nullptr, false, "", true},              // protection removed
      {nullptr, "", nullptr, false, "", false},
  };
  // Confirmation is asked only when the typed text differs from the stored one, ignoring case. So
  // "SECRET" over "Secret" is stored as typed and counts as a change, without confirmation, while
  // "Other" needs confirming by "other". An empty text asks nothing and removes any protection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    shown.clear();
    qx::PropertySet set = Protected(c.stored);
    dialogs[IDD_SAVE_OPTIONS] = [&](HWND dlg) {
      Type(dlg, IDC_PROTECTION_PASSWORD, c.typed);
      return static_cast<INT_PTR>(IDOK);
    };
    // Confirm Password is scripted in every case, and `shown` tells whether it was reached.
    ConfirmWith({{c.confirm ? c.confirm : "", IDOK}});
    // Starting from the opposite of the expected value proves that the call writes `changed`.
    bool changed = !c.changed;
    EXPECT_TRUE(qx::EditSaveOptions(nullptr, &set, &changed));
    std::vector<int> expected = {IDD_SAVE_OPTIONS};
    if (c.confirm) expected.push_back(IDD_CONFIRM_PASSWORD);
    EXPECT_EQ(expected, shown);
    EXPECT_EQ(c.changed, changed);
    EXPECT_EQ(c.isProtected, qx::IsPasswordProtected(set));
    EXPECT_EQ(c.result, qx::StoredScriptPassword(set));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(SaveOptionsTest, MismatchShowsTheMessageAndKeepsTheDialogOpen) {
  qx::PropertySet set = Protected(nullptr);
  ConfirmWith({{"abd", IDOK}, {"ABC", IDOK}});
  // Click runs the OK path while Save Options is still open. "abd" fails against "abc", the
  // message appears, and the dialog stays open with its text selected. Returning IDOK afterwards
  // goes through OK again, where the second answer "ABC" matches.
  dialogs[IDD_SAVE_OPTIONS] = [&](HWND dlg) {
    Type(dlg, IDC_PROTECTION_PASSWORD, "abc");
    Click(dlg, IDOK);
    EXPECT_FALSE(Ended(dlg)) << "a failed confirmation keeps Save Options open";
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_EQ("abc", Text(dlg, IDC_PROTECTION_PASSWORD));
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(dlg, IDC_PROTECTION_PASSWORD, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(3u, end) << "the password's text is selected for retyping";
    EXPECT_TRUE(qx::StoredScriptPassword(set).empty()) << "nothing stored yet";
    return static_cast<INT_PTR>(IDOK);  // the second confirmation matches
  };
  bool changed = false;
  EXPECT_TRUE(qx::EditSaveOptions(nullptr, &set, &changed));
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("Password confirmation failed. Please retype the password.", messages[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), messages[0].type);
  // Confirm Password appears once for each OK.
  EXPECT_EQ((std::vector<int>{IDD_SAVE_OPTIONS, IDD_CONFIRM_PASSWORD, IDD_CONFIRM_PASSWORD}),
            shown);
  EXPECT_TRUE(changed);
  EXPECT_EQ("abc", qx::StoredScriptPassword(set));
}

TEST_F(SaveOptionsTest, CancelInTheConfirmationEmptiesThePassword) {
  qx::PropertySet set = Protected("Secret");
  ConfirmWith({{"new", IDCANCEL}});
  // Cancel in Confirm Password empties the field and keeps Save Options open. Save Options' own
  // Cancel then leaves "Secret" stored.
  dialogs[IDD_SAVE_OPTIONS] = [&](HWND dlg) {
    EXPECT_EQ("Secret", Text(dlg, IDC_PROTECTION_PASSWORD));
    Type(dlg, IDC_PROTECTION_PASSWORD, "new");
    Click(dlg, IDOK);
    EXPECT_FALSE(Ended(dlg));
    EXPECT_EQ("", Text(dlg, IDC_PROTECTION_PASSWORD));
    return static_cast<INT_PTR>(IDCANCEL);
  };
  bool changed = true;
  EXPECT_FALSE(qx::EditSaveOptions(nullptr, &set, &changed));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(changed);
  EXPECT_EQ("Secret", qx::StoredScriptPassword(set));
  EXPECT_TRUE(qx::IsPasswordProtected(set));
}

TEST_F(SaveOptionsTest, TooLongPasswordIsRefused) {
  // Text put into the field other than by typing is not limited by the edit.
  qx::PropertySet set = Protected(nullptr);
  dialogs[IDD_SAVE_OPTIONS] = [&](HWND dlg) {
    // Eleven characters, one over the limit that the refusal message names.
    SetDlgItemTextA(dlg, IDC_PROTECTION_PASSWORD, "0123456789A");
    Click(dlg, IDOK);
    EXPECT_FALSE(Ended(dlg));
    return static_cast<INT_PTR>(IDCANCEL);
  };
  bool changed = true;
  EXPECT_FALSE(qx::EditSaveOptions(nullptr, &set, &changed));
  EXPECT_EQ(std::vector<int>{IDD_SAVE_OPTIONS}, shown) << "no confirmation for a refused text";
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].text.find("10")) << messages[0].text;
  EXPECT_FALSE(qx::IsPasswordProtected(set));
}

// A window standing in for the Save As dialog: its OK and Cancel buttons.
struct StandInFileDialog {
  StandInFileDialog() {
    window = CreateWindowExA(0, "STATIC", "Save As", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    CreateWindowExA(0, "BUTTON", "Save", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, window,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE, 0, 20, 50, 14, window,
                    reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
  }
  ~StandInFileDialog() { DestroyWindow(window); }
  HWND window;
};

TEST_F(SaveOptionsTest, OptionsButtonChangesTheDocumentAndTheFileDialog) {
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  StandInFileDialog cancelled;
  // Cancel leaves the Cancel label as it was. Accepted options relabel it "Close", even when
  // nothing changed.
  EXPECT_FALSE(doc.OnSaveAsOptions(cancelled.window));  // no handler for 5013: Cancel
  EXPECT_EQ("Cancel", Text(cancelled.window, IDCANCEL));
  EXPECT_FALSE(doc.IsModified());

  // OK without a change closes the options but leaves the document unmodified.
  dialogs[IDD_SAVE_OPTIONS] = [](HWND) { return static_cast<INT_PTR>(IDOK); };
  StandInFileDialog unchanged;
  EXPECT_TRUE(doc.OnSaveAsOptions(unchanged.window));
  EXPECT_EQ("Close", Text(unchanged.window, IDCANCEL));
  EXPECT_FALSE(doc.IsModified());

  dialogs[IDD_SAVE_OPTIONS] = [](HWND dlg) {
    Type(dlg, IDC_PROTECTION_PASSWORD, "pw");
    return static_cast<INT_PTR>(IDOK);
  };
  ConfirmWith({{"pw", IDOK}});
  StandInFileDialog protecting;
  EXPECT_TRUE(doc.OnSaveAsOptions(protecting.window));
  EXPECT_EQ("Close", Text(protecting.window, IDCANCEL));
  EXPECT_TRUE(doc.IsModified()) << "the change must reach the file with a later save";
  EXPECT_TRUE(qx::IsPasswordProtected(doc.summaryInfo()));
  EXPECT_EQ("pw", qx::StoredScriptPassword(doc.summaryInfo()));
}

TEST_F(SaveOptionsTest, ProtectedSaveAsIsReopenedWithThePassword) {
  ScratchDir dir;
  std::string path = dir.Path("locked.qxs");
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.OwnText().AppendText("Sub Main\r\nEnd Sub\r\n", 19);

  // The Save As dialog: its "&Options..." button pressed, then a name chosen.
  fw::FileDialogCall seen;
  // The handler plays the Save As dialog. It presses "&Options..." through the template command
  // callback, passing no dialog window, and only then chooses the name and filter 1. So the
  // options are in place before the save runs.
  fw::SetFileDialogHandler([&](fw::FileDialogCall& call) {
    seen = call;
    EXPECT_TRUE(static_cast<bool>(call.onTemplateCommand));
    if (call.onTemplateCommand) call.onTemplateCommand(nullptr, IDC_SAVEAS_OPTIONS);
    call.path = path;
    call.filterIndex = 1;
    return true;
  });
  dialogs[IDD_SAVE_OPTIONS] = [](HWND dlg) {
    Type(dlg, IDC_PROTECTION_PASSWORD, "Key");
    return static_cast<INT_PTR>(IDOK);
  };
  ConfirmWith({{"KEY", IDOK}});
  // An empty path makes DoSave ask for a name through Save As.
  ASSERT_TRUE(doc.DoSave(std::string()));
  EXPECT_FALSE(seen.open);
  EXPECT_EQ("Save As", seen.title);
  EXPECT_EQ(IDD_SAVEAS_OPTIONS, seen.templateId);
  EXPECT_EQ("qxs", seen.defaultExt);
  EXPECT_EQ(1, seen.filterIndex);
  // The filter arrives with one more NUL than the document returned, 34 bytes, so its list ends
  // with two NULs.
  EXPECT_EQ(std::string("Velmor Basic\0*.qxs\0Text Only\0*.*\0\0", 34), seen.filter);
  EXPECT_EQ("Untitled", seen.path) << "an untitled document proposes its title";
  EXPECT_EQ((std::vector<int>{IDD_SAVE_OPTIONS, IDD_CONFIRM_PASSWORD}), shown);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(path, doc.GetPathName());

  qx::PropertySet stored = qxtest::ReadSummary(path);
  EXPECT_TRUE(qx::IsPasswordProtected(stored));
  EXPECT_EQ("Key", qx::StoredScriptPassword(stored));

  // Reopening asks for the password; case does not matter, a wrong one is refused.
  struct Case {
    const char* typed;  // null: Cancel
    bool opens;
    bool message;
  } cases[] = {{"kEY", true, false}, {"Keys", false, true}, {nullptr, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "(cancel)");
    shown.clear();
    messages.clear();
    dialogs[5012] = [&](HWND dlg) {
      // The Password dialog shows the last author, which the save took from DefaultAuthor.
      EXPECT_EQ("Keeper", Text(dlg, qx::kIdcPasswordAuthor));
      if (!c.typed) return static_cast<INT_PTR>(IDCANCEL);
      Type(dlg, qx::kIdcPasswordEdit, c.typed);
      return static_cast<INT_PTR>(IDOK);
    };
    TestDoc reader;
    EXPECT_EQ(c.opens, reader.OnOpenDocument(path.c_str()));
    EXPECT_EQ(std::vector<int>{5012}, shown);
    if (c.opens) {
      EXPECT_EQ("Sub Main\r\nEnd Sub\r\n", reader.OwnText().Block());
    }
    ASSERT_EQ(c.message ? 1u : 0u, messages.size());
    if (c.message) {
      EXPECT_EQ("Incorrect password. You will not be allowed to open this file.", messages[0].text);
    }
  }

  // Removing the protection with Save Options and Save: the next open asks nothing.
  dialogs[IDD_SAVE_OPTIONS] = [](HWND dlg) {
    EXPECT_EQ("Key", Text(dlg, IDC_PROTECTION_PASSWORD));
    Type(dlg, IDC_PROTECTION_PASSWORD, "");
    return static_cast<INT_PTR>(IDOK);
  };
  // Called with no Save As window to relabel. Saving to the same path afterwards writes the
  // summary without protection.
  ASSERT_TRUE(doc.OnSaveAsOptions(nullptr));
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.DoSave(doc.GetPathName()));
  shown.clear();
  TestDoc reader;
  EXPECT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_TRUE(shown.empty());
}

// The platform's Save As dialog itself: found from a thread timer while it
// runs, its "&Options..." button pressed, then closed.
struct SaveAsProbe {
  // ticks counts the timer calls that found no dialog. The texts are read from the real dialog's
  // controls.
  int ticks = 0;
  bool found = false;
  std::string optionsText, cancelText;
};
// The thread timer callback takes no user pointer, so it reaches the probe through this global,
// which is set only while the test runs.
SaveAsProbe* g_probe = nullptr;

BOOL CALLBACK FindSaveAs(HWND window, LPARAM out) {
  char cls[64] = {}, title[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, title, sizeof title);
  // "#32770" is the platform's dialog window class. Returning FALSE stops the enumeration at the
  // first visible match.
  if (IsWindowVisible(window) && std::string(cls) == "#32770" && std::string(title) == "Save As") {
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindOptionsButton(HWND window, LPARAM out) {
  // Returning TRUE keeps enumerating until a control with the options id turns up.
  if (GetDlgCtrlID(window) != IDC_SAVEAS_OPTIONS) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

void CALLBACK ProbeSaveAs(HWND, UINT, UINT_PTR timer, DWORD) {
  SaveAsProbe& probe = *g_probe;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindSaveAs, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    // Polled every 50 ms, 300 ticks give the dialog about 15 seconds to appear.
    if (++probe.ticks > 300) KillTimer(nullptr, timer);  // never shown: the test fails below
    return;
  }
  KillTimer(nullptr, timer);
  probe.found = true;
  HWND options = nullptr;
  EnumChildWindows(dialog, FindOptionsButton, reinterpret_cast<LPARAM>(&options));
  if (options) {
    char text[64] = {};
    GetWindowTextA(options, text, sizeof text);
    probe.optionsText = text;
    // The click runs Save Options and Confirm Password inside this timer callback, while Save As
    // stays open.
    SendMessageA(options, BM_CLICK, 0, 0);
  }
  probe.cancelText = Text(dialog, IDCANCEL);
  // Posted rather than sent, so Save As closes after this callback returns, with the Cancel label
  // already read.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(SaveOptionsTest, PlatformSaveAsDialogCarriesTheOptionsButton) {
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  dialogs[IDD_SAVE_OPTIONS] = [](HWND dlg) {
    Type(dlg, IDC_PROTECTION_PASSWORD, "pw");
    return static_cast<INT_PTR>(IDOK);
  };
  ConfirmWith({{"pw", IDOK}});
  SaveAsProbe probe;
  g_probe = &probe;
  // A thread timer with no window: its callback is dispatched by the message loop of the modal
  // Save As dialog on this thread.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, ProbeSaveAs);
  ASSERT_NE(0u, timer);
  EXPECT_FALSE(doc.DoSave(std::string())) << "the dialog was closed without a name";
  KillTimer(nullptr, timer);
  g_probe = nullptr;
  ASSERT_TRUE(probe.found);
  EXPECT_EQ("&Options...", probe.optionsText);
  EXPECT_EQ((std::vector<int>{IDD_SAVE_OPTIONS, IDD_CONFIRM_PASSWORD}), shown);
  EXPECT_EQ("Close", probe.cancelText);
  // Options accepted inside the dialog keep their effect even though Save As was cancelled.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ("pw", qx::StoredScriptPassword(doc.summaryInfo()));
}

int64_t FileSeconds(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Returns -1 when the file's attributes cannot be read.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  uint64_t ft = data.ftLastWriteTime.dwLowDateTime |
                (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32);
  // FILETIME counts 100-nanosecond ticks. Subtracting the fixed offset and dividing by 10^7 gives
  // whole seconds on the scale fileTime() uses, and SetFileSeconds reverses the conversion.
  return static_cast<int64_t>((ft - 116444736000000000ULL) / 10000000ULL);
}

void SetFileSeconds(const std::string& path, int64_t seconds) {
  uint64_t ft = static_cast<uint64_t>(seconds) * 10000000ULL + 116444736000000000ULL;
  FILETIME t = {static_cast<DWORD>(ft), static_cast<DWORD>(ft >> 32)};
  // Opened with only FILE_WRITE_ATTRIBUTES, which is enough to set the times.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Only the last-write time is passed; the null arguments leave the creation and access times as
  // they are.
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &t));
  CloseHandle(file);
}

TEST_F(SaveOptionsTest, FileTimeFollowsOpenAndSave) {
  ScratchDir dir;
  std::string path = dir.Path("timed.qxs");
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(0, doc.fileTime());
  EXPECT_FALSE(doc.FileTimeChanged()) << "no file yet";
  doc.OwnText().AppendText("x\r\n", 3);
  ASSERT_TRUE(doc.DoSave(path));
  // After the save, the document holds the file's own write time in seconds.
  EXPECT_EQ(FileSeconds(path), doc.fileTime());
  EXPECT_FALSE(doc.FileTimeChanged());

  SetFileSeconds(path, 1000000000);  // another program wrote the file
  EXPECT_TRUE(doc.FileTimeChanged());

  TestDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  reader.SetPathName(path, false);
  EXPECT_EQ(1000000000, reader.fileTime());
  EXPECT_FALSE(reader.FileTimeChanged());

  DeleteFileA(path.c_str());
  EXPECT_FALSE(reader.FileTimeChanged()) << "a file whose status cannot be read";
  ASSERT_TRUE(reader.OnNewDocument());
  // A new document drops the previous file's time.
  EXPECT_EQ(0, reader.fileTime());
}

}  // namespace
