// The Summary Info dialog: what it shows, what OK and Cancel do to the
// document, and the prompt before a save creates a file. The dialog runs live
// through the framework's dialog seam; a handler types into it and presses
// its buttons.
#include "editor/storage/SummaryInfoDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/storage/QxOleDocument.h"
#include "editor/storage/tests/StorageTestUtil.h"
#include "fw/Seams.h"
#include "resources/summary_ids.h"

namespace {

using qxtest::ScratchDir;

// Fixes the document's overridable defaults so that the expected dialog texts are known: author
// "Doc Author", product "Host", and whether a save prompts for the summary.
class TestDoc : public qx::CQxOleDocument {
 public:
  // PromptForSummary returns this flag; a case sets it before saving.
  bool promptSummary = false;

 protected:
  std::string DefaultAuthor() const override { return "Doc Author"; }
  std::string HostAppName() const override { return "Host"; }
  bool PromptForSummary() const override { return promptSummary; }
};

// Reads a dialog item's text into a zeroed 2048-byte buffer, so a missing item gives an empty
// string.
std::string Text(HWND dialog, int id) {
  char text[2048] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Types `text` into an edit field as keystrokes would, replacing its content.
void Type(HWND dialog, int id, const std::string& text) {
  HWND edit = GetDlgItem(dialog, id);
  // Selecting the whole content first makes the first typed character replace it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Sending WM_CHAR per character sends the input through the edit control's own length limit,
  // which the limits test depends on. The cast to unsigned char keeps characters above 127 from
  // sign-extending.
  for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Click(HWND dialog, int id) {
  // BM_CLICK makes the button send its command to the dialog as a real click would.
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

LONG FontWeight(HWND control) {
  // Gives -1 when the control has no font set or the font object cannot be read.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  LOGFONTA lf = {};
  if (!font || !GetObjectA(font, sizeof lf, &lf)) return -1;
  return lf.lfWeight;
}

uint64_t Filetime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME st = {};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  FILETIME ft = {};
  // SystemTimeToFileTime treats the fields as UTC, so the result is a UTC FILETIME.
  SystemTimeToFileTime(&st, &ft);
  // Packs the two 32-bit halves into one 64-bit tick count: low word | high word << 32.
  return ft.dwLowDateTime | (static_cast<uint64_t>(ft.dwHighDateTime) << 32);
}

// A UTC time as the dialog should show it: in local time, with the even
// seconds of a DOS time, in the C locale's "%x %X" form.
std::string LocalText(uint64_t utc) {
  // Splits the 64-bit value back into halves and converts it to local time in the current zone.
  FILETIME in = {static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)}, local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&in, &local) || !FileTimeToSystemTime(&local, &st)) return "?";
  char text[64];
  snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u:%02u", st.wMonth, st.wDay, st.wYear % 100,
           st.wHour, st.wMinute, st.wSecond & ~1u);
  return text;
}

// Sets a dialog handler for the life of the object and records the calls.
class DialogSeam {
 public:
  // Records the template id of every dialog the framework runs, then lets `run` act on the live
  // dialog. Its return value, IDOK or IDCANCEL in these tests, is passed back as the handler's
  // result.
  explicit DialogSeam(std::function<INT_PTR(HWND)> run) {
    fw::SetDialogHandler([this, run](const fw::DialogCall& call) {
      templates.push_back(call.templateId);
      return run(call.dialog);
    });
  }
  // The handler captures `this`, so it is cleared when the seam goes away. Otherwise a later
  // dialog would reach a destroyed object.
  ~DialogSeam() { fw::SetDialogHandler(nullptr); }
  std::vector<int> templates;
};

struct Shown {
  std::string fileName, title, author, comments, revision, created, lastSaved, lastAuthor, product;
};

