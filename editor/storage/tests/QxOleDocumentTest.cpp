// CQxOleDocument: the document operations with their confirmations and
// messages, driven through the framework's message-box seam.
#include "editor/storage/QxOleDocument.h"
#include "editor/storage/PasswordDialog.h"

#include <gtest/gtest.h>

#include "core/storage/ScriptProperties.h"
#include "editor/storage/tests/StorageTestUtil.h"
#include "fw/Seams.h"

namespace {

using qxtest::ScratchDir;

// Overrides the document's hooks: the default author can be set, the host name is fixed, and the
// summary prompt is counted instead of shown. The password question is answered by `password` when
// it is set, and otherwise by the document's own dialog.
class TestDoc : public qx::CQxOleDocument {
 public:
  std::string author = "Doc Author";
  bool promptSummary = true;
  int summaryPrompts = 0;
  std::function<bool(const std::string&, std::string*)> password;

 protected:
  std::string DefaultAuthor() const override { return author; }
  std::string HostAppName() const override { return "Host"; }
  bool PromptForSummary() const override { return promptSummary; }
  void ShowSummaryPrompt(const std::string&) override { ++summaryPrompts; }
  bool AskPassword(const std::string& lastAuthor, std::string* typed) override {
    return password ? password(lastAuthor, typed)
                    : qx::CQxOleDocument::AskPassword(lastAuthor, typed);
  }
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every message box is recorded and answered with `answer`, so each test picks the button
    // before the call that asks.
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      asked.push_back(call);
      return answer;
    });
  }
  // The handler captures this fixture, so clearing it keeps a later test from reaching a destroyed
  // fixture.
  void TearDown() override { fw::SetMessageBoxHandler(nullptr); }

  static void SetText(TestDoc& doc, const std::string& text) {
    doc.OwnText().ClearText();
    doc.OwnText().AppendText(text.data(), text.size());
  }

  // Saves a new document with `text` to `path` and gives it that path.
  void SaveNew(TestDoc& doc, const std::string& path, const std::string& text) {
    // Order matters here. The save writes the file, and the path is given only afterwards, so a
    // later save to the same path counts as in place.
    ASSERT_TRUE(doc.OnNewDocument());
    SetText(doc, text);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    doc.SetPathName(path, false);
  }

  ScratchDir dir;
  std::vector<fw::MessageBoxCall> asked;
  int answer = IDOK;
};

std::string Revision(const std::string& path) {
  // Assumes the file has the summary section. The revision is compared as its stored string.
  return qxtest::ReadSummary(path)
      .FindSection(qx::kFmtidSummaryInformation)
      ->GetString(qx::kPidsiRevNumber);
}

TEST_F(DocumentTest, NewSaveReopenAndSaveInPlace) {
  std::string path = dir.Path("doc.qxs");
  TestDoc doc;
  SaveNew(doc, path, "Sub Main\r\nEnd Sub\r\n");
  EXPECT_TRUE(asked.empty()) << "a new document is saved without questions";
  EXPECT_EQ(1, doc.summaryPrompts);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ("1", Revision(path));

  SetText(doc, "Sub Main\r\n\tBeep\r\nEnd Sub\r\n");
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_TRUE(doc.savingToSamePath());
  EXPECT_EQ(1, doc.summaryPrompts) << "an in-place save does not prompt";
  EXPECT_EQ("2", Revision(path));

  TestDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_EQ("Sub Main\r\n\tBeep\r\nEnd Sub\r\n", reader.OwnText().Block());
  EXPECT_FALSE(reader.IsModified());
  EXPECT_TRUE(reader.isStorageFile());
  // The reader finds the writer's default author stored as the last author.
  EXPECT_EQ("Doc Author", reader.summaryInfo()
                              .FindSection(qx::kFmtidSummaryInformation)
                              ->GetString(qx::kPidsiLastAuthor));
}

TEST_F(DocumentTest, TextFileNamedQxsIsConvertedAfterConfirmation) {
  std::string path = dir.Path("was text.qxs");
  qxtest::WriteBytes(path, "Print 1\r\n");
  TestDoc doc;
  // Opening a plain-text file leaves saveAsScript set while isStorageFile stays false. The next
  // save to the same path then asks before converting.
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path, false);
  EXPECT_TRUE(doc.saveAsScript());
  EXPECT_FALSE(doc.isStorageFile());

  answer = IDCANCEL;
  EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(
      "This file was originally saved as text only, and will now be converted to the current "
      "Velmor Basic script format.",
      asked[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION), asked[0].type);
  EXPECT_EQ("Print 1\r\n", qxtest::ReadBytes(path)) << "cancel leaves the file";

  answer = IDOK;
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_EQ(1, doc.summaryPrompts) << "converting creates a new file: the summary prompt";
  std::string source;
  ASSERT_TRUE(qxtest::ReadStream(path, "Source", &source));
  // "Print 1\r\n" is 9 bytes, and all of them land in the Source stream.
  EXPECT_EQ(9u, source.size());
  EXPECT_TRUE(doc.isStorageFile());
}

