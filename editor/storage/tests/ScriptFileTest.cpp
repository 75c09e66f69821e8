// Script files through the real compound-file service: round trips, the
// version check, the text-only form, passwords, safe saves and bad input.
#include "editor/storage/ScriptFile.h"

#include <gtest/gtest.h>

#include "core/storage/ScriptProperties.h"
#include "editor/storage/OleStorage.h"
#include "editor/storage/tests/StorageTestUtil.h"

namespace {

using qx::StorageMessage;
using qx::StorageResult;
using qxtest::Lines;
using qxtest::ScratchDir;
using qxtest::StringSink;

// Fixture shared by every test here: it holds a scratch directory and one set of save and open
// options, and it routes saves and opens through the library's entry points so each test needs
// only a path, a document state and lines or a sink.
class ScriptFileTest : public ::testing::Test {
 protected:
  // Both option sets name "Saver" as the default author, so a save records "Saver" as the last
  // author while a document made by NewDocument keeps "First Author" as its author; the password
  // tests check that the dialog is shown "Saver".
  ScriptFileTest() {
    saveOptions.defaultAuthor = "Saver";
    saveOptions.appName = "Host App";
    openOptions.defaultAuthor = "Saver";
    openOptions.appName = "Host App";
  }

  // Builds a fresh document whose summary names "First Author" and "Host App". The tests that
  // count revisions expect the first save of such a state to write revision "1".
  static qx::ScriptDocState NewDocument() {
    qx::ScriptDocState state;
    qx::ResetSummaryInfo(&state.summaryInfo, "First Author", "Host App");
    return state;
  }

  // samePath chooses between saving over the file the document came from and writing a new file.
  // The revision test shows that only a save with samePath false calls beforeCreate, and that such
  // a save starts the revision count again.
  StorageResult Save(const std::string& path, qx::ScriptDocState* state, const Lines& lines,
                     bool samePath) {
    return qx::SaveScriptFile(path, samePath, state, lines, saveOptions);
  }

  StorageResult Open(const std::string& path, qx::ScriptDocState* state, StringSink* sink) {
    return qx::OpenScriptFile(path, state, sink, openOptions);
  }

  // A file or set without the summary section gives "(no section)" rather than an empty string. A
  // revision comparison then fails with a readable value and no null is dereferenced.
  static std::string Revision(const qx::PropertySet& set) {
    const qx::PropertySection* si = set.FindSection(qx::kFmtidSummaryInformation);
    return si ? si->GetString(qx::kPidsiRevNumber) : "(no section)";
  }

  ScratchDir dir;
  qx::SaveOptions saveOptions;
  qx::OpenOptions openOptions;
};

// Flips every bit of every byte, the form in which the "Source" stream holds text. For example 'A'
// (0x41) becomes 0xBE, '\r' (0x0D) becomes 0xF2 and '\n' (0x0A) becomes 0xF5. Applying it twice
// gives back the input.
std::string Complement(std::string s) {
  for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
  return s;
}

// ---- round trips ----

TEST_F(ScriptFileTest, NewDocumentSavesAndReadsBack) {
  std::string path = dir.Path("new.qxs");
  qx::ScriptDocState state = NewDocument();
  bool prompted = false;
  // Records whether a save that creates a file calls the prompt hook before writing.
  saveOptions.beforeCreate = [&prompted] { prompted = true; };
  // A fixed clock makes the creation and last-save times exactly predictable, so both can be
  // compared with one value.
  saveOptions.now = [] { return uint64_t{0x01D0000012345678}; };
  ASSERT_TRUE(
      Save(path, &state, Lines({"Sub Main", "\tPrint \"\xE9t\xE9\"", "End Sub"}), false).ok());
  EXPECT_TRUE(prompted) << "a save that creates a file shows the summary prompt first";

  std::string source;
  ASSERT_TRUE(qxtest::ReadStream(path, "Source", &source));
  // Each line is stored with a CRLF ending, and the whole stream is complemented, including the
  // line endings.
  EXPECT_EQ(Complement("Sub Main\r\n\tPrint \"\xE9t\xE9\"\r\nEnd Sub\r\n"), source);
  EXPECT_EQ(qx::kClsidScriptStorage, qxtest::RootClass(path));
  std::vector<std::string> elements = qxtest::Elements(path);
  // A freshly saved script file holds just two top-level elements, the summary stream and
  // "Source".
  EXPECT_EQ(2u, elements.size());

  qx::PropertySet stored = qxtest::ReadSummary(path);
  const qx::PropertySection* si = stored.FindSection(qx::kFmtidSummaryInformation);
  ASSERT_NE(nullptr, si);
  uint64_t created = 0, saved = 0;
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiCreateDtm, &created));
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiLastSaveDtm, &saved));
  EXPECT_EQ(0x01D0000012345678u, created);
  // On the save that creates the file, the creation time and the last-save time both come from the
  // same clock reading.
  EXPECT_EQ(created, saved);
  EXPECT_EQ("1", si->GetString(qx::kPidsiRevNumber));
  EXPECT_EQ("Saver", si->GetString(qx::kPidsiLastAuthor));
  EXPECT_EQ("First Author", si->GetString(qx::kPidsiAuthor));
  EXPECT_EQ("Host App", si->GetString(qx::kPidsiAppName));
  int32_t version = 0;
  ASSERT_TRUE(stored.FindSection(qx::kFmtidScriptInfo)->GetI4(qx::kPidScriptVersion, &version));
  // The script section records the full version 0x0200040A. On reading, only its upper 16 bits,
  // 0x200, reach formatVersion.
  EXPECT_EQ(0x0200040A, version);

  qx::ScriptDocState reread;
  // The flag starts out false, so the check that it is true after Open shows that Open sets it.
  reread.isStorageFile = false;
  StringSink sink;
  ASSERT_TRUE(Open(path, &reread, &sink).ok());
  EXPECT_EQ("Sub Main\r\n\tPrint \"\xE9t\xE9\"\r\nEnd Sub\r\n", sink.text);
  EXPECT_TRUE(reread.isStorageFile);
  EXPECT_TRUE(reread.saveAsScript);
  EXPECT_EQ(0x200, reread.formatVersion);
  EXPECT_EQ("First Author",
            reread.summaryInfo.FindSection(qx::kFmtidSummaryInformation)->GetString(4));
}