// The order of the texts follows the field order of Shown, because the result is built by
// aggregate initialisation.
Shown ReadShown(HWND d) {
  return {Text(d, IDC_SUMMARY_FILENAME),  Text(d, IDC_SUMMARY_TITLE),
          Text(d, IDC_SUMMARY_AUTHOR),    Text(d, IDC_SUMMARY_COMMENTS),
          Text(d, IDC_SUMMARY_REVISION),  Text(d, IDC_SUMMARY_CREATED),
          Text(d, IDC_SUMMARY_LASTSAVED), Text(d, IDC_SUMMARY_LASTAUTHOR),
          Text(d, IDC_SUMMARY_PRODUCT)};
}

// Runs File > Summary Info... on `doc` and returns what the dialog showed.
Shown ShowAndCancel(qx::CQxOleDocument& doc) {
  Shown shown;
  DialogSeam seam([&](HWND d) {
    shown = ReadShown(d);
    return IDCANCEL;
  });
  // A cancelled dialog makes ShowSummaryInfo return false, and exactly one dialog,
  // IDD_SUMMARYINFO, must have run.
  EXPECT_FALSE(qx::ShowSummaryInfo(nullptr, doc));
  EXPECT_EQ(std::vector<int>{IDD_SUMMARYINFO}, seam.templates);
  return shown;
}