TEST_F(DocumentTest, TextOnlyOverAScriptFileAsksFirst) {
  std::string path = dir.Path("script.qxs");
  TestDoc doc;
  SaveNew(doc, path, "x\r\n");
  std::string before = qxtest::ReadBytes(path);
  doc.setSaveAsScript(false);

  answer = IDNO;
  EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), asked[0].type);
  EXPECT_NE(std::string::npos, asked[0].text.find("save this file as text only"));
  EXPECT_TRUE(before == qxtest::ReadBytes(path));

  // To another path nothing is asked.
  asked.clear();
  // A save to another path asks nothing, writes the plain bytes and leaves the document out of
  // script format.
  ASSERT_TRUE(doc.OnSaveDocument(dir.Path("other.txt").c_str()));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ("x\r\n", qxtest::ReadBytes(dir.Path("other.txt")));
  EXPECT_FALSE(doc.scriptFormat());

  answer = IDYES;
  doc.setSaveAsScript(false);
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_EQ("x\r\n", qxtest::ReadBytes(path));
}

struct OpenFailure {
  const char* what;
  uint32_t version;  // 0: no file at all
  bool protectedFile;
  int passwordAnswer;   // 0 cancel, 1 wrong, 2 right
  const char* message;  // expected text (substring), null: no message
};

class DocumentOpenFailures : public DocumentTest,
                             public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(DocumentOpenFailures, ShowTheirMessageAndKeepTheDocument) {
  const OpenFailure& c = GetParam();
  std::string path = dir.Path("f.qxs");
  if (c.version) {
    qx::PropertySet set;
    qx::ResetSummaryInfo(&set, "a", "b");
    set.FindSection(qx::kFmtidScriptInfo)
        ->SetValue(qx::kPidScriptVersion, qx::EncodeI4(static_cast<int32_t>(c.version)));
    // The password is stored with a random source fixed at 40. The right answer "PW" differs in
    // case from the stored "pw", so matching ignores case.
    if (c.protectedFile) qx::SetScriptPassword(&set, "pw", [] { return 40u; });
    std::string image;
    ASSERT_TRUE(set.Serialize(&image));
    // The file holds a summary stream, carrying the version and any password, and a three-byte
    // Source stream, under the script storage class.
    ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(
                        path, {{"\005SummaryInformation", image}, {"Source", "\xBE\xF2\xF5"}},
                        &qx::kClsidScriptStorage));
  }
  TestDoc doc;
  SetText(doc, "old text\r\n");
  doc.SetModifiedFlag(true);
  const uint16_t versionBefore = doc.formatVersion();
  int prompts = 0;
  // Counts each password question. Answer 0 cancels; any other answer confirms with either "PW" or
  // "wrong".
  doc.password = [&](const std::string&, std::string* typed) {
    ++prompts;
    *typed = c.passwordAnswer == 2 ? "PW" : "wrong";
    return c.passwordAnswer != 0;
  };
  bool ok = doc.OnOpenDocument(path.c_str());
  if (!c.message) {
    // When no message is expected, only the right password opens, and the cancelled one fails
    // silently.
    EXPECT_EQ(c.passwordAnswer == 2, ok) << c.what;
    EXPECT_TRUE(asked.empty()) << c.what << ": " << (asked.empty() ? "" : asked[0].text);
  } else {
    EXPECT_FALSE(ok) << c.what;
    ASSERT_EQ(1u, asked.size()) << c.what;
    EXPECT_NE(std::string::npos, asked[0].text.find(c.message)) << asked[0].text;
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), asked[0].type);
  }
  if (!ok) {
    // A failed open (a cancelled password too) changes nothing of the document.
    EXPECT_EQ("old text\r\n", doc.OwnText().Block()) << c.what;
    EXPECT_TRUE(doc.IsModified()) << c.what;
    EXPECT_EQ(versionBefore, doc.formatVersion()) << c.what;
  }
  // Unprotected files are never asked for a password, and protected ones are asked exactly once,
  // whatever the answer.
  EXPECT_EQ(c.protectedFile ? 1 : 0, prompts) << c.what;
  // On success, the text from the file's Source stream replaces the document's old text.
  if (ok) EXPECT_EQ("A\r\n", doc.OwnText().Block());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentOpenFailures,
    ::testing::Values(
        OpenFailure{"missing file", 0, false, 0, "\nCannot find this file.\nPlease verify"},
        OpenFailure{"newer version", 0x0300040A, false, 0, "created with a newer version"},
        OpenFailure{"older version", 0x00FF040A, false, 0, "created with an older version"},
        OpenFailure{"wrong password", 0x0200040A, true, 1, "Incorrect password."},
        OpenFailure{"cancelled password", 0x0200040A, true, 0, nullptr},
        OpenFailure{"right password", 0x0200040A, true, 2, nullptr}));