TEST_F(ScriptFileTest, ALineIsStoredComplemented) {
  std::string path = dir.Path("a.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"A"}), false).ok());
  std::string source;
  ASSERT_TRUE(qxtest::ReadStream(path, "Source", &source));
  // A worked example of the stored form: "A" plus CRLF, complemented byte by byte (see
  // Complement).
  EXPECT_EQ(std::string("\xBE\xF2\xF5"), source);
}

TEST_F(ScriptFileTest, RevisionsCountInPlaceAndRestartOnSaveAs) {
  std::string path = dir.Path("rev.qxs");
  qx::ScriptDocState state = NewDocument();
  uint64_t clock = 1000;
  // The clock reads 1000 at the first save and goes up by 1000 after each save, so the three saves
  // see 1000, 2000 and 3000.
  saveOptions.now = [&clock] { return clock; };
  int prompts = 0;
  saveOptions.beforeCreate = [&prompts] { ++prompts; };
  for (const char* expected : {"1", "2", "3"}) {
    // Only the first pass ("1") creates the file; the passes for "2" and "3" save over it.
    bool samePath = std::string(expected) != "1";
    ASSERT_TRUE(Save(path, &state, Lines({"x", expected}), samePath).ok()) << expected;
    EXPECT_EQ(expected, Revision(qxtest::ReadSummary(path)));
    // After a successful save, the document's own property set must match what was written, so the
    // next in-place save counts on from it.
    EXPECT_EQ(expected, Revision(state.summaryInfo)) << "the document holds what was written";
    clock += 1000;
  }
  EXPECT_EQ(1, prompts) << "only the save that created the file prompts";
  uint64_t created = 0, saved = 0;
  const qx::PropertySet onDisk = qxtest::ReadSummary(path);
  onDisk.FindSection(qx::kFmtidSummaryInformation)->GetFiletime(qx::kPidsiCreateDtm, &created);
  onDisk.FindSection(qx::kFmtidSummaryInformation)->GetFiletime(qx::kPidsiLastSaveDtm, &saved);
  // The creation time stays at the first save's clock reading, while the last-save time follows
  // the third save.
  EXPECT_EQ(1000u, created);
  EXPECT_EQ(3000u, saved);

  std::string other = dir.Path("copy.qxs");
  ASSERT_TRUE(Save(other, &state, Lines({"x"}), false).ok());
  // A save to a new path restarts at revision 1 and leaves the original file at 3.
  EXPECT_EQ("1", Revision(qxtest::ReadSummary(other)));
  EXPECT_EQ("3", Revision(qxtest::ReadSummary(path)));
}

TEST_F(ScriptFileTest, InPlaceSaveKeepsOtherStoragesWithTheirStreams) {
  std::string path = dir.Path("nested.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"v1"}), false).ok());
  {
    // Another program adds a storage with a stream and a storage inside it.
    qx::ComRef<IStorage> root, sub, inner;
    // The file is changed outside the library, the way another program might change it, before the
    // in-place save runs.
    ASSERT_EQ(S_OK, qx::OpenCompoundFileForUpdate(path, root.out()));
    ASSERT_EQ(S_OK,
              root->CreateStorage(L"Addin", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                  0, sub.out()));
    qx::CQxOleStream data;
    ASSERT_EQ(S_OK, data.CreateReplacing(sub.get(), "Data"));
    std::string big(5000, 'd');  // beyond the mini-stream size
    ASSERT_EQ(S_OK, data.Write(big.data(), static_cast<ULONG>(big.size())));
    data.Close();
    ASSERT_EQ(S_OK,
              sub->CreateStorage(L"Inner", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                 0, inner.out()));
    // All three references are released by the end of this block, so nothing holds the file open
    // when Save runs.
    inner.Reset();
    sub.Reset();
    ASSERT_EQ(S_OK, qx::CommitStorage(root.get()));
  }
  // The in-place save rewrites the script's own streams. Storages it did not create must survive
  // with their contents.
  ASSERT_TRUE(Save(path, &state, Lines({"v2"}), true).ok());
  std::vector<std::string> elements = qxtest::Elements(path);
  // The top-level count goes from the two elements of a fresh save to three, with "Addin".
  EXPECT_EQ(3u, elements.size());
  qx::ComRef<IStorage> root, sub, inner;
  ASSERT_EQ(S_OK, qx::OpenCompoundFileForRead(path, root.out()));
  ASSERT_EQ(S_OK, root->OpenStorage(L"Addin", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                    sub.out()));
  qx::CQxOleStream data;
  ASSERT_EQ(S_OK, data.OpenForRead(sub.get(), "Data"));
  ULONGLONG length = 0;
  data.Length(&length);
  // The full 5000 bytes must be copied across, not only the part that would fit a small stream.
  EXPECT_EQ(5000u, length);
  EXPECT_EQ(S_OK, sub->OpenStorage(L"Inner", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                   inner.out()));
}

TEST_F(ScriptFileTest, ReplacingKeepsCreationTimeAndAttributes) {
  std::string path = dir.Path("kept.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"v1"}), false).ok());
  FILETIME created = {0x12345600, 0x01C00000};  // some day in 1999
  // The handle is opened only to write attributes, here the creation time.
  HANDLE f =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  ASSERT_TRUE(SetFileTime(f, &created, nullptr, nullptr));
  CloseHandle(f);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // Some file systems (those Wine runs on among them) cannot store a creation
  // time; the check below applies only where the one set above was kept.
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before));
  // The time read back after setting it decides whether the creation-time check below is made at
  // all.
  bool creationKept = CompareFileTime(&before.ftCreationTime, &created) == 0;
  // This in-place save must keep the creation time and the hidden attribute of the file it
  // replaces, and still count the revision up to 2.
  ASSERT_TRUE(Save(path, &state, Lines({"v2"}), true).ok());
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after));
  if (creationKept) EXPECT_EQ(0, CompareFileTime(&created, &after.ftCreationTime));
  EXPECT_TRUE(after.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ("2", Revision(qxtest::ReadSummary(path)));
}