TEST(SummaryInfoDialog, ShowsTheSummaryPropertiesAndTheirTimes) {
  // 31 is an odd second count, so the dialog shows it as :30.
  const uint64_t created = Filetime(2024, 3, 15, 13, 45, 31);  // DOS times step by 2 seconds
  const uint64_t saved = Filetime(2031, 12, 30, 23, 59, 58);
  FILETIME utc = {static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)}, local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  // The fixed strings hold only when local time equals UTC. In other zones, the cases below
  // compare against LocalText instead.
  if (CompareFileTime(&utc, &local) == 0) {
    // In a UTC zone (as under the test prefix) the texts are these.
    EXPECT_EQ("03/15/24 13:45:30", LocalText(created));
    EXPECT_EQ("12/30/31 23:59:58", LocalText(saved));
  }
  // A new document shows the default author, the product and revision "1". Times before the DOS
  // epoch show as empty. Removing every section empties all fields, including author and product.
  struct Case {
    const char* name;
    std::function<void(qx::PropertySet*)> setUp;
    Shown expected;
  } cases[] = {
      {"a new document",
       [](qx::PropertySet*) {},
       {"C:\\work\\x.qxs", "", "Doc Author", "", "1", "", "", "", "Host"}},
      {"a saved document",
       [&](qx::PropertySet* set) {
         qx::PropertySection* si = set->FindSection(qx::kFmtidSummaryInformation);
         si->SetValue(qx::kPidsiTitle, qx::EncodeLpstr("The title"));
         si->SetValue(qx::kPidsiComments, qx::EncodeLpstr("Line one\r\nLine two"));
         si->SetValue(qx::kPidsiRevNumber, qx::EncodeLpstr("17"));
         si->SetValue(qx::kPidsiLastAuthor, qx::EncodeLpstr("Last One"));
         si->SetValue(qx::kPidsiCreateDtm, qx::EncodeFiletime(created));
         si->SetValue(qx::kPidsiLastSaveDtm, qx::EncodeFiletime(saved));
       },
       {"C:\\work\\x.qxs", "The title", "Doc Author", "Line one\r\nLine two", "17",
        LocalText(created), LocalText(saved), "Last One", "Host"}},
      {"times before the DOS epoch",
       [](qx::PropertySet* set) {
         qx::PropertySection* si = set->FindSection(qx::kFmtidSummaryInformation);
         si->SetValue(qx::kPidsiCreateDtm, qx::EncodeFiletime(Filetime(1975, 6, 1, 12, 0, 0)));
         // A FILETIME of 1 is one tick after 1601, long before the DOS epoch.
         si->SetValue(qx::kPidsiLastSaveDtm, qx::EncodeFiletime(1));
       },
       {"C:\\work\\x.qxs", "", "Doc Author", "", "1", "", "", "", "Host"}},
      {"no summary section",
       [](qx::PropertySet* set) { set->RemoveAllSections(); },
       {"C:\\work\\x.qxs", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh document, so one case's property edits cannot leak into the next.
    TestDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetPathName("C:\\work\\x.qxs", false);
    c.setUp(&doc.summaryInfo());
    Shown shown = ShowAndCancel(doc);
    const Shown& e = c.expected;
    EXPECT_EQ(e.fileName, shown.fileName) << c.name;
    EXPECT_EQ(e.title, shown.title) << c.name;
    EXPECT_EQ(e.author, shown.author) << c.name;
    EXPECT_EQ(e.comments, shown.comments) << c.name;
    EXPECT_EQ(e.revision, shown.revision) << c.name;
    EXPECT_EQ(e.created, shown.created) << c.name;
    EXPECT_EQ(e.lastSaved, shown.lastSaved) << c.name;
    EXPECT_EQ(e.lastAuthor, shown.lastAuthor) << c.name;
    EXPECT_EQ(e.product, shown.product) << c.name;
  }
}

TEST(SummaryInfoDialog, LightStatisticsLimitsAndTheStatisticsButton) {
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  // The owner spans x 40..740 and y 30..530, so its centre is (390, 280). The dialog's centre must
  // land within 1 pixel of that.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 40, 30, 700, 500,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  bool ran = false;
  DialogSeam seam([&](HWND d) {
    ran = true;
    // The short dialog stands centred over its owner.
    RECT shortRect;
    GetWindowRect(d, &shortRect);
    EXPECT_NEAR(40 + 350, (shortRect.left + shortRect.right) / 2, 1);
    EXPECT_NEAR(30 + 250, (shortRect.top + shortRect.bottom) / 2, 1);
    EXPECT_EQ("Summary Info", WindowText(d));
    // The display-only fields must use a font of weight 300.
    for (int id : {IDC_SUMMARY_FILENAME, IDC_SUMMARY_REVISION, IDC_SUMMARY_CREATED,
                   IDC_SUMMARY_LASTSAVED, IDC_SUMMARY_LASTAUTHOR, IDC_SUMMARY_PRODUCT})
      EXPECT_EQ(300, FontWeight(GetDlgItem(d, id))) << id;
    EXPECT_NE(300, FontWeight(GetDlgItem(d, IDC_SUMMARY_TITLE)))
        << "edit fields keep the dialog font";

    // Typing stops at each field's limit.
    struct Limit {
      int id;
      size_t limit;
    } limits[] = {{IDC_SUMMARY_TITLE, 80}, {IDC_SUMMARY_AUTHOR, 45}, {IDC_SUMMARY_COMMENTS, 1024}};
    for (const Limit& l : limits) {
      // Typing limit + 7 characters must leave exactly `limit`. For example, 87 'w' typed into the
      // title keep 80.
      Type(d, l.id, std::string(l.limit + 7, 'w'));
      EXPECT_EQ(std::string(l.limit, 'w'), Text(d, l.id)) << l.id;
    }

    // Only the part above the rule shows at first.
    RECT window, rule, product;
    GetWindowRect(d, &window);
    GetWindowRect(GetDlgItem(d, IDC_SUMMARY_RULE), &rule);
    GetWindowRect(GetDlgItem(d, IDC_SUMMARY_PRODUCT), &product);
    // At first the dialog's bottom edge sits exactly on the rule's top, hiding the statistics
    // below it.
    EXPECT_EQ(rule.top, window.bottom);
    EXPECT_GT(product.bottom, window.bottom) << "the statistics are below the edge";

    HWND button = GetDlgItem(d, IDC_SUMMARY_STATISTICS);
    EXPECT_EQ("&Statistics >>", WindowText(button));
    // Focus goes to the button before the click, so the test can confirm that disabling it moved
    // the focus elsewhere.
    SetFocus(button);
    Click(d, IDC_SUMMARY_STATISTICS);
    RECT full;
    GetWindowRect(d, &full);
    // Expanding keeps the left, top and right edges; only the bottom moves down.
    EXPECT_EQ(window.left, full.left);
    EXPECT_EQ(window.top, full.top);
    EXPECT_EQ(window.right, full.right);
    EXPECT_LT(product.bottom, full.bottom) << "the statistics show";
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_NE(button, GetFocus()) << "the focus moved off the disabled button";
    return IDCANCEL;
  });
  // Cancel makes ShowSummaryInfo return false; the owner window is destroyed afterwards.
  EXPECT_FALSE(qx::ShowSummaryInfo(owner, doc));
  DestroyWindow(owner);
  EXPECT_TRUE(ran);
  // Cancel leaves the default author from the new document in place.
  EXPECT_EQ("Doc Author", qx::ReadSummaryFields(doc.summaryInfo()).author) << "Cancel keeps it";
}

TEST(SummaryInfoDialog, HelpOpensTheDialogsTopic) {
  std::vector<fw::HelpCall> calls;
  std::vector<std::string> keywords;
  // The stub records each help request and reads `call.data` as the keyword string, returning TRUE
  // as if help opened.
  fw::SetHelpHandler([&](const fw::HelpCall& call) {
    calls.push_back(call);
    keywords.push_back(reinterpret_cast<const char*>(call.data));
    return TRUE;
  });
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  {
    DialogSeam seam([](HWND d) {
      Click(d, IDC_SUMMARY_HELP);
      return IDCANCEL;
    });
    qx::ShowSummaryInfo(nullptr, doc);
  }
  // The help handler is cleared only after the dialog seam's scope has ended.
  fw::SetHelpHandler(nullptr);
  ASSERT_EQ(1u, calls.size());
  // Help is requested as a partial-key lookup whose keyword is the dialog's topic text.
  EXPECT_EQ(UINT(HELP_PARTIALKEY), calls[0].command);
  EXPECT_EQ("Summary Info Dialog Box (Editor)", keywords[0]);
}

TEST(SummaryInfoDialog, OkStoresEditedFieldsAndMarksTheDocumentModified) {
  struct Case {
    const char* name;
    INT_PTR button;
    // `editedField` of 0 means nothing is typed before the button is pressed.
    int editedField;  // 0: none
    bool stored;
  } cases[] = {
      {"comments edited, OK", IDOK, IDC_SUMMARY_COMMENTS, true},
      {"title edited, OK", IDOK, IDC_SUMMARY_TITLE, true},
      {"author edited, OK", IDOK, IDC_SUMMARY_AUTHOR, true},
      {"nothing edited, OK", IDOK, 0, false},
      {"comments edited, Cancel", IDCANCEL, IDC_SUMMARY_COMMENTS, false},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Non-default starting values make any change, or the lack of one, visible.
    qx::StoreSummaryFields(&doc.summaryInfo(), {"Old Author", "Old Title", "Old Comments"});
    std::string before;
    // The serialized image taken before the dialog lets the no-store cases compare byte for byte.
    ASSERT_TRUE(doc.summaryInfo().Serialize(&before));
    DialogSeam seam([&](HWND d) {
      if (c.editedField) Type(d, c.editedField, "New");
      return c.button;
    });
    // The return value and the modified flag are true only for OK after an edit. OK with no edit,
    // or Cancel, leaves both false.
    EXPECT_EQ(c.stored, qx::ShowSummaryInfo(nullptr, doc)) << c.name;
    EXPECT_EQ(c.stored, doc.IsModified()) << c.name;
    qx::SummaryFields now = qx::ReadSummaryFields(doc.summaryInfo());
    if (c.stored) {
      EXPECT_EQ(c.editedField == IDC_SUMMARY_AUTHOR ? "New" : "Old Author", now.author) << c.name;
      EXPECT_EQ(c.editedField == IDC_SUMMARY_TITLE ? "New" : "Old Title", now.title) << c.name;
      EXPECT_EQ(c.editedField == IDC_SUMMARY_COMMENTS ? "New" : "Old Comments", now.comments)
          << c.name;
      // After a store, comments hold the kVtLpstr type even when another field was the one edited.
      EXPECT_EQ(qx::kVtLpstr, doc.summaryInfo()
                                  .FindSection(qx::kFmtidSummaryInformation)
                                  ->Find(qx::kPidsiComments)
                                  ->type());
    } else {
      std::string after;
      ASSERT_TRUE(doc.summaryInfo().Serialize(&after));
      EXPECT_EQ(before, after) << c.name << ": the summary is untouched";
    }
  }
}

TEST(SummaryInfoDialog, EditedFieldsSurviveASaveAndReopen) {
  ScratchDir dir;
  const std::string path = dir.Path("summary.qxs");
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  {
    DialogSeam seam([](HWND d) {
      Type(d, IDC_SUMMARY_TITLE, "Round Trip");
      Type(d, IDC_SUMMARY_AUTHOR, "Writer");
      // Comments typed with a lone CR are read back from the file as CR LF.
      Type(d, IDC_SUMMARY_COMMENTS, "First\rSecond");
      return IDOK;
    });
    ASSERT_TRUE(qx::ShowSummaryInfo(nullptr, doc));
  }
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

  // The file itself holds the fields.
  qx::PropertySet stored = qxtest::ReadSummary(path);
  qx::SummaryFields inFile = qx::ReadSummaryFields(stored);
  EXPECT_EQ("Round Trip", inFile.title);
  EXPECT_EQ("Writer", inFile.author);
  EXPECT_EQ("First\r\nSecond", inFile.comments);
  const qx::PropertySection* si = stored.FindSection(qx::kFmtidSummaryInformation);
  ASSERT_NE(nullptr, si);
  uint64_t created = 0, saved = 0;
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiCreateDtm, &created));
  ASSERT_TRUE(si->GetFiletime(qx::kPidsiLastSaveDtm, &saved));
  // The save must have set a creation time. The save time only has to be present, because it is
  // compared through the reopened dialog.
  EXPECT_NE(0u, created);

  // A reopened document shows them with the statistics of the save.
  TestDoc reader;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  // The path is set after opening so the reopened dialog has a file name to show.
  reader.SetPathName(path, false);
  Shown shown = ShowAndCancel(reader);
  EXPECT_EQ("Round Trip", shown.title);
  EXPECT_EQ("Writer", shown.author);
  EXPECT_EQ("First\r\nSecond", shown.comments);
  // The revision reads "1", and the last author is the document's default author, not the author
  // typed in the dialog.
  EXPECT_EQ("1", shown.revision);
  // The times are compared through FormatSummaryTime rather than fixed strings, so the check holds
  // in any time zone.
  EXPECT_EQ(qx::FormatSummaryTime(created), shown.created);
  EXPECT_EQ(qx::FormatSummaryTime(saved), shown.lastSaved);
  EXPECT_FALSE(shown.created.empty());
  EXPECT_EQ("Doc Author", shown.lastAuthor);
  EXPECT_EQ("Host", shown.product);
  // Opening a document does not mark it modified.
  EXPECT_FALSE(reader.IsModified());
}

