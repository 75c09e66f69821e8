/*
 * Tests the dialog-text reader: how raw text is cut into logical lines, and how each statement is
 * parsed and written back in canonical form. It also covers what the host is asked when a line
 * fails, how Begin Dialog blocks fill the model, how default names and numbers are chosen, and
 * where long input is cut. Most checks go through ReadAndWrite, which reads text into a model and
 * returns what the writer makes of it. Others use ReadDialogText with a RecordingHost, whose
 * messages, counters and queued answers show what the reader reported. Several tests read twice
 * into one model, so the second read acts on what is already there.
 */
#include <gtest/gtest.h>

#include "core/dialog/DialogStrings.h"
#include "core/dialog/tests/DialogTestSupport.h"

namespace {

using namespace qx::dlg;
using qx::dlg::test::ReadAndWrite;
using qx::dlg::test::RecordingHost;
using qx::dlg::test::WorkedExample;

// ---- Line cutting -------------------------------------------------------------

struct CutCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, int>> lines;  // logical line, input line it starts on
};

// Collects each logical line LineCutter yields with the input line it starts on; an empty text
// yields nothing.
std::vector<std::pair<std::string, int>> Cut(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  LineCutter cutter(text);
  std::string line;
  int no = 0;
  while (cutter.Next(line, no)) out.emplace_back(line, no);
  return out;
}

class LineCutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineCutting, LinesAndStartLines) {
  EXPECT_EQ(GetParam().lines, Cut(GetParam().text)) << GetParam().name;
}

// An underscore outside quotes and past the first character ends the line there, drops the rest
// and joins the next line. Quotes are tracked afresh on each input line, and doubled quotes stay
// inside the string. On the last line a continuation just drops its rest, and one before an empty
// line joins nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCutting,
    ::testing::Values(
        CutCase{"crlf", "a\r\nb", {{"a", 1}, {"b", 2}}},
        CutCase{"empty lines skipped, lone CR and LF count",
                "\r\n\r\n a \n\rb",
                {{" a ", 3}, {"b", 5}}},
        CutCase{"underscore inside a word continues",
                "Text 1, 2, 3, 4, x_y\r\nz\r\nw",
                {{"Text 1, 2, 3, 4, xz", 1}, {"w", 3}}},
        CutCase{
            "underscore inside quotes does not", "T \"a_b\"\r\nz", {{"T \"a_b\"", 1}, {"z", 2}}},
        CutCase{"doubled quotes keep the quotes open",
                "\"a\"\"_b\"\r\nc",
                {{"\"a\"\"_b\"", 1}, {"c", 2}}},
        CutCase{"first character does not continue", "_a\r\nb", {{"_a", 1}, {"b", 2}}},
        CutCase{"joined line continues again", "a_\r\nb_\r\nc\r\nd", {{"abc", 1}, {"d", 4}}},
        CutCase{"text after the underscore goes", "a_ 'note\r\nb", {{"ab", 1}}},
        CutCase{"first underscore wins", "a_b_c\r\nd", {{"ad", 1}}},
        CutCase{"CR alone", "a_\rb", {{"ab", 1}}},
        CutCase{"the next line may be empty", "a_\r\n\r\nb", {{"a", 1}, {"b", 3}}},
        CutCase{"last line: underscore and rest dropped", "x\r\na_b", {{"x", 1}, {"a", 2}}},
        CutCase{"quote in the dropped part does not count", "a_\"\r\nb_c\r\nd", {{"abd", 1}}},
        CutCase{"quote state starts afresh on each line",
                "\"a_b\r\nc_d\r\ne",
                {{"\"a_b", 1}, {"ce", 2}}},
        CutCase{"nothing", "", {}}, CutCase{"only breaks", "\r\n\n\r", {}}));

// ---- Single statements ---------------------------------------------------------

struct StatementCase {
  const char* name;
  std::string input;
  std::string output;  // what is written back ("<no text>" when nothing)
  // Number of messages the host must receive.
  int errors;
};