TEST_F(ScriptFileTest, Format100FileIsReadAndConvertedInPlace) {
  std::string path = dir.Path("old.qxs");
  // Builds a format 1.00 file by hand: plain text in "Contents", plus an extra stream that no save
  // of the script should remove.
  ASSERT_EQ(S_OK,
            qxtest::MakeCompoundFile(path,
                                     {{qx::kSummaryStreamName, qxtest::SummaryImage(0x0100040A)},
                                      {"Contents", "Old text\r\nline 2\r\n"},
                                      {"Extra", "kept by every save"}},
                                     &qx::kClsidScriptStorage));
  qx::ScriptDocState state;
  StringSink sink;
  ASSERT_TRUE(Open(path, &state, &sink).ok());
  EXPECT_EQ("Old text\r\nline 2\r\n", sink.text);
  EXPECT_EQ(0x100, state.formatVersion);

  // Saving a 1.00 file in place converts it: "Contents" is removed, the text is written
  // complemented to "Source", "Extra" is kept, the version becomes 0x200 and the revision counts
  // up to 2.
  StorageResult saved = Save(path, &state, Lines({"Old text", "line 2"}), true);
  ASSERT_TRUE(saved.ok()) << std::hex << saved.hr;
  EXPECT_EQ(0x200, state.formatVersion);
  std::string bytes;
  EXPECT_FALSE(qxtest::ReadStream(path, "Contents", &bytes)) << "Contents must be removed";
  ASSERT_TRUE(qxtest::ReadStream(path, "Source", &bytes));
  EXPECT_EQ(Complement("Old text\r\nline 2\r\n"), bytes);
  ASSERT_TRUE(qxtest::ReadStream(path, "Extra", &bytes));
  EXPECT_EQ("kept by every save", bytes);
  EXPECT_EQ(0x200, qx::ScriptFormatVersion(qxtest::ReadSummary(path)));
  EXPECT_EQ("2", Revision(qxtest::ReadSummary(path)));
}

// ---- version check ----

struct VersionCase {
  uint32_t version;
  StorageMessage message;
};

// Runs the same test once for each row of the version table below.
class VersionCheck : public ScriptFileTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, RefusesOtherVersions) {
  std::string path = dir.Path("v.qxs");
  // The file holds both a 2.00-style "Source" and a 1.00-style "Contents". The version alone
  // decides whether it is refused, and neither stream is read when it is.
  ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(
                      path,
                      {{qx::kSummaryStreamName, qxtest::SummaryImage(GetParam().version)},
                       {"Source", Complement("t\r\n")},
                       {"Contents", "t\r\n"}},
                      &qx::kClsidScriptStorage));
  qx::ScriptDocState state;
  StringSink sink;
  StorageResult r = Open(path, &state, &sink);
  EXPECT_EQ(StorageResult::Status::Failed, r.status);
  EXPECT_EQ(GetParam().message, r.message) << std::hex << GetParam().version;
  // A refused open delivers no text to the sink.
  EXPECT_EQ("", sink.text);
}

// The rows show which versions are refused: upper halves above 0x200 count as newer, while 0x150
// and 0xFF count as older. The round-trip tests show that 0x100 and 0x200 are accepted.
INSTANTIATE_TEST_SUITE_P(Table, VersionCheck,
                         ::testing::Values(VersionCase{0x03000000, StorageMessage::NewerVersion},
                                           VersionCase{0x0201040A, StorageMessage::NewerVersion},
                                           VersionCase{0x0150040A, StorageMessage::OlderVersion},
                                           VersionCase{0x00FF040A, StorageMessage::OlderVersion}));