TEST_F(DocumentTest, PasswordDialogShowsTheAuthorAndReadsTheField) {
  std::string path = dir.Path("protected.qxs");
  TestDoc writer;
  // An empty author is stored as the last author, and the Password dialog shows it as "Unknown
  // author.".
  writer.author = "";
  ASSERT_TRUE(writer.OnNewDocument());
  SetText(writer, "secret text\r\n");
  // Protection is set directly on the new document's summary, with a random source fixed at 3,
  // before the first save.
  qx::SetScriptPassword(&writer.summaryInfo(), "Lock", [] { return 3u; });
  ASSERT_TRUE(writer.OnSaveDocument(path.c_str()));

  struct Case {
    INT_PTR button;
    const char* typed;
    bool opens;
    size_t messages;
  } cases[] = {{IDOK, "lOCK", true, 0}, {IDOK, "Lick", false, 1}, {IDCANCEL, "Lock", false, 0}};
  for (const Case& c : cases) {
    std::string shownAuthor;
    int templateId = 0;
    // The handler receives the live dialog. It reads the author field, types into the password
    // field and ends the dialog with the case's button. The template id is recorded to check that
    // 5012 was the one shown.
    fw::SetDialogHandler([&](const fw::DialogCall& call) {
      templateId = call.templateId;
      char text[64] = {};
      GetDlgItemTextA(call.dialog, qx::kIdcPasswordAuthor, text, sizeof text);
      shownAuthor = text;
      SetDlgItemTextA(call.dialog, qx::kIdcPasswordEdit, c.typed);
      return c.button;
    });
    asked.clear();
    TestDoc reader;
    EXPECT_EQ(c.opens, reader.OnOpenDocument(path.c_str())) << c.typed;
    // Cleared at once, so the next case and later tests install their own handler.
    fw::SetDialogHandler(nullptr);
    EXPECT_EQ(5012, templateId);
    EXPECT_EQ("Unknown author.", shownAuthor) << "an empty last author";
    EXPECT_EQ(c.messages, asked.size()) << c.typed;
    if (c.messages)
      EXPECT_EQ(qx::FormatStorageMessage(qx::StorageMessage::IncorrectPassword, ""), asked[0].text);
    if (c.opens) {
      EXPECT_EQ("secret text\r\n", reader.OwnText().Block());
    } else {  // the new document's one empty line
      EXPECT_EQ(1u, reader.OwnText().LineCount()) << c.typed;
      EXPECT_EQ("", reader.OwnText().LineText(0)) << c.typed;
    }
  }
}

// The document's own text splits as the view does: every break (CR LF, even
// across pieces, LF or a lone CR) ends a line, the final break makes no extra
// line, and the block comes back byte for byte.
TEST(BufferedScriptText, SplitsAtEveryBreakAndKeepsTheBytes) {
  qx::BufferedScriptText text;
  text.ClearText();
  // Traced: "ab\r" followed by "\n" forms one CR LF and ends "ab". The CR after "cd" is followed
  // by "x", so that CR alone ends "cd". "x\r\n" ends "x", and the empty piece adds nothing. "\r\n"
  // ends an empty line, and "e\n" ends "e".
  const char* pieces[] = {"ab\r", "\ncd\r", "x\r\n", "", "\r\n", "e\nf\r", "\r", "\n"};
  std::string block;
  for (const char* p : pieces) {
    text.AppendText(p, strlen(p));
    block += p;
  }
  text.EndText();
  // "f" ends with a lone CR, the empty line after it with the final CR LF.
  ASSERT_EQ(7u, text.LineCount());
  const char* lines[] = {"ab", "cd", "x", "", "e", "f", ""};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[i], text.LineText(i)) << i;
  EXPECT_EQ(block, text.Block());
}

}  // namespace