// gtest prints a parameter through PrintTo when a test fails; printing only the name keeps long
// inputs out of the output.
void PrintTo(const StatementCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class Statements : public ::testing::TestWithParam<StatementCase> {};

// The message count must match too, so a row with output and no errors also proves nothing was
// reported.
TEST_P(Statements, ReadAndWrittenBack) {
  const StatementCase& c = GetParam();
  RecordingHost host;
  EXPECT_EQ(c.output, ReadAndWrite(c.input, nullptr, &host)) << c.name;
  EXPECT_EQ(c.errors, static_cast<int>(host.messages.size())) << c.name;
}

// Canonical output spells the keyword in its written case, separates numbers by a comma and a
// blank, and quotes literal captions. It adds a default name such as label1 when none is given,
// and keeps the comment after the statement. Rows with "<no text>" are refused whole and reported
// once. Worked through: of the 40-digit height only 14 characters are read, all zeros, so the
// height is 0 and the line is refused.
INSTANTIATE_TEST_SUITE_P(
    Controls, Statements,
    ::testing::Values(
        StatementCase{"label", "Text 10, 10, 45, 14, \"Label\", .label1",
                      "Text 10, 10, 45, 14, \"Label\", .label1\r\n", 0},
        StatementCase{"default name and compact form", "text 10,10,45,14,\"Hi\"",
                      "Text 10, 10, 45, 14, \"Hi\", .label1\r\n", 0},
        StatementCase{"cancel in lower case", "cancelbutton 1,2,3,4",
                      "CancelButton 1, 2, 3, 4, .cancelButton\r\n", 0},
        StatementCase{"ok with comment", "OKButton 1,2,3,4, .ok 'note",
                      "OKButton 1, 2, 3, 4, .ok   'note\r\n", 0},
        StatementCase{"push button", "Button 1,2,3,4, \"Go\", .go",
                      "Button 1, 2, 3, 4, \"Go\", .go\r\n", 0},
        StatementCase{"text box without NoEcho: two blanks", "TextBox 1,2,3,4, .t",
                      "TextBox  1, 2, 3, 4, .t\r\n", 0},
        StatementCase{"NoEcho", "TextBox NoEcho 1,2,3,4, .pw", "TextBox NoEcho 1, 2, 3, 4, .pw\r\n",
                      0},
        StatementCase{"noecho and a comma", "TextBox noecho,1,2,3,4",
                      "TextBox NoEcho 1, 2, 3, 4, .textBox1\r\n", 0},
        StatementCase{"not quite NoEcho", "TextBox NoEchoX 1,2,3,4", "<no text>", 1},
        StatementCase{"list without name", "ListBox 1,2,3,4, \"a\"", "<no text>", 1},
        StatementCase{"list with an empty name", "ListBox 1,2,3,4, \"a\", .", "<no text>", 1},
        StatementCase{"list expression", "ListBox 5, 5, 60, 40, Items$, .lb",
                      "ListBox 5, 5, 60, 40, Items$, .lb\r\n", 0},
        StatementCase{"drop list entries", "DropListBox 1,2,3,4, \"a\\tb\", .d",
                      "DropListBox 1, 2, 3, 4, \"a\\tb\", .d\r\n", 0},
        StatementCase{"ComboBox is written DropComboBox", "ComboBox 1,2,3,4,\"x\",.c",
                      "DropComboBox 1, 2, 3, 4, \"x\", .c\r\n", 0},
        StatementCase{"static combo, comment", "StaticComboBox 1,2,3,4, \"\", .s  'c",
                      "StaticComboBox 1, 2, 3, 4, \"\", .s  'c\r\n", 0},
        StatementCase{"picture, doubled backslashes",
                      "Picture 1,2,3,4, \"C:\\\\p\\\\a.bmp\", 16, .p",
                      "Picture 1, 2, 3, 4, \"C:\\\\p\\\\a.bmp\", 16, .p\r\n", 0},
        StatementCase{"picture, single backslash", "Picture 1,2,3,4, \"C:\\a.bmp\", 0, .p",
                      "Picture 1, 2, 3, 4, \"C:\\\\a.bmp\", 0, .p\r\n", 0},
        StatementCase{"picture type word, no file", "Picture 1,2,3,4, \"\", x",
                      "Picture 1, 2, 3, 4, \"\", 3, .picture1\r\n", 0},
        StatementCase{"picture type word, file", "Picture 1,2,3,4, \"a.bmp\", x",
                      "Picture 1, 2, 3, 4, \"a.bmp\", 0, .picture1\r\n", 0},
        StatementCase{"picture type quoted", "Picture 1,2,3,4, \"a.bmp\", \"x\"", "<no text>", 1},
        StatementCase{"picture type missing", "Picture 1,2,3,4, \"a.bmp\"", "<no text>", 1},
        StatementCase{"picture expression", "Picture 1,2,3,4, f$, 19",
                      "Picture 1, 2, 3, 4, f$, 19, .picture1\r\n", 0},
        StatementCase{"expression words joined", "Text 1,2,3,4, a   +\tb$",
                      "Text 1, 2, 3, 4, a + b$, .label1\r\n", 0},
        StatementCase{"number caption is text", "Text 1,2,3,4, 12",
                      "Text 1, 2, 3, 4, \"12\", .label1\r\n", 0},
        StatementCase{"empty item is an empty expression", "Text 1,2,3,4,,.t",
                      "Text 1, 2, 3, 4, , .t\r\n", 0},
        StatementCase{"comma at the end is an empty item", "GroupBox 1,2,3,4,",
                      "GroupBox 1, 2, 3, 4, , .group1\r\n", 0},
        StatementCase{"comment right after the comma", "Text 1,2,3,4, 'note",
                      "Text 1, 2, 3, 4, , .label1  'note\r\n", 0},
        StatementCase{"REM comment", "CheckBox 1,2,3,4, \"c\", .cb REM hi there",
                      "CheckBox 1, 2, 3, 4, \"c\", .cb   ' hi there\r\n", 0},
        StatementCase{"comment after the caption", "OptionButton 1,2,3,4, \"o\" 'x, y",
                      "OptionButton 1, 2, 3, 4, \"o\", .optionButton1   'x, y\r\n", 0},
        StatementCase{"doubled quotes stay doubled", "Text 1,2,3,4, \"say \"\"hi\"\"\"",
                      "Text 1, 2, 3, 4, \"say \"\"hi\"\"\", .label1\r\n", 0},
        StatementCase{"signs and digits", "Text +7, -3, 12abc, 5, \"a\"",
                      "Text 7, -3, 12, 5, \"a\", .label1\r\n", 0},
        StatementCase{"zero width", "Text 1, 2, 0, 4, \"a\"", "<no text>", 1},
        StatementCase{"negative height", "Text 1, 2, 3, -4, \"a\"", "<no text>", 1},
        StatementCase{"three numbers", "Text 1, 2, 3", "<no text>", 1},
        StatementCase{"number that is two words", "Text 1 2, 3, 4, 5, \"a\"", "<no text>", 1},
        StatementCase{"caption missing", "GroupBox 1,2,3,4", "<no text>", 1},
        StatementCase{"name in the caption's place", "Text 1,2,3,4, .n", "<no text>", 1},
        StatementCase{"items after a string without a comma", "Text 1,2,3,4, \"a\" junk, .n",
                      "Text 1, 2, 3, 4, \"a\", .label1\r\n", 0},
        StatementCase{"unknown keyword", "Frobnicate 1,2", "<no text>", 1},
        StatementCase{"comment lines", "' hello\r\nREM x\r\nrem\r\n'$CStrings Save", "<no text>",
                      0},
        StatementCase{"REMark is no comment", "REMark", "<no text>", 1},
        StatementCase{"blank lines", "  \t \r\n\tText 1,2,3,4,\"a\"\r\n   ",
                      "Text 1, 2, 3, 4, \"a\", .label1\r\n", 0},
        StatementCase{"continued in a word", "Text 1,2,3,4, x_y\r\n, .n",
                      "Text 1, 2, 3, 4, x, .n\r\n", 0},
        StatementCase{"underscore in a quoted caption", "Text 1,2,3,4, \"x_y\"\r\n",
                      "Text 1, 2, 3, 4, \"x_y\", .label1\r\n", 0},
        StatementCase{"unbalanced quote runs to the end", "Text 1,2,3,4, \"abc, .n 'x",
                      "Text 1, 2, 3, 4, \"abc, .n 'x\", .label1\r\n", 0},
        StatementCase{"14 characters of a 40 digit number",
                      "Text 1, 2, 3, 0000000000000000000000000000000000000005, \"a\"", "<no text>",
                      1},
        StatementCase{"huge numbers are clamped", "Text 1, 2, 99999999999999999999, 4, \"a\"",
                      "Text 1, 2, 1431655765, 4, \"a\", .label1\r\n", 0},
        StatementCase{"a number caption keeps its quote readable", "Text 1,2,3,4, 45\"x",
                      "Text 1, 2, 3, 4, \"45\"\"x\", .label1\r\n", 0},
        StatementCase{"a dot alone keeps the default name", "OptionButton 1,2,3,4,\"o\", .",
                      "OptionButton 1, 2, 3, 4, \"o\", .optionButton1\r\n", 0},
        StatementCase{"two of a kind are numbered", "Text 1,2,3,4,\"a\"\r\nText 1,2,3,4,\"b\"",
                      "Text 1, 2, 3, 4, \"a\", .label1\r\nText 1, 2, 3, 4, \"b\", .label2\r\n",
                      0}));

// ---- Messages ----------------------------------------------------------------------

TEST(ReaderMessages, SyntaxErrorNamesTheLineWordAndRest) {
  // With no queued answer the host lets reading go on, so both the third line and the joined
  // fourth and fifth lines are reported.
  RecordingHost host;
  DlgModel m;
  ReadDialogText("Text 1,2,3,4,\"a\"\r\n\r\nFoo  bar, baz\r\nText 1,_\r\n2,3\r\n", m, DialogUnits(),
                 host);
  ASSERT_EQ(2u, host.messages.size());
  EXPECT_EQ(kIdsSyntaxError, host.messages[0].stringId);
  EXPECT_EQ(3, host.messages[0].line);
  EXPECT_EQ("Foo", host.messages[0].firstWord);
  // The first word is split off with one blank after it: "Foo  bar, baz" leaves " bar, baz".
  EXPECT_EQ(" bar, baz", host.messages[0].rest);
  EXPECT_EQ("Syntax error while parsing this line:\n\nFoo  bar, baz\n\nDo you wish to continue?",
            host.messages[0].text);
  // A continued statement is reported at the line where it starts.
  EXPECT_EQ(4, host.messages[1].line);
  EXPECT_EQ("1,2,3", host.messages[1].rest);
}

// Answering No to the first question stops reading there: the label after "Bad" and the second bad
// line are never reached.
TEST(ReaderMessages, NoStopsReadingAndKeepsWhatWasRead) {
  RecordingHost host;
  host.answers = {false};
  DlgModel m;
  ReadResult r = ReadDialogText("Text 1,2,3,4,\"a\"\r\nBad\r\nText 1,2,3,4,\"b\"\r\nBad2", m,
                                DialogUnits(), host);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(1, r.errorsReported);
  ASSERT_EQ(2u, m.controls.size());  // default dialog box + the first label
  EXPECT_EQ("a", m.controls[1]->caption);
}

// With each question answered Yes, both bad lines are reported and the label between them is still
// read.
TEST(ReaderMessages, YesGoesOnWithTheNextLine) {
  RecordingHost host;
  DlgModel m;
  ReadResult r = ReadDialogText("Bad\r\nText 1,2,3,4,\"b\"\r\nBad2", m, DialogUnits(), host);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(2, r.errorsReported);
  EXPECT_EQ(1, r.controlsRead);
}

// ---- Dialog blocks -----------------------------------------------------------------

TEST(DialogBlock, WorkedExampleReadsIntoTheModelAndWritesBackTheSameBytes) {
  // Reading the worked example and writing it back must give the same bytes. Sizes are scaled to
  // pixels by 6/4 across and 13/8 down, as the box checks show. For the label Text 10, 10, 45, 14
  // that gives x = 15 and y = 16.25 → 16; width 67.5 rounds to 68 and height 22.75 to 23.
  DlgModel m;
  RecordingHost host;
  std::string text = WorkedExample();
  EXPECT_EQ(text, ReadAndWrite(text, &m, &host));
  EXPECT_TRUE(host.messages.empty());
  // The dialog box sits at index 0, followed by the seven controls in text order.
  ASSERT_EQ(8u, m.controls.size());
  DlgBoxData* box = m.dialogBox();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("UserDialog", box->name);
  EXPECT_EQ("DlgFunc", box->dialogFunction);
  EXPECT_EQ("Dialog Box", box->caption);
  EXPECT_EQ("buttons", box->buttonGroup);
  EXPECT_EQ(MulDiv(186, 6, 4), box->rect.width);
  EXPECT_EQ(MulDiv(92, 13, 8), box->rect.height);
  EXPECT_EQ(kOkButton, m.controls[1]->kind);
  EXPECT_EQ(kCancelButton, m.controls[2]->kind);
  EXPECT_EQ("the user name", m.controls[4]->comment);
  EXPECT_EQ("optionGroup1", m.controls[5]->optionGroup);
  EXPECT_EQ("optionGroup1", m.controls[6]->optionGroup);
  EXPECT_EQ("red\r\ngreen\r\nblue", m.controls[7]->caption);
  EXPECT_FALSE(m.controls[7]->expression);
  PixelRect r = m.controls[3]->rect;  // Text 10, 10, 45, 14
  EXPECT_EQ(15, r.x);
  EXPECT_EQ(16, r.y);
  EXPECT_EQ(68, r.width);
  EXPECT_EQ(23, r.height);
  // Reading marks the model as changed.
  EXPECT_TRUE(m.changed);
}

// Keywords match in any case. The writer gives each its canonical spelling, indents the block with
// tabs and wraps the controls in '$CStrings Save and Restore lines.
TEST(DialogBlock, CaseOfKeywordsDoesNotMatter) {
  std::string lower =
      "begin dialog UserDialog 186, 92\r\nCAPTION \"x\"\r\nbuttongroup .b\r\nokbutton 1,2,3,4\r\n"
      "end dialog\r\n";
  EXPECT_EQ(
      "\tBegin Dialog UserDialog 186, 92 \r\n\t\tCaption \"x\"\r\n\t\t'$CStrings Save\r\n"
      "\t\tButtonGroup .b\r\n\t\tOKButton 1, 2, 3, 4, .okButton\r\n\t\t'$CStrings Restore\r\n"
      "\tEnd Dialog\r\n",
      ReadAndWrite(lower));
}

// With four numbers, Begin Dialog drops the first two and keeps the last two as the size.
TEST(DialogBlock, FourNumbersDropPositionAndBeginItemsAreRead) {
  DlgModel m;
  EXPECT_EQ(
      "\tBegin Dialog UserDialog 186, 92 \r\n\t\tCaption \"Dialog Box\"\r\n\t\t'$CStrings Save\r\n"
      "\t\t'$CStrings Restore\r\n\tEnd Dialog\r\n",
      ReadAndWrite("Begin Dialog UserDialog 10, 20, 186, 92", &m));

  struct {
    const char* line;
    const char* caption;
    bool expression;
    const char* function;
    const char* comment;
  } cases[] = {
      {"Begin Dialog D 100, 50, \"Hello\", .DlgFunc 'note", "Hello", false, "DlgFunc", "note"},
      {"Begin Dialog D 1, 2, 3, 4, title$", "title$", true, "", ""},
      {"Begin Dialog D 100, 50, , .F", "", true, "F", ""},
      {"Begin Dialog D 100, 50, 'a comment, ", "Dialog Box", false, "", "a comment"},
      {"Begin Dialog \"Quoted Name\" 100, 50 REM why", "Dialog Box", false, "", " why"},
  };
  // Each line is read alone into a fresh model, and a Begin Dialog without End still counts as a
  // dialog box read. An empty item after the size is an empty expression. A ' comment ends at a
  // comma that only blanks may follow, and a REM comment keeps its leading blank.
  for (const auto& c : cases) {
    DlgModel mm;
    RecordingHost host;
    ReadResult r = ReadDialogText(c.line, mm, DialogUnits(), host);
    ASSERT_TRUE(r.dialogBoxRead) << c.line;
    DlgBoxData* box = mm.dialogBox();
    EXPECT_EQ(c.caption, box->caption) << c.line;
    EXPECT_EQ(c.expression, box->expression) << c.line;
    EXPECT_EQ(c.function, box->dialogFunction) << c.line;
    EXPECT_EQ(c.comment, box->comment) << c.line;
  }
}

// A Caption line replaces the box's caption and is counted once by the host. Later reads act on
// the box already in the model, and a Caption with no word leaves the caption as it is.
TEST(DialogBlock, CaptionLineReplacesTheCaption) {
  DlgModel m;
  RecordingHost host;
  ReadDialogText("Begin Dialog D 100, 50, \"Hello\"\r\nCaption T$ + \"x\"\r\n", m, DialogUnits(),
                 host);
  EXPECT_EQ("T$ + \"x\"", m.dialogBox()->caption);
  EXPECT_TRUE(m.dialogBox()->expression);
  EXPECT_EQ(1, host.captionChanges);
  ReadDialogText("Caption \"Back\"", m, DialogUnits(), host);  // acts on the box on the surface
  EXPECT_EQ("Back", m.dialogBox()->caption);
  EXPECT_FALSE(m.dialogBox()->expression);
  ReadDialogText("Caption ,", m, DialogUnits(), host);  // no word: ignored
  EXPECT_EQ("Back", m.dialogBox()->caption);
}

// A Begin Dialog line that does not match its form is dropped without a message, and what follows
// is read as loose controls.
TEST(DialogBlock, BeginThatDoesNotFitIsSkippedWithoutAMessage) {
  const char* bad[] = {
      "Begin Dialog",                       // no name
      "Begin Dialog D",                     // no numbers
      "Begin Dialog D 100",                 // one number
      "Begin Dialog D 1, 2, 3",             // third number without a fourth
      "Begin Dialog D 1, 2, 3, 4, 5",       // a number as caption
      "Begin Dialog D 1, 2, \"c\", .f, x",  // something after the function
      "Begin Dialog D 1, 2, 'c, x",         // a comment ends at the comma
      "Begin Dialogs D 1, 2",
      "Begin Dialog D 100, 50 .F",  // items need their commas
      "Begin D 1, 2",
  };
  for (const char* line : bad) {
    DlgModel m;
    RecordingHost host;
    // A label and an End Dialog follow each bad line to show how the rest of the text is treated.
    std::string text = std::string(line) + "\r\nText 1,2,3,4,\"a\"\r\nEnd Dialog\r\n";
    ReadResult r = ReadDialogText(text, m, DialogUnits(), host);
    EXPECT_FALSE(r.dialogBoxRead) << line;
    EXPECT_TRUE(host.messages.empty()) << line;
    // The label still lands, in a dialog box made for it; "End Dialog" is ignored.
    ASSERT_EQ(2u, m.controls.size()) << line;
    EXPECT_EQ("UserDialog", m.dialogBox()->name) << line;
  }
}

// The second Begin Dialog is reported at its own line and stops reading. Dialog box A and its
// label are kept; B and its label are never read.
TEST(DialogBlock, SecondBeginIsTheNestingErrorAndStops) {
  DlgModel m;
  RecordingHost host;
  ReadResult r = ReadDialogText(
      "Begin Dialog A 10, 10\r\nText 1,2,3,4,\"a\"\r\nBegin Dialog B 20, 20\r\nText 1,2,3,4,\"b\"",
      m, DialogUnits(), host);
  ASSERT_EQ(1u, host.messages.size());
  EXPECT_EQ(kIdsNestingError, host.messages[0].stringId);
  EXPECT_EQ("Syntax error. Dialog definitions cannot be nested.", host.messages[0].text);
  EXPECT_EQ(3, host.messages[0].line);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ("A", m.dialogBox()->name);
  EXPECT_EQ(2u, m.controls.size());
}

// A Begin Dialog read onto a model that already holds a dialog box takes its place. The old box
// and its label go, counted as one removal, and the current option group is reset.
TEST(DialogBlock, BeginReplacesTheDialogBoxOnTheSurface) {
  DlgModel m;
  RecordingHost host;
  // Without Begin Dialog the label gets a default dialog box, and OptionGroup .g becomes the
  // current group.
  ReadDialogText("Text 1,2,3,4,\"old\"\r\nOptionGroup .g\r\n", m, DialogUnits(), host);
  ASSERT_EQ(2u, m.controls.size());
  EXPECT_EQ("g", m.currentOptionGroup);
  ReadDialogText("Begin Dialog N 10, 10\r\nOptionButton 1,2,3,4,\"o\"\r\n", m, DialogUnits(), host);
  ASSERT_EQ(2u, m.controls.size());
  EXPECT_EQ("N", m.dialogBox()->name);
  EXPECT_EQ(1, host.removals);
  // The option group went back to "optionGroup1" with the old dialog box.
  EXPECT_EQ("optionGroup1", m.controls[1]->optionGroup);
  // The control read after the dialog box replaced the selection.
  ASSERT_EQ(1u, m.selection.size());
  EXPECT_EQ(m.controls[1].get(), m.selection[0]);
}

// Outside a block, End Dialog and a bare End give no message, while End Sub is reported once with
// "Sub" as its rest. Inside a block, End Dialog stops reading, so the label after it is never
// read.
TEST(DialogBlock, EndStatement) {
  DlgModel m;
  RecordingHost host;
  // Without a "Begin Dialog" read, "End Dialog" is ignored; another word is an error.
  ReadResult r =
      ReadDialogText("End Dialog\r\nEnd Sub\r\nEnd\r\nText 1,2,3,4,\"a\"", m, DialogUnits(), host);
  EXPECT_EQ(1, r.errorsReported);
  EXPECT_EQ("Sub", host.messages[0].rest);
  EXPECT_EQ(1, r.controlsRead);
  // After "Begin Dialog", "End Dialog" ends reading.
  DlgModel m2;
  r = ReadDialogText("Begin Dialog A 1, 1\r\nend DIALOG\r\nText 1,2,3,4,\"a\"", m2, DialogUnits(),
                     host);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(1u, m2.controls.size());
}

// With no dialog box in the model, Caption and ButtonGroup are dropped silently, yet OptionGroup
// still sets the current group and the model counts as changed.
TEST(DialogBlock, GroupStatementsWithoutADialogBox) {
  DlgModel m;
  RecordingHost host;
  ReadDialogText("Caption \"x\"\r\nButtonGroup .b\r\nOptionGroup .grp", m, DialogUnits(), host);
  EXPECT_TRUE(m.controls.empty());  // nothing to act on
  EXPECT_EQ("grp", m.currentOptionGroup);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(m.changed);
}

// Each option button takes the group current when it is read; OptionGroup .Second switches it for
// the buttons after it and stays current for later reads.
TEST(DialogBlock, OptionButtonsJoinTheCurrentGroup) {
  DlgModel m;
  RecordingHost host;
  ReadDialogText(
      "Begin Dialog A 100, 100\r\nOptionButton 1,2,3,4,\"a\"\r\nOptionGroup .Second\r\n"
      "OptionButton 1,2,3,4,\"b\"\r\n",
      m, DialogUnits(), host);
  EXPECT_EQ("optionGroup1", m.controls[1]->optionGroup);
  EXPECT_EQ("Second", m.controls[2]->optionGroup);
  // A later paste of control lines joins the group that is current on the surface.
  ReadDialogText("OptionButton 1,2,3,4,\"c\"", m, DialogUnits(), host);
  EXPECT_EQ("Second", m.controls[3]->optionGroup);
  ASSERT_EQ(1u, m.selection.size());
  EXPECT_EQ(m.controls[3].get(), m.selection[0]);
}

// Default numbers take the lowest free number of the kind, not a count. Labels 1, 2 and 3 and a
// list box are read; label2 is removed and label1 renumbered 40, leaving 40 and 3 taken. The next
// two labels get 1 and 2, making six elements. Then 38 more labels take 4 to 39, skip 40 and end
// on 41 and 42, so 43 is next.
TEST(DialogBlock, ControlsReadTakeTheSmallestFreeNumbers) {
  DlgModel m;
  RecordingHost host;
  ReadDialogText(
      "Text 1,2,3,4,\"a\"\r\nText 1,2,3,4,\"b\"\r\nText 1,2,3,4,\"c\"\r\nListBox 1,2,3,4,x,.l", m,
      DialogUnits(), host);
  m.Remove(m.controls[2].get());  // label2
  m.controls[1]->number = 40;     // a number far above the list size stays taken
  m.controls[1]->name = "label40";
  // The sixty empty lines are skipped; the two labels read after them still come out as label1 and
  // label2.
  ReadDialogText(std::string(60, '\n') + "Text 1,2,3,4,\"d\"\r\nText 1,2,3,4,\"e\"\r\n", m,
                 DialogUnits(), host);
  ASSERT_EQ(6u, m.controls.size());
  EXPECT_EQ("label1", m.controls[4]->name);
  EXPECT_EQ("label2", m.controls[5]->name);
  // Taken now: 40, 3, 1, 2. Thirty-eight more labels get 4..39, then 41 and 42.
  std::string more;
  for (int i = 0; i < 38; ++i) more += "Text 1,2,3,4,\"g\"\r\n";
  ReadDialogText(more, m, DialogUnits(), host);
  EXPECT_EQ("label4", m.controls[6]->name);
  EXPECT_EQ("label41", m.controls[m.controls.size() - 2]->name);
  EXPECT_EQ("label42", m.controls.back()->name);
  EXPECT_EQ(43, m.NextNumber(kText));
}

// A name read from the text blocks its number for the label kind, whatever its case and whatever
// kind carries it. After .label2 an unnamed label gets label3, and after .LABEL1, or a text box
// named label1, it gets label2.
TEST(DialogBlock, DefaultNamesNeverRepeatANameReadFromText) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;  // of the controls read, in order
    int nextLabel;                   // number of the next label added
  } cases[] = {
      {"named labels, then an added one",
       "Text 1,2,3,4,\"a\",.label2\r\nText 1,2,3,4,\"b\",.label3",
       {"label2", "label3"},
       4},
      {"an unnamed label after a named one",
       "Text 1,2,3,4,\"a\",.label2\r\nText 1,2,3,4,\"b\"",
       {"label2", "label3"},
       4},
      {"case ignored", "Text 1,2,3,4,\"a\",.LABEL1\r\nText 1,2,3,4,\"b\"", {"LABEL1", "label2"}, 3},
      {"a name of another class",
       "TextBox 1,2,3,4,.label1\r\nText 1,2,3,4,\"b\"",
       {"label1", "label2"},
       3},
  };
  for (const auto& c : cases) {
    DlgModel m;
    RecordingHost host;
    ReadDialogText(c.text, m, DialogUnits(), host);
    std::vector<std::string> names;
    for (size_t i = 1; i < m.controls.size(); ++i) names.push_back(m.controls[i]->name);
    EXPECT_EQ(c.names, names) << c.what;
    EXPECT_EQ(c.nextLabel, m.NextNumber(kText)) << c.what;
  }
  // A later paste onto the same surface skips the names already there.
  DlgModel m;
  RecordingHost host;
  ReadDialogText("Text 1,2,3,4,\"a\",.label1\r\nText 1,2,3,4,\"a\",.Label2", m, DialogUnits(),
                 host);
  ReadDialogText("Text 1,2,3,4,\"c\"", m, DialogUnits(), host);
  EXPECT_EQ("label3", m.controls.back()->name);
}