TEST_F(ScriptFileTest, VersionMessagesHaveTheirIdsAndTexts) {
  // Pins the numeric ids given to the two version messages and the full text of the newer-version
  // message.
  EXPECT_EQ(1058u, qx::StorageMessageId(StorageMessage::NewerVersion));
  EXPECT_EQ(1059u, qx::StorageMessageId(StorageMessage::OlderVersion));
  EXPECT_EQ(
      "This script was created with a newer version of Velmor Basic, and cannot be edited in this "
      "older version.",
      qx::FormatStorageMessage(StorageMessage::NewerVersion, "x"));
}

// ---- text-only files ----

struct TextCase {
  const char* name;
  bool saveAsScript;
};

class TextOnly : public ScriptFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextOnly, OpensAsTextAndSavesInTheChosenForm) {
  std::string path = dir.Path(GetParam().name);
  // The file is written as plain bytes, not as a compound file, so Open must fall back to reading
  // it as text.
  qxtest::WriteBytes(path, "Line one\r\nLine two\r\n");
  qx::ScriptDocState state;
  StringSink sink;
  ASSERT_TRUE(Open(path, &state, &sink).ok());
  EXPECT_EQ("Line one\r\nLine two\r\n", sink.text);
  EXPECT_FALSE(state.isStorageFile);
  EXPECT_EQ(0, state.formatVersion);
  EXPECT_EQ(GetParam().saveAsScript, state.saveAsScript);
  // The names in the table show that a ".qxs" ending in either case chooses the script form, while
  // ".txt", ".qxs.bak" and no extension keep the text form.
  EXPECT_EQ(GetParam().saveAsScript, state.scriptFormat());

  Lines lines({"Line one", "Line two", "three"});
  if (state.saveAsScript) {
    // Choosing the script form for a plain text file writes a new compound file in its place.
    ASSERT_TRUE(Save(path, &state, lines, true).ok());
    std::string source;
    ASSERT_TRUE(qxtest::ReadStream(path, "Source", &source));
    EXPECT_EQ(Complement("Line one\r\nLine two\r\nthree\r\n"), source);
    EXPECT_EQ("1", Revision(qxtest::ReadSummary(path))) << "converting creates a new file";
  } else {
    // The text form writes the lines as bytes, CRLF-terminated and not complemented.
    ASSERT_TRUE(qx::SaveTextFile(path, &state, lines, saveOptions).ok());
    EXPECT_EQ("Line one\r\nLine two\r\nthree\r\n", qxtest::ReadBytes(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TextOnly,
                         ::testing::Values(TextCase{"plain.qxs", true}, TextCase{"PLAIN.QXS", true},
                                           TextCase{"plain.txt", false},
                                           TextCase{"plain.qxs.bak", false},
                                           TextCase{"noext", false}));

TEST_F(ScriptFileTest, TextOnlySaveOfAScriptFileChangesItsForm) {
  std::string path = dir.Path("s.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"a"}), false).ok());
  // A text save over a script file writes plain text and switches the state to the text form, with
  // version 0.
  ASSERT_TRUE(qx::SaveTextFile(path, &state, Lines({"a", "b"}), saveOptions).ok());
  EXPECT_EQ("a\r\nb\r\n", qxtest::ReadBytes(path));
  EXPECT_FALSE(state.scriptFormat());
  EXPECT_EQ(0, state.formatVersion);
}

TEST_F(ScriptFileTest, LongTextArrivesInPiecesOfAtMost4094Bytes) {
  std::string path = dir.Path("long.qxs");
  std::vector<std::string> many;
  std::string expected;
  // Lines of different lengths, with i % 97 extra characters each, make the text long enough to
  // cross many piece boundaries at uneven points.
  for (int i = 0; i < 3000; ++i) {
    many.push_back("line " + std::to_string(i) + std::string(i % 97, 'x'));
    expected += many.back() + "\r\n";
  }
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines(many), false).ok());
  StringSink sink;
  ASSERT_TRUE(Open(path, &state, &sink).ok());
  EXPECT_EQ(expected, sink.text);
  EXPECT_FALSE(sink.oversizedPiece);
  // The expected count is the total size divided by 4094, rounded up. For example, 10000 bytes
  // gives (10000 + 4093) / 4094 = 3 pieces.
  EXPECT_EQ(static_cast<int>((expected.size() + 4093) / 4094), sink.pieces);
}

// ---- passwords ----

struct PasswordCase {
  // Whether the password dialog is confirmed or cancelled.
  bool answer;        // OK (true) or Cancel
  const char* typed;  // what is typed
  // The expected status of the open.
  StorageResult::Status status;
  // The expected message of the open.
  StorageMessage message;
};

class PasswordOnOpen : public ScriptFileTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordOnOpen, ChecksIgnoringCase) {
  std::string path = dir.Path("p.qxs");
  qx::ScriptDocState state = NewDocument();
  unsigned n = 7;
  // The generator yields 7, 8, 9 and so on, one value per call, which makes the stored password
  // data the same on every run.
  qx::SetScriptPassword(&state.summaryInfo, "Secret", [&n] { return n++; });
  ASSERT_TRUE(Save(path, &state, Lines({"hidden"}), false).ok());

