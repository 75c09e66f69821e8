/*
 * Tests the writer that turns a dialog model into Begin Dialog … End Dialog text. The fixture
 * builds the model through the model API: the dialog box comes first, and Add appends controls
 * sized in dialog units. Tests compare single statements from GetDefinition, the whole block from
 * WriteWholeDialog, the selection from WriteDialogText, or only the control lines between the two
 * CStrings markers. Round-trip tests read and write text twice and need the second pass to repeat
 * the first byte for byte.
 */
#include <gtest/gtest.h>

#include "core/dialog/tests/DialogTestSupport.h"

namespace {

using namespace qx::dlg;
using qx::dlg::test::ReadAndWrite;
using qx::dlg::test::WorkedExample;

// A surface with a dialog box of 200 x 100 units, built through the model API.
class WriterFixture : public ::testing::Test {
 protected:
  // The dialog box is pushed first, at 200×100 units converted to pixels, and then selected. The
  // writer tests expect it at the front of the list.
  WriterFixture() {
    auto b = MakeControlData(kDialogBox);
    InitControlDefaults(*b, kDialogBox, 0, "");
    b->rect = PixelRect{0, 0, u.ToPixelsX(200), u.ToPixelsY(100)};
    m.controls.push_back(std::move(b));
    m.SelectDialogBox();
  }
  // The position and size are given in units and stored as pixels, so the written statement shows
  // 1, 2, 3, 4 again. The returned reference is to the pointee held in m.controls, so it stays
  // valid when later calls grow the vector.
  DlgControlData& Add(int kind, int x = 1, int y = 2, int w = 3, int h = 4) {
    auto c = MakeControlData(kind);
    InitControlDefaults(*c, kind, m.NextNumber(kind), m.currentOptionGroup);
    c->rect = PixelRect{u.ToPixelsX(x), u.ToPixelsY(y), u.ToPixelsX(w), u.ToPixelsY(h)};
    m.controls.push_back(std::move(c));
    return *m.controls.back();
  }
  // A missing result becomes "<no text>", so a failing comparison shows that nothing was written.
  std::string Whole() { return WriteWholeDialog(m, u).value_or("<no text>"); }
  // Body returns only the control lines between the two CStrings markers. The restore marker
  // includes its tabs, so the body ends with the last control's "\r\n". If either marker is
  // missing, the whole text is returned.
  std::string Body() {
    std::string w = Whole();
    const std::string save = "'$CStrings Save\r\n";
    const std::string restore = "\t\t'$CStrings Restore";
    size_t a = w.find(save);
    size_t b = w.find(restore);
    if (a == std::string::npos || b == std::string::npos) return w;
    return w.substr(a + save.size(), b - a - save.size());
  }
  DialogUnits u;
  DlgModel m;
};

TEST_F(WriterFixture, EmptyDialogBoxBlock) {
  EXPECT_EQ(
      "\tBegin Dialog UserDialog 200, 100 \r\n\t\tCaption \"Dialog Box\"\r\n"
      "\t\t'$CStrings Save\r\n\t\t'$CStrings Restore\r\n\tEnd Dialog\r\n",
      Whole());
  // With only the dialog box selected, WriteDialogText gives the whole block.
  EXPECT_EQ(Whole(), WriteDialogText(m, u).value_or(""));
}

// An expression caption is written bare, and the dialog function follows the size as ",.Fn". The
// comment and the x position do not appear.
TEST_F(WriterFixture, DialogBoxLineForms) {
  DlgBoxData& box = *m.dialogBox();
  box.dialogFunction = "Fn";
  box.caption = "title$ & x";
  box.expression = true;
  box.comment = "not written";
  box.rect.x = 50;  // the position is not written
  EXPECT_EQ("\tBegin Dialog UserDialog 200, 100 ,.Fn\r\n\t\tCaption title$ & x",
            GetDefinition(box, u));
  // An empty expression caption is written as an empty string.
  box.caption.clear();
  EXPECT_EQ("\tBegin Dialog UserDialog 200, 100 ,.Fn\r\n\t\tCaption \"\"", GetDefinition(box, u));
}

// The table shows each kind's form. OK and Cancel write no caption, and OK writes no name when the
// name is empty. The text box drops its caption and writes a lone "." for an empty name. In list
// captions \r is dropped and \n becomes \t, while an expression drop combo keeps only its first
// line. Picture paths have their backslashes doubled unless they are expressions, and a picture
// type 0 is written. The spacing before the comment differs between kinds.
TEST_F(WriterFixture, ControlForms) {
  struct Case {
    int kind;
    const char* caption;
    bool expression;
    const char* name;
    const char* comment;
    const char* expected;
  } cases[] = {
      {kPushButton, "Go", false, "go", "c", "Button 1, 2, 3, 4, \"Go\", .go   'c"},
      {kOkButton, "OK", false, "", "", "OKButton 1, 2, 3, 4"},
      {kCancelButton, "x", true, "cx", "c", "CancelButton 1, 2, 3, 4, .cx   'c"},
      {kOptionButton, "o", false, "o1", "c", "OptionButton 1, 2, 3, 4, \"o\", .o1   'c"},
      {kCheckBox, "a$", true, "", "", "CheckBox 1, 2, 3, 4, a$"},
      {kText, "say \"\"hi\"\"", false, "t", "c", "Text 1, 2, 3, 4, \"say \"\"hi\"\"\", .t  'c"},
      {kGroupBox, "", true, "g", "c", "GroupBox 1, 2, 3, 4, , .g  'c"},
      {kTextBox, "ignored", false, "", "c", "TextBox  1, 2, 3, 4, .   'c"},
      {kListBox, "red\r\ngreen\r\n", false, "l", "c",
       "ListBox 1, 2, 3, 4, \"red\\tgreen\\t\", .l  'c"},
      {kStaticComboBox, "a\rb\nc", false, "s", "", "StaticComboBox 1, 2, 3, 4, \"ab\\tc\", .s"},
      {kDropComboBox, "first$\r\nsecond", true, "d", "", "DropComboBox 1, 2, 3, 4, first$, .d"},
      {kDropListBox, "", false, "d", "", "DropListBox 1, 2, 3, 4, \"\", .d"},
      {kPicture, "C:\\a\\b.bmp", false, "p", "c",
       "Picture 1, 2, 3, 4, \"C:\\\\a\\\\b.bmp\", 0, .p  'c"},
      {kPicture, "f$\\x", true, "", "", "Picture 1, 2, 3, 4, f$\\x, 0"},
  };
  for (const Case& c : cases) {
    DlgControlData& d = Add(c.kind);
    d.caption = c.caption;
    d.expression = c.expression;
    d.name = c.name;
    d.comment = c.comment;
    EXPECT_EQ(c.expected, GetDefinition(d, u)) << c.expected;
  }
}

TEST_F(WriterFixture, NoEchoAndPictureType) {
  DlgControlData& t = Add(kTextBox);
  t.noEcho = true;
  EXPECT_EQ("TextBox NoEcho 1, 2, 3, 4, .textBox1", GetDefinition(t, u));
  DlgControlData& p = Add(kPicture);
  p.pictureType = 19;
  EXPECT_EQ("Picture 1, 2, 3, 4, \"\", 19, .picture1", GetDefinition(p, u));
}

// ButtonGroup goes once before the first button statement, here the Cancel button, not before the
// push button that comes later.
TEST_F(WriterFixture, ButtonGroupOnceBeforeTheFirstPushButton) {
  Add(kText).caption = "first";
  Add(kCancelButton);
  Add(kText).caption = "between";
  Add(kPushButton);
  m.dialogBox()->buttonGroup = "bg";
  EXPECT_EQ(
      "\t\tText 1, 2, 3, 4, \"first\", .label1\r\n"
      "\t\tButtonGroup .bg\r\n"
      "\t\tCancelButton 1, 2, 3, 4, .cancelButton\r\n"
      "\t\tText 1, 2, 3, 4, \"between\", .label2\r\n"
      "\t\tButton 1, 2, 3, 4, \"Button\", .button1\r\n",
      Body());
}

// Group names match without regard to case, so "a" joins "A". The first pass moves optionButton3
// up beneath .A with an extra tab. Only the second pass must then match.
TEST_F(WriterFixture, OptionButtonsOfAGroupAreGatheredAtTheFirst) {
  Add(kOptionButton).optionGroup = "A";
  Add(kText);
  Add(kOptionButton).optionGroup = "B";
  Add(kOptionButton).optionGroup = "a";  // same group, other case
  EXPECT_EQ(
      "\t\tOptionGroup .A\r\n"
      "\t\t\tOptionButton 1, 2, 3, 4, \"Option\", .optionButton1\r\n"
      "\t\t\tOptionButton 1, 2, 3, 4, \"Option\", .optionButton3\r\n"
      "\t\tText 1, 2, 3, 4, \"Label\", .label1\r\n"
      "\t\tOptionGroup .B\r\n"
      "\t\t\tOptionButton 1, 2, 3, 4, \"Option\", .optionButton2\r\n",
      Body());
  // Read back, the gathered buttons are next to each other and the text is stable.
  std::string text = Whole();
  std::string again = ReadAndWrite(text);
  EXPECT_EQ(again, ReadAndWrite(again));
}

// Names read from quoted strings that a bare word cannot carry are written quoted,
// so that the text reads back the same.
TEST(RoundTrip, QuotedNamesStayReadable) {
  const std::string text =
      "Begin Dialog \"My Dlg\" 100, 50\r\nButtonGroup \"my buttons\"\r\n"
      "OptionGroup \"opt_1, b\"\r\nOKButton 1,2,3,4\r\nOptionButton 1,2,3,4,\"o\"\r\n";
  const std::string once = ReadAndWrite(text);
  EXPECT_EQ(
      "\tBegin Dialog \"My Dlg\" 100, 50 \r\n\t\tCaption \"Dialog Box\"\r\n"
      "\t\t'$CStrings Save\r\n\t\tButtonGroup \".my buttons\"\r\n"
      "\t\tOKButton 1, 2, 3, 4, .okButton\r\n\t\tOptionGroup \".opt_1, b\"\r\n"
      "\t\t\tOptionButton 1, 2, 3, 4, \"o\", .optionButton1\r\n"
      "\t\t'$CStrings Restore\r\n\tEnd Dialog\r\n",
      once);
  EXPECT_EQ(once, ReadAndWrite(once));
  // An empty name and a name that begins with a quote are written quoted too.
  for (const char* name : {"\"\"", "\"\"\"a\""}) {
    std::string t = std::string("Begin Dialog ") + name + " 10, 10\r\n";
    std::string w = ReadAndWrite(t);
    // A find at 0 checks that the written text starts with this line.
    EXPECT_EQ(0u, w.find(std::string("\tBegin Dialog ") + name + " 10, 10 \r\n")) << w;
    EXPECT_EQ(w, ReadAndWrite(w));
  }
  // Ordinary names stay bare words.
  EXPECT_EQ(WorkedExample(), ReadAndWrite(WorkedExample()));
}

// The selection order is ignored and statements follow the list order. Lines carry no tabs and
// have no Begin or End. An empty selection gives no text from either writer.
TEST_F(WriterFixture, SelectedControlsInListOrder) {
  DlgControlData& a = Add(kText);
  Add(kText);
  DlgControlData& c = Add(kOptionButton);
  DlgControlData& d = Add(kPushButton);
  m.selection = {&d, &a, &c};  // newest first; written in list order
  EXPECT_EQ(
      "Text 1, 2, 3, 4, \"Label\", .label1\r\n"
      "OptionButton 1, 2, 3, 4, \"Option\", .optionButton1\r\n"
      "Button 1, 2, 3, 4, \"Button\", .button1\r\n",
      WriteDialogText(m, u).value_or("<no text>"));
  m.selection.clear();
  EXPECT_FALSE(WriteDialogText(m, u).has_value());
  EXPECT_FALSE(WriteSelectedControls(m, u).has_value());
}

// 254 texts plus the dialog box make 255 entries, which can still be written. Once a 256th entry
// is added, nothing is written, whether the selection is one control or the dialog box.
TEST_F(WriterFixture, MoreThan255EntriesAreNotWritten) {
  for (int i = 0; i < 254; ++i) Add(kText);
  ASSERT_EQ(255u, m.controls.size());
  EXPECT_TRUE(WriteWholeDialog(m, u).has_value());
  m.selection = {m.controls[1].get()};
  EXPECT_TRUE(WriteDialogText(m, u).has_value());
  Add(kText);
  EXPECT_FALSE(WriteWholeDialog(m, u).has_value());
  EXPECT_FALSE(WriteDialogText(m, u).has_value());
  m.SelectDialogBox();
  EXPECT_FALSE(WriteDialogText(m, u).has_value());
}

TEST(Writer, EmptyListGivesNoText) {
  DlgModel m;
  DialogUnits u;
  EXPECT_FALSE(WriteWholeDialog(m, u).has_value());
  EXPECT_FALSE(WriteDialogText(m, u).has_value());
}

// Changing OK to a push button keeps the caption "OK" and the name okButton. Changing a push
// button to Cancel drops its caption and writes the name cancelButton.
TEST_F(WriterFixture, PushButtonKindChangesShowInTheStatement) {
  DlgControlData& ok = Add(kOkButton);
  ok.SetKind(kPushButton);  // OK -> Standard keeps caption and name
  EXPECT_EQ("Button 1, 2, 3, 4, \"OK\", .okButton", GetDefinition(ok, u));
  DlgControlData& b = Add(kPushButton);
  b.SetKind(kCancelButton);
  EXPECT_EQ("CancelButton 1, 2, 3, 4, .cancelButton", GetDefinition(b, u));
}

// Pixels go back to units as x·4/baseX and y·8/baseY, rounded. With (6,13): 7 gives 4.67 → 5 and
// 4.31 → 4, and 100 gives 66.7 → 67 and 61.5 → 62. With (8,16) both 7s give 3.5, which rounds up
// to 4.
TEST_F(WriterFixture, PixelsAreConvertedWithTheBases) {
  DlgControlData& t = Add(kText);
  t.rect = PixelRect{7, 7, 100, 100};
  EXPECT_EQ("Text 5, 4, 67, 62, \"Label\", .label1",
            GetDefinition(t, u));  // 4.67, 4.31, 66.7, 61.5
  DialogUnits big{8, 16};
  EXPECT_EQ("Text 4, 4, 50, 50, \"Label\", .label1", GetDefinition(t, big));  // 3.5 rounds up
}

// Writing, reading and writing again gives the same bytes.
TEST(RoundTrip, WrittenTextReadsBackToTheSameText) {
  const std::string texts[] = {
      WorkedExample(),
      "\tBegin Dialog D 300, 200 \r\n\t\tCaption t$\r\n\t\t'$CStrings Save\r\n"
      "\t\tGroupBox 5, 5, 100, 60, \"G\", .group1  'frame\r\n"
      "\t\tTextBox NoEcho 10, 20, 45, 14, .pw\r\n"
      "\t\tPicture 10, 40, 40, 30, \"C:\\\\x.bmp\", 16, .picture1\r\n"
      "\t\tDropListBox 120, 5, 60, 40, items$, .dl   \r\n"
      "\t\tButtonGroup .bb\r\n"
      "\t\tButton 120, 60, 45, 14, \"\"\"Q\"\"\", .q   'quote\r\n"
      "\t\tOKButton 120, 80, 45, 14\r\n"
      "\t\t'$CStrings Restore\r\n\tEnd Dialog\r\n",
  };
  // The first pass may normalise the text, and the second must reproduce it exactly. WorkedExample
  // must already be in normal form.
  for (const std::string& t : texts) {
    std::string once = ReadAndWrite(t);
    EXPECT_EQ(once, ReadAndWrite(once));
  }
  EXPECT_EQ(WorkedExample(), ReadAndWrite(WorkedExample()));
}

}  // namespace