TEST(SummaryInfoDialog, LongPathIsShortenedToTheControl) {
  std::string path = "C:\\first";
  // Forty nested folders make the path far wider than the file-name control.
  for (int i = 0; i < 40; ++i) path += "\\folder" + std::to_string(i);
  path += "\\file.qxs";
  TestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.SetPathName(path, false);
  std::string shown;
  int shownWidth = 0, controlWidth = 0, backslashWidth = 0;
  DialogSeam seam([&](HWND d) {
    HWND control = GetDlgItem(d, IDC_SUMMARY_FILENAME);
    shown = Text(d, IDC_SUMMARY_FILENAME);
    RECT client;
    GetClientRect(control, &client);
    // A client rectangle always starts at 0, so its right edge is the control's width.
    controlWidth = client.right;
    HDC dc = GetDC(control);
    // The control's font is selected into the DC so the measurements match what the control draws.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    shownWidth = size.cx;
    GetTextExtentPoint32A(dc, "\\", 1, &size);
    backslashWidth = size.cx;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return IDCANCEL;
  });
  qx::ShowSummaryInfo(nullptr, doc);
  // Up to the second backslash, "...", then the path's tail from a backslash.
  const std::string head = "C:\\first\\...\\";
  // The shortened text must begin with the first folder and "\...\".
  ASSERT_EQ(0u, shown.find(head)) << shown;
  // The tail starts at the backslash that ends `head`, so it must equal the same number of final
  // characters of the full path.
  const std::string tail = shown.substr(head.size() - 1);
  EXPECT_EQ(0, path.compare(path.size() - tail.size(), tail.size(), tail)) << shown;
  // The last folder and the file name are always kept.
  EXPECT_NE(std::string::npos, tail.find("\\folder39\\file.qxs")) << shown;
  // The stretch left out is measured from the second backslash, which the
  // result keeps: the text may be up to one backslash wider than the control.
  EXPECT_GT(backslashWidth, 0);
  // The shown text may exceed the control by at most one backslash's width.
  EXPECT_LE(shownWidth, controlWidth + backslashWidth) << shown;
}