  std::string askedAuthor;
  // The dialog callback records the author it is shown, then returns the typed text and the OK or
  // Cancel choice.
  openOptions.askPassword = [&](const std::string& lastAuthor, std::string* typed) {
    askedAuthor = lastAuthor;
    *typed = GetParam().typed;
    return GetParam().answer;
  };
  qx::ScriptDocState reread;
  StringSink sink;
  StorageResult r = Open(path, &reread, &sink);
  EXPECT_EQ(GetParam().status, r.status) << GetParam().typed;
  EXPECT_EQ(GetParam().message, r.message);
  EXPECT_EQ("Saver", askedAuthor) << "the dialog names the last author";
  // Text arrives only when the password is accepted.
  EXPECT_EQ(r.ok() ? "hidden\r\n" : "", sink.text);
}

// The rows show that passwords are compared without regard to case, that a prefix or an empty
// entry is refused with IncorrectPassword, and that Cancel gives Silent with no message.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordOnOpen,
    ::testing::Values(
        PasswordCase{true, "Secret", StorageResult::Status::Ok, StorageMessage::None},
        PasswordCase{true, "sECRET", StorageResult::Status::Ok, StorageMessage::None},
        PasswordCase{true, "Secre", StorageResult::Status::Failed,
                     StorageMessage::IncorrectPassword},
        PasswordCase{true, "", StorageResult::Status::Failed, StorageMessage::IncorrectPassword},
        PasswordCase{false, "Secret", StorageResult::Status::Silent, StorageMessage::None}));

TEST_F(ScriptFileTest, ShortStoredPasswordDoesNotCrash) {
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  // Sets the security property and stores a password value that carries a count of one and a
  // single character. The open must still succeed and deliver the text when "a" is typed.
  set.FindSection(qx::kFmtidSummaryInformation)->SetValue(qx::kPidsiSecurity, qx::EncodeI4(1));
  set.FindSection(qx::kFmtidScriptInfo)
      ->Set(qx::kPidScriptPassword, qx::kVtLpstr, std::string("\x01\0\0\0n", 5));
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  std::string path = dir.Path("shortpw.qxs");
  ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(
                      path, {{qx::kSummaryStreamName, image}, {"Source", Complement("z\r\n")}},
                      &qx::kClsidScriptStorage));
  openOptions.askPassword = [](const std::string&, std::string* typed) {
    *typed = "a";  // 'n' - 13
    return true;
  };
  qx::ScriptDocState state;
  StringSink sink;
  EXPECT_TRUE(Open(path, &state, &sink).ok());
  EXPECT_EQ("z\r\n", sink.text);
}

// ---- failed saves keep the file ----