// The selection holds the controls of the last read, newest first. The host counts three placed
// controls and one placed dialog box, the default box made for them.
TEST(DialogBlock, SelectionHoldsTheControlsReadNewestFirst) {
  DlgModel m;
  RecordingHost host;
  ReadDialogText("Text 1,2,3,4,\"a\"\r\nText 1,2,3,4,\"b\"\r\nText 1,2,3,4,\"c\"", m, DialogUnits(),
                 host);
  ASSERT_EQ(3u, m.selection.size());
  EXPECT_EQ("c", m.selection[0]->caption);
  EXPECT_EQ("a", m.selection[2]->caption);
  EXPECT_EQ(3, host.placedControls);
  EXPECT_EQ(1, host.placedBoxes);
}

// ---- Limits and hostile input --------------------------------------------------------

TEST(ReaderLimits, CutAtTheirLimits) {
  DlgModel m;
  RecordingHost host;
  std::string longName(100, 'n');
  std::string longWord(100000, 'w');
  std::string text = "Begin Dialog " + longName + " 10, 10\r\nButtonGroup ." + longName +
                     "\r\nOptionGroup " + longName + "\r\nText 1,2,3,4,\"" + longWord + "\", ." +
                     longWord + " '" + longName + longName + "\r\nText 1,2,3,4," + longWord +
                     "\r\n";
  ReadDialogText(text, m, DialogUnits(), host);
  ASSERT_EQ(3u, m.controls.size());
  EXPECT_EQ(39u, m.dialogBox()->name.size());
  EXPECT_EQ(40u, m.dialogBox()->buttonGroup.size());
  EXPECT_EQ(40u, m.currentOptionGroup.size());
  EXPECT_EQ(2047u, m.controls[1]->caption.size());
  EXPECT_EQ(2047u, m.controls[1]->name.size());
  EXPECT_EQ(150u, m.controls[1]->comment.size());
  EXPECT_EQ(2047u, m.controls[2]->caption.size());
}