// The prompt before a save creates a file: shown only with PromptForSummary on
// and only for a new file; OK stores the edits, Cancel lets the save go on.
TEST(SummaryPrompt, OnASaveThatCreatesAFile) {
  struct Case {
    const char* name;
    bool prompt;
    INT_PTR button;
    size_t dialogs;
    const char* title;  // in the file after the save
  } cases[] = {
      {"prompt, OK", true, IDOK, 1, "Typed"},
      {"prompt, Cancel", true, IDCANCEL, 1, ""},
      {"no prompt", false, IDOK, 0, ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = dir.Path("new.qxs");
    TestDoc doc;
    doc.promptSummary = c.prompt;
    ASSERT_TRUE(doc.OnNewDocument());
    std::string shownPath;
    DialogSeam seam([&](HWND d) {
      shownPath = Text(d, IDC_SUMMARY_FILENAME);
      Type(d, IDC_SUMMARY_TITLE, "Typed");
      return c.button;
    });
    // The save succeeds in every case, including when the prompt is cancelled.
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str())) << c.name << ": the save goes on";
    EXPECT_EQ(c.dialogs, seam.templates.size()) << c.name;
    if (c.dialogs) {
      EXPECT_EQ(IDD_SUMMARYINFO, seam.templates[0]);
      // The target path is shown either whole or shortened with "\...\".
      EXPECT_TRUE(shownPath == path || shownPath.find("\\...\\") != std::string::npos) << shownPath;
      // The last 8 characters, "\new.qxs", must match in any case, so the shown path names the
      // save target.
      EXPECT_EQ(0u, path.compare(path.size() - 8, 8, shownPath.substr(shownPath.size() - 8)))
          << "the target's name is shown";
    }
    // Only OK stores the typed title. After Cancel or with no prompt, the file holds an empty
    // title.
    EXPECT_EQ(c.title, qx::ReadSummaryFields(qxtest::ReadSummary(path)).title) << c.name;
    // The save clears the modified flag, even after OK stored edits.
    EXPECT_FALSE(doc.IsModified()) << c.name;

    // A save in place does not ask again.
    doc.SetPathName(path, false);
    // The record is reset so only dialogs from the second save are counted. That save targets the
    // document's own path, which must not prompt again.
    seam.templates.clear();
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(seam.templates.empty()) << c.name;
  }
}

}  // namespace