TEST_F(ScriptFileTest, OverlongPropertySetFailsTheSaveAndKeepsTheFile) {
  std::string path = dir.Path("big.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"keep me"}), false).ok());
  std::string before = qxtest::ReadBytes(path);
  // A 5000-character comment makes the property set too long to write, so the save fails.
  state.summaryInfo.FindSection(qx::kFmtidSummaryInformation)
      ->SetValue(qx::kPidsiComments, qx::EncodeLpstr(std::string(5000, 'c')));
  StorageResult r = Save(path, &state, Lines({"new text"}), true);
  EXPECT_EQ(StorageResult::Status::Failed, r.status);
  EXPECT_EQ(StorageMessage::FailedToSave, r.message);
  // The failed save must leave the earlier file byte for byte.
  EXPECT_TRUE(before == qxtest::ReadBytes(path)) << "the file changed";
  EXPECT_EQ(std::vector<std::string>{"big.qxs"}, dir.Files()) << "no temporary file is left";
  // The document's own set keeps revision 1, so a later retry does not skip a number.
  EXPECT_EQ("1", Revision(state.summaryInfo)) << "a failed save leaves the document's set alone";
}

class InjectedFailure : public ScriptFileTest,
                        public ::testing::WithParamInterface<qx::SavePoint> {};

TEST_P(InjectedFailure, InPlaceSaveKeepsThePreviousFile) {
  std::string path = dir.Path("safe.qxs");
  ASSERT_EQ(S_OK,
            qxtest::MakeCompoundFile(path,
                                     {{qx::kSummaryStreamName, qxtest::SummaryImage(0x0200040A)},
                                      {"Source", Complement("old\r\n")},
                                      {"Extra", "other program's data"}},
                                     &qx::kClsidScriptStorage));
  std::string before = qxtest::ReadBytes(path);
  qx::ScriptDocState state;
  StringSink sink;
  ASSERT_TRUE(Open(path, &state, &sink).ok());
  qx::SavePoint failAt = GetParam();
  // The fault hook makes the save fail with STG_E_MEDIUMFULL at exactly one point, the one given
  // by the test parameter, and lets every other point pass.
  saveOptions.fault = [failAt](qx::SavePoint point) {
    return point == failAt ? STG_E_MEDIUMFULL : S_OK;
  };
  // Enough text for several pieces, so SourcePart fails in the middle.
  std::vector<std::string> lines(60000, "Print \"a fairly long line of script text\"");
  StorageResult r = Save(path, &state, Lines(lines), true);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(before == qxtest::ReadBytes(path)) << "the file on disk must be the previous one";
  EXPECT_EQ(std::vector<std::string>{"safe.qxs"}, dir.Files()) << "no temporary file is left";
  // A failed save leaves the document state as it was: still a storage file, still at revision 1.
  EXPECT_TRUE(state.isStorageFile);
  EXPECT_EQ("1", Revision(state.summaryInfo));

  // The same save without the failure then succeeds.
  saveOptions.fault = nullptr;
  // With the hook cleared, the same save succeeds and keeps the stream that the script does not
  // own.
  StorageResult saved = Save(path, &state, Lines(lines), true);
  ASSERT_TRUE(saved.ok()) << std::hex << saved.hr;
  std::string extra;
  ASSERT_TRUE(qxtest::ReadStream(path, "Extra", &extra));
  EXPECT_EQ("other program's data", extra);
}

// One run per point at which a save can fail, from creating the new file to replacing the old one.
INSTANTIATE_TEST_SUITE_P(Points, InjectedFailure,
                         ::testing::Values(qx::SavePoint::Created, qx::SavePoint::SummaryWritten,
                                           qx::SavePoint::SourcePart, qx::SavePoint::BeforeCommit,
                                           qx::SavePoint::BeforeReplace));

TEST_F(ScriptFileTest, FailedTextSaveKeepsThePreviousFile) {
  std::string path = dir.Path("t.txt");
  qxtest::WriteBytes(path, "previous\r\n");
  qx::ScriptDocState state;
  saveOptions.fault = [](qx::SavePoint point) {
    // A text save also passes SourcePart, so failing there must leave the earlier text file and no
    // extra file behind.
    return point == qx::SavePoint::SourcePart ? STG_E_MEDIUMFULL : S_OK;
  };
  EXPECT_FALSE(qx::SaveTextFile(path, &state, Lines({"new"}), saveOptions).ok());
  EXPECT_EQ("previous\r\n", qxtest::ReadBytes(path));
  EXPECT_EQ(std::vector<std::string>{"t.txt"}, dir.Files());
}

// ---- status codes and files that cannot be used ----

TEST_F(ScriptFileTest, StatusCodesMapToMessages) {
  // The second argument of MessageForStatus says whether a save or an open met the code. Access,
  // share and lock failures become ReadDenied when opening and WriteDenied when saving. Codes not
  // listed fall back to the generic failure messages.
  struct {
    HRESULT hr;
    StorageMessage open, save;
  } table[] = {
      {STG_E_FILENOTFOUND, StorageMessage::FileNotFound, StorageMessage::FileNotFound},
      {STG_E_PATHNOTFOUND, StorageMessage::FileNotFound, StorageMessage::FileNotFound},
      {STG_E_ACCESSDENIED, StorageMessage::ReadDenied, StorageMessage::WriteDenied},
      {STG_E_SHAREVIOLATION, StorageMessage::ReadDenied, StorageMessage::WriteDenied},
      {STG_E_LOCKVIOLATION, StorageMessage::ReadDenied, StorageMessage::WriteDenied},
      {STG_E_MEDIUMFULL, StorageMessage::FailedToOpen, StorageMessage::FailedToSave},
      {E_FAIL, StorageMessage::FailedToOpen, StorageMessage::FailedToSave},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.open, qx::MessageForStatus(row.hr, false)) << std::hex << row.hr;
    EXPECT_EQ(row.save, qx::MessageForStatus(row.hr, true)) << std::hex << row.hr;
  }
  // The path given to FormatStorageMessage is inserted into the message text.
  EXPECT_EQ("Unable to write to C:\\x.qxs, it is read-only or opened by someone else.",
            qx::FormatStorageMessage(StorageMessage::WriteDenied, "C:\\x.qxs"));
}

TEST_F(ScriptFileTest, MissingFileAndDirectory) {
  qx::ScriptDocState state;
  StringSink sink;
  StorageResult r = Open(dir.Path("absent.qxs"), &state, &sink);
  EXPECT_EQ(StorageMessage::FileNotFound, r.message);
  std::string sub = dir.Path("folder.qxs");
  // A directory whose name ends in ".qxs" is refused as UnrecognizedFormat, not as a missing file.
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  r = Open(sub, &state, &sink);
  EXPECT_EQ(StorageResult::Status::Failed, r.status);
  EXPECT_EQ(StorageMessage::UnrecognizedFormat, r.message);
  // Saving over a directory fails and leaves it.
  qx::ScriptDocState doc = NewDocument();
  EXPECT_FALSE(Save(sub, &doc, Lines({"x"}), false).ok());
  // The failed save over the directory must leave the directory in place.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sub.c_str()));
  // A path whose parent directories do not exist maps to FileNotFound on save.
  EXPECT_EQ(StorageMessage::FileNotFound,
            Save(dir.Path("no\\such\\dir.qxs"), &doc, Lines({"x"}), false).message);
}