// A cut at 2047 characters would fall between the two quotes of a pair, so it moves back and keeps
// 2046, leaving no lone quote.
TEST(ReaderLimits, CutNeverSplitsADoubledQuote) {
  DlgModel m;
  RecordingHost host;
  // 2046 characters, then a doubled quote straddling the limit.
  std::string caption = std::string(2046, 'a') + "\"\"" + "bbb";
  ReadDialogText("Text 1,2,3,4,\"" + caption + "\"", m, DialogUnits(), host);
  EXPECT_EQ(std::string(2046, 'a'), m.controls[1]->caption);
}

// Reading stops at the first NUL byte, so the label after it is not read.
TEST(ReaderLimits, TextEndsAtTheFirstNul) {
  std::string text = std::string("Text 1,2,3,4,\"a\"\r\n") + '\0' + "Text 1,2,3,4,\"b\"\r\n";
  EXPECT_EQ("Text 1, 2, 3, 4, \"a\", .label1\r\n", ReadAndWrite(text));
}

// Over 5000 continuations join into one logical line. Its expression caption is cut to 2047
// characters, yet the name at the end of the joined line and the next statement are still read.
TEST(ReaderLimits, ThousandsOfContinuationLines) {
  std::string text = "Text 1,2,3,4, a_\r\n";
  for (int i = 0; i < 5000; ++i) text += "b_\r\n";
  text += "c, .n\r\nText 1,2,3,4,\"next\"\r\n";
  DlgModel m;
  RecordingHost host;
  ReadDialogText(text, m, DialogUnits(), host);
  ASSERT_EQ(3u, m.controls.size());
  EXPECT_EQ(2047u, m.controls[1]->caption.size());
  EXPECT_EQ("n", m.controls[1]->name);
  EXPECT_EQ("next", m.controls[2]->caption);
}

// A Begin Dialog with a thousand extra items does not fit its form and is skipped, while a control
// line keeps the items its form takes and drops the rest.
TEST(ReaderLimits, BeginWithAThousandItemsIsSkipped) {
  std::string text = "Begin Dialog D 10, 20";
  for (int i = 0; i < 1000; ++i) text += ", 3";
  DlgModel m;
  RecordingHost host;
  ReadResult r = ReadDialogText(text, m, DialogUnits(), host);
  EXPECT_FALSE(r.dialogBoxRead);
  // With no control read, no default dialog box is made either.
  EXPECT_TRUE(m.controls.empty());
  // A control line with a thousand extra items keeps what fits its form.
  std::string line = "Text 1,2,3,4,\"a\", .n";
  for (int i = 0; i < 1000; ++i) line += ", x";
  EXPECT_EQ("Text 1, 2, 3, 4, \"a\", .n\r\n", ReadAndWrite(line));
}

}  // namespace