TEST_F(ScriptFileTest, FileLockedByAnotherProcess) {
  std::string path = dir.Path("locked.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"mine"}), false).ok());
  std::string before = qxtest::ReadBytes(path);
  // Share mode 0 holds the file exclusively, so the open below must fail with ReadDenied and both
  // kinds of save with WriteDenied.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  StringSink sink;
  qx::ScriptDocState other;
  StorageResult r = Open(path, &other, &sink);
  EXPECT_EQ(StorageMessage::ReadDenied, r.message);
  r = Save(path, &state, Lines({"theirs"}), true);
  EXPECT_EQ(StorageMessage::WriteDenied, r.message);
  r = Save(path, &state, Lines({"theirs"}), false);
  EXPECT_EQ(StorageMessage::WriteDenied, r.message);
  CloseHandle(lock);
  EXPECT_TRUE(before == qxtest::ReadBytes(path)) << "the file changed";

  // A read-only attribute also turns both kinds of save into WriteDenied, and the file stays
  // unchanged.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(StorageMessage::WriteDenied, Save(path, &state, Lines({"x"}), true).message);
  EXPECT_EQ(StorageMessage::WriteDenied, Save(path, &state, Lines({"x"}), false).message);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(before == qxtest::ReadBytes(path)) << "the file changed";
}

// ---- bad input ----

struct BadSummary {
  const char* what;
  std::string image;
};

// Encodes v as four little-endian bytes. For example, 0x1003 becomes 03 10 00 00.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A valid image with 4 bytes at `at` replaced.
std::string Patched(size_t at, uint32_t value) {
  // Starts from a valid image, so the patched value is the only fault in it.
  std::string image = qxtest::SummaryImage(0x0200040A);
  image.replace(at, 4, Le32(value));
  return image;
}

std::vector<BadSummary> BadSummaries() {
  std::string valid = qxtest::SummaryImage(0x0200040A);
  // Reads the low 16 bits of the second section's offset. These sit at byte 64, after the 28-byte
  // header and the first 20-byte section entry. The offsets below are measured from that point.
  uint32_t second = static_cast<uint8_t>(valid[64]) | (static_cast<uint8_t>(valid[65]) << 8);
  // In the script section, property 21 (VT_LPSTR) sits at offset 32.
  return {
      {"empty summary stream", ""},
      {"header only", valid.substr(0, 28)},
      {"cut in the second section", valid.substr(0, second + 20)},
      {"section offset past the end", Patched(44, 0x00100000)},
      {"VT_LPSTR count 0xFFFFFFFF", Patched(second + 36, 0xFFFFFFFFu)},
      {"vector of 2^31 elements",
       Patched(second + 32, 0x1003).replace(second + 36, 4, Le32(0x80000000u))},
      {"unknown type code", Patched(second + 32, 0x49)},
  };
}

TEST_F(ScriptFileTest, BadSummaryStreamsFailTheOpenCleanly) {
  for (const BadSummary& bad : BadSummaries()) {
    std::string path = dir.Path("bad.qxs");
    ASSERT_EQ(S_OK,
              qxtest::MakeCompoundFile(
                  path, {{qx::kSummaryStreamName, bad.image}, {"Source", Complement("x\r\n")}},
                  &qx::kClsidScriptStorage))
        << bad.what;
    qx::ScriptDocState state;
    // Starts false, so the check at the end shows that a failed open leaves the flag unchanged.
    state.isStorageFile = false;
    StringSink sink;
    StorageResult r = Open(path, &state, &sink);
    EXPECT_EQ(StorageResult::Status::Failed, r.status) << bad.what;
    EXPECT_EQ(StorageMessage::FailedToOpen, r.message) << bad.what;
    EXPECT_EQ("", sink.text) << bad.what;
    EXPECT_FALSE(state.isStorageFile) << "flags stay as they were: " << bad.what;
  }
}

TEST_F(ScriptFileTest, MissingStreamsAndSectionsAreRefused) {
  std::string path = dir.Path("parts.qxs");
  // No summary stream at all.
  ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(path, {{"Source", "x"}}, &qx::kClsidScriptStorage));
  qx::ScriptDocState state;
  StringSink sink;
  EXPECT_FALSE(Open(path, &state, &sink).ok());
  // A summary without the script section.
  qx::PropertySet set;
  qx::ResetSummaryInfo(&set, "a", "b");
  // Leaves a set with only the summary section. It parses, but lacking the script section it is
  // refused as UnrecognizedFormat.
  set.RemoveAllSections();
  set.AddSection(qx::kFmtidSummaryInformation);
  std::string image;
  ASSERT_TRUE(set.Serialize(&image));
  ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(path, {{qx::kSummaryStreamName, image}, {"Source", ""}},
                                           &qx::kClsidScriptStorage));
  EXPECT_EQ(StorageMessage::UnrecognizedFormat, Open(path, &state, &sink).message);
  // Version 2.00 without "Source".
  ASSERT_EQ(S_OK, qxtest::MakeCompoundFile(
                      path, {{qx::kSummaryStreamName, qxtest::SummaryImage(0x0200040A)}},
                      &qx::kClsidScriptStorage));
  EXPECT_FALSE(Open(path, &state, &sink).ok());
  EXPECT_EQ("", sink.text);
}

TEST_F(ScriptFileTest, TruncatedCompoundFilesFailCleanly) {
  std::string path = dir.Path("whole.qxs");
  qx::ScriptDocState state = NewDocument();
  std::vector<std::string> lines(400, "some text of a line");
  ASSERT_TRUE(Save(path, &state, Lines(lines), false).ok());
  std::string whole = qxtest::ReadBytes(path);
  for (size_t keep :
       {size_t{512}, size_t{1024}, size_t{2048}, whole.size() / 2, whole.size() - 1}) {
    std::string cut = dir.Path("cut.qxs");
    qxtest::WriteBytes(cut, whole.substr(0, keep));
    qx::ScriptDocState reread;
    StringSink sink;
    StorageResult r = Open(cut, &reread, &sink);
    // Either refused, or read as far as the data goes; never more than was written.
    if (r.ok()) {
      // Each saved line is "some text of a line", 19 characters, plus CRLF, which makes 21 bytes.
      // This gives an upper bound of 400 × 21 = 8400 bytes.
      EXPECT_LE(sink.text.size(), lines.size() * 21) << keep;
    } else {
      EXPECT_EQ("", sink.text) << keep;
    }
  }
}

// Regression: a directory whose sibling links loop made the platform's reader
// spin for ever; the structure is now checked before the file is opened.
TEST_F(ScriptFileTest, DirectoryLoopsAreRefusedAndSavingReplacesTheFile) {
  std::string path = dir.Path("loop.qxs");
  qx::ScriptDocState state = NewDocument();
  ASSERT_TRUE(Save(path, &state, Lines({"text"}), false).ok());
  std::string bytes = qxtest::ReadBytes(path);
  ASSERT_GT(bytes.size(), 1024u);
  // Bytes 0x30 and 0x31 of the compound file header give the first directory sector (low 16 bits
  // only). With 512-byte sectors after a 512-byte header, sector N starts at (N + 1) × 512. For
  // example, sector 1 starts at 1024.
  uint32_t firstDir = static_cast<uint8_t>(bytes[0x30]) | (static_cast<uint8_t>(bytes[0x31]) << 8);
  size_t entries = (firstDir + 1) * size_t{512};
  ASSERT_LT(entries + 256, bytes.size());
  for (size_t link : {size_t{0x44}, size_t{0x48}}) {  // entry 1 is its own left and right sibling
    // Entry 1 starts 128 bytes into the directory sector, and its left and right sibling links sit
    // at 0x44 and 0x48. Each is set to the little-endian value 1.
    bytes[entries + 128 + link] = 1;
    bytes[entries + 128 + link + 1] = bytes[entries + 128 + link + 2] =
        bytes[entries + 128 + link + 3] = 0;
  }
  qxtest::WriteBytes(path, bytes);

  qx::ScriptDocState reread;
  StringSink sink;
  StorageResult r = Open(path, &reread, &sink);
  EXPECT_EQ(StorageResult::Status::Failed, r.status);
  EXPECT_EQ(StorageMessage::FailedToOpen, r.message);

  // Saving the document over the damaged file writes a sound new one.
  ASSERT_TRUE(Save(path, &state, Lines({"text", "more"}), true).ok());
  ASSERT_TRUE(Open(path, &reread, &sink).ok());
  EXPECT_EQ("text\r\nmore\r\n", sink.text);
  EXPECT_EQ("1", Revision(qxtest::ReadSummary(path))) << "a replaced file starts again at 1";
}

TEST_F(ScriptFileTest, FiftyMegabyteSourceStreamsThroughInPieces) {
  std::string path = dir.Path("huge.qxs");
  // Every byte is the complement of 'x', so the text read back is all 'x'.
  std::string block(1 << 20, static_cast<char>(~'x'));
  {
    qx::ComRef<IStorage> stg;
    ASSERT_EQ(S_OK, qx::CreateCompoundFile(path, stg.out()));
    qx::CQxOleStream summary, source;
    std::string image = qxtest::SummaryImage(0x0200040A);
    ASSERT_EQ(S_OK, summary.CreateReplacing(stg.get(), qx::kSummaryStreamName));
    ASSERT_EQ(S_OK, summary.Write(image.data(), static_cast<ULONG>(image.size())));
    ASSERT_EQ(S_OK, source.CreateReplacing(stg.get(), "Source"));
    // Fifty writes of 1 MiB each give a 50 MiB source stream.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(S_OK, source.Write(block.data(), 1 << 20));
    summary.Close();
    source.Close();
    ASSERT_EQ(S_OK, qx::CommitStorage(stg.get()));
  }
  // The sink counts bytes without storing them. It flags any piece larger than kTextPieceSize, and
  // any non-empty piece that does not start with 'x'.
  struct CountingSink : qx::ScriptTextSink {
    void ClearText() override { bytes = 0; }
    bool AppendText(const char* data, size_t size) override {
      if (size > qx::kTextPieceSize || (size && data[0] != 'x')) bad = true;
      bytes += size;
      return true;
    }
    size_t bytes = 0;
    bool bad = false;
  } sink;
  qx::ScriptDocState state;
  ASSERT_TRUE(qx::OpenScriptFile(path, &state, &sink, openOptions).ok());
  // 50 << 20 is 52,428,800 bytes, the whole stream.
  EXPECT_EQ(size_t{50} << 20, sink.bytes);
  EXPECT_FALSE(sink.bad);
  // A reader that sets a limit refuses it instead.
  openOptions.maxTextBytes = 1 << 20;
  qx::ScriptDocState limited;
  EXPECT_EQ(StorageMessage::FailedToOpen,
            qx::OpenScriptFile(path, &limited, &sink, openOptions).message);
}

}  // namespace
