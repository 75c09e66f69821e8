/*
 * Tests the control class table, the defaults each control kind receives, the statement word
 * lookup, per-kind numbering, model clearing, push button kind changes and caption display. A
 * control is built with MakeControlData, given its defaults by InitControlDefaults with a number
 * and an option group, and then pushed into DlgModel::controls, where index 0 holds the dialog
 * box. Numbers come from DlgModel::NextNumber, which looks at the controls already in the list, so
 * each control must get its number before it is pushed. NumberInName decides which names count as
 * numbered default names.
 */
#include <gtest/gtest.h>

#include "core/dialog/ControlData.h"

namespace {

using namespace qx::dlg;

// One row per kind: the class name and default size come from ClassOf, and the other fields are
// what InitControlDefaults sets when it is called with number 1 and option group "grp".
struct ClassCase {
  int kind;
  const char* className;
  const char* keyword;
  const char* caption;
  const char* firstName;  // default name of the first element of the kind
  int width, height;
  int configTitle;
  int handleMask;
  bool container, groupSelectable;
};

class ClassTable : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassTable, DefaultsOfTheClass) {
  const ClassCase& k = GetParam();
  const ControlClass& cls = ClassOf(k.kind);
  EXPECT_STREQ(k.className, cls.className);
  EXPECT_EQ(k.width, cls.defaultWidth);
  EXPECT_EQ(k.height, cls.defaultHeight);
  std::unique_ptr<DlgControlData> c = MakeControlData(k.kind);
  // Number 1 with group "grp": numbered kinds take firstName as their base name plus "1", while
  // the OK, Cancel and dialog box rows expect names with no number.
  InitControlDefaults(*c, k.kind, 1, "grp");
  EXPECT_EQ(k.kind, c->kind);
  EXPECT_EQ(k.keyword, c->keyword);
  EXPECT_EQ(k.caption, c->caption);
  EXPECT_EQ(k.firstName, c->name);
  EXPECT_EQ(k.configTitle, c->configTitle);
  EXPECT_EQ(k.handleMask, c->handleMask);
  EXPECT_EQ(k.container, c->container);
  EXPECT_EQ(k.groupSelectable, c->groupSelectable);
  EXPECT_FALSE(c->expression);
  // Only option buttons keep the group passed in; every other kind is expected to leave
  // optionGroup empty.
  EXPECT_EQ(k.kind == kOptionButton ? "grp" : "", c->optionGroup);
}

// The last row, kind -1, checks the fallback for an unknown kind: keyword "<UNDEFINED KEYWORD!>",
// empty caption and name, and a 20 by 10 size.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassTable,
    ::testing::Values(
        ClassCase{kDialogBox, "CDlgBox", "Begin Dialog", "Dialog Box", "UserDialog", 250, 200, 0,
                  162, true, false},
        ClassCase{kPushButton, "CPushButtonCtrl", "Button", "Button", "button1", 45, 14, 0, 255,
                  false, true},
        ClassCase{kOkButton, "CPushButtonCtrl", "OKButton", "OK", "okButton", 45, 14, 0, 255, false,
                  true},
        ClassCase{kCancelButton, "CPushButtonCtrl", "CancelButton", "Cancel", "cancelButton", 45,
                  14, 0, 255, false, true},
        ClassCase{kOptionButton, "COptionButtonCtrl", "OptionButton", "Option", "optionButton1", 45,
                  11, 0, 255, false, true},
        ClassCase{kCheckBox, "CCheckBoxCtrl", "CheckBox", "Check Box", "checkBox1", 45, 11, 61209,
                  255, false, true},
        ClassCase{kGroupBox, "CGroupCtrl", "GroupBox", "Group", "group1", 75, 50, 61214, 255, true,
                  true},
        ClassCase{kText, "CTextCtrl", "Text", "Label", "label1", 45, 14, 61211, 255, false, true},
        ClassCase{kTextBox, "CEditCtrl", "TextBox", "", "textBox1", 45, 14, 0, 255, false, true},
        ClassCase{kListBox, "CListBoxCtrl", "ListBox", "", "listBox1", 60, 40, 61212, 255, false,
                  true},
        ClassCase{kStaticComboBox, "CComboBoxCtrl", "StaticComboBox", "", "comboBox1", 60, 40,
                  61213, 255, false, true},
        ClassCase{kDropComboBox, "CDropComboBoxCtrl", "DropComboBox", "", "dropComboBox1", 60, 40,
                  61235, 255, false, true},
        ClassCase{kDropListBox, "CDropListBoxCtrl", "DropListBox", "", "dropListBox1", 60, 40,
                  61234, 255, false, true},
        ClassCase{kPicture, "CPictureCtrl", "Picture", "", "picture1", 40, 30, 61236, 255, false,
                  true},
        ClassCase{-1, "CDlgControl", "<UNDEFINED KEYWORD!>", "", "", 20, 10, 0, 255, false, true}));

// Each frame metric gets a distinct value, so each expected minimum shows which metrics went into
// it; the list box line traces 2 * (1 + 17) = 36 for the width and 2 * (19 + 2) = 42 for the
// height.
TEST(ClassTable, DialogBoxDefaultsAndMinimumSizes) {
  std::unique_ptr<DlgControlData> b = MakeControlData(kDialogBox);
  FrameMetrics m;
  m.cxFrame = 3;
  m.cyFrame = 5;
  m.cxBorder = 1;
  m.cyBorder = 2;
  m.cxVScroll = 17;
  m.cyHScroll = 19;
  // This overload takes the frame metrics; the dialog box still gets its 250 by 200 default size
  // and "buttons" as its button group name.
  InitControlDefaults(*b, kDialogBox, 0, "", m);
  auto* box = dynamic_cast<DlgBoxData*>(b.get());
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("buttons", box->buttonGroup);
  EXPECT_EQ("", box->dialogFunction);
  EXPECT_EQ(250, box->rect.width);
  EXPECT_EQ(200, box->rect.height);
  EXPECT_EQ(8, box->minWidth);
  EXPECT_EQ(12, box->minHeight);
  DlgControlData list;
  InitControlDefaults(list, kDropListBox, 1, "", m);
  EXPECT_EQ(2 * (1 + 17), list.minWidth);  // two scroll bars and borders
  EXPECT_EQ(2 * (19 + 2), list.minHeight);
}

// Lookup ignores case and matches only whole words: statement words give kStatement, "begin" gives
// the dialog box and "ComboBox" gives the drop combo kind. Prefixes, longer words, the empty word,
// a leading quote and "Dialog" all give -1.
TEST(Statements, LookUpIgnoresCaseAndMatchesWholeWords) {
  struct {
    const char* word;
    int kind;
  } cases[] = {{"Caption", kStatement},
               {"BUTTONGROUP", kStatement},
               {"optiongroup", kStatement},
               {"end", kStatement},
               {"begin", kDialogBox},
               {"Button", kPushButton},
               {"okbutton", kOkButton},
               {"cancelbutton", kCancelButton},
               {"CancelButton", kCancelButton},
               {"Text", kText},
               {"TEXTBOX", kTextBox},
               {"ComboBox", kDropComboBox},
               {"DropComboBox", kDropComboBox},
               {"StaticComboBox", kStaticComboBox},
               {"DropListBox", kDropListBox},
               {"Picture", kPicture},
               {"Tex", -1},
               {"TextBoxes", -1},
               {"", -1},
               {"'Caption", -1},
               {"Dialog", -1}};
  for (const auto& c : cases) EXPECT_EQ(c.kind, LookUpStatement(c.word)) << c.word;
}

// A model whose dialog box is followed by the given kinds, numbered as made.
DlgModel ModelWith(std::initializer_list<int> kinds) {
  // The dialog box gets number 0; each later control is numbered against the list as it stands
  // before the push, and option buttons take currentOptionGroup.
  DlgModel m;
  m.controls.push_back(MakeControlData(kDialogBox));
  InitControlDefaults(*m.controls[0], kDialogBox, 0, "");
  for (int k : kinds) {
    auto c = MakeControlData(k);
    InitControlDefaults(*c, k, m.NextNumber(k), m.currentOptionGroup);
    m.controls.push_back(std::move(c));
  }
  return m;
}

// Numbers are counted per kind: two text boxes become textBox1 and textBox2, and the first list
// box is still listBox1.
TEST(Numbering, SmallestFreeNumberPerKind) {
  DlgModel m = ModelWith({kTextBox, kTextBox, kListBox});
  EXPECT_EQ("textBox1", m.controls[1]->name);
  EXPECT_EQ("textBox2", m.controls[2]->name);
  // Kinds count separately: the first list box and the first drop list box are both 1.
  EXPECT_EQ("listBox1", m.controls[3]->name);
  EXPECT_EQ(1, m.NextNumber(kDropListBox));
  EXPECT_EQ(3, m.NextNumber(kTextBox));
  // After the first text box is deleted the next one is again number 1.
  m.Remove(m.controls[1].get());
  EXPECT_EQ(1, m.NextNumber(kTextBox));
  // The dialog box's own number never counts.
  m.controls[0]->kind = kTextBox;
  m.controls[0]->number = 1;
  EXPECT_EQ(1, m.NextNumber(kTextBox));
}

// Labels 1 to 4 are made; removing label3 and then label1 leaves label2 and label4, so 1 is next,
// and once label1 is back the lowest free number is 3.
TEST(Numbering, GapsAreFilledFirst) {
  DlgModel m = ModelWith({kText, kText, kText, kText});
  // Index 3 is removed before index 1 because removing index 1 first would shift label4 into index
  // 3.
  m.Remove(m.controls[3].get());  // label3
  m.Remove(m.controls[1].get());  // label1
  EXPECT_EQ(1, m.NextNumber(kText));
  auto c = MakeControlData(kText);
  InitControlDefaults(*c, kText, m.NextNumber(kText), "");
  m.controls.push_back(std::move(c));
  EXPECT_EQ(3, m.NextNumber(kText));
}

// A name yields a number only when, ignoring case, it is the kind's default base followed by 1 to
// 9 digits with no leading zero and a value above 0. Kinds without numbered names, such as OK and
// the dialog box, always give 0.
TEST(Numbering, NumberInNameReadsOnlyDefaultNamesOfTheKind) {
  const struct {
    const char* name;
    int kind;
    int number;
  } cases[] = {{"label1", kText, 1},
               {"LABEL12", kText, 12},
               {"Label3", kText, 3},
               {"label", kText, 0},
               {"label0", kText, 0},
               {"label01", kText, 0},
               {"label1x", kText, 0},
               {"label-1", kText, 0},
               {"labe1", kText, 0},
               {"label1234567890", kText, 0},
               {"label123456789", kText, 123456789},
               {"textBox2", kTextBox, 2},
               {"textBox2", kText, 0},
               {"button4", kPushButton, 4},
               {"optionButton4", kPushButton, 0},
               {"optionButton4", kOptionButton, 4},
               {"okButton1", kOkButton, 0},  // OK and Cancel have no numbered names
               {"UserDialog1", kDialogBox, 0},
               {"", kText, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.number, NumberInName(c.name, c.kind)) << c.name << " kind " << c.kind;
}

// Each row traces NextNumber. For "names of pasted labels" the labels get numbers 1 and then 3,
// because label2 is taken by the first label's name. The names label2 and label3 add 2 and 3, so 4
// is next.
TEST(Numbering, NamesInUseAreSkippedWhateverTheirKindOrCase) {
  // Numbers taken by controls of the kind and default names in use, in any case
  // and by any element, are both skipped.
  const struct {
    const char* what;
    const char* dialogName;
    std::vector<std::pair<int, const char*>> controls;  // kind, name (numbered as made)
    int kind;
    int next;
  } cases[] = {
      {"names of pasted labels", "D", {{kText, "label2"}, {kText, "label3"}}, kText, 4},
      {"a renamed label keeps its number", "D", {{kText, "title"}}, kText, 2},
      {"case is ignored, any kind counts", "D", {{kPushButton, "LABEL1"}}, kText, 2},
      {"a gap below a used name", "D", {{kText, "label3"}}, kText, 2},
      {"text box names do not count for labels", "D", {{kTextBox, "textBox1"}}, kText, 1},
      {"the dialog box's name counts", "Label1", {}, kText, 2},
      {"numbers of other kinds do not count", "D", {{kTextBox, "x"}, {kTextBox, "y"}}, kText, 1},
  };
  for (const auto& c : cases) {
    DlgModel m;
    m.controls.push_back(MakeControlData(kDialogBox));
    InitControlDefaults(*m.controls[0], kDialogBox, 0, "");
    m.controls[0]->name = c.dialogName;
    for (const auto& [kind, name] : c.controls) {
      auto e = MakeControlData(kind);
      // The number is taken before the rename, so an element's number field and the number in its
      // name can differ, and both have to be skipped.
      InitControlDefaults(*e, kind, m.NextNumber(kind), "");
      e->name = name;
      m.controls.push_back(std::move(e));
    }
    EXPECT_EQ(c.next, m.NextNumber(c.kind)) << c.what;
  }
}

// Clear empties both the controls and the selection and sets the current option group back to
// "optionGroup1", so dialogBox() then finds nothing.
TEST(Model, ClearResetsTheOptionGroupAndSelection) {
  DlgModel m = ModelWith({kOptionButton});
  m.currentOptionGroup = "other";
  m.SelectDialogBox();
  ASSERT_EQ(1u, m.selection.size());
  m.Clear();
  EXPECT_TRUE(m.controls.empty());
  EXPECT_TRUE(m.selection.empty());
  EXPECT_EQ("optionGroup1", m.currentOptionGroup);
  EXPECT_EQ(nullptr, m.dialogBox());
}

// One SetKind case: the start and target kinds, and the keyword, caption, name and expression flag
// expected afterwards.
struct KindCase {
  int from, to;
  const char* keyword;
  const char* caption;
  const char* name;
  bool expression;
};

class SetKindTable : public ::testing::TestWithParam<KindCase> {};

// Each control starts as number 4 with its own caption and name and the expression flag set, so
// every row shows which of these SetKind resets.
TEST_P(SetKindTable, ChangesKeywordAndDefaults) {
  const KindCase& k = GetParam();
  DlgControlData b;
  InitControlDefaults(b, k.from, 4, "");
  b.caption = "Mine";
  b.name = "mine";
  b.expression = true;
  b.SetKind(k.to);
  EXPECT_EQ(k.keyword, b.keyword);
  EXPECT_EQ(k.caption, b.caption);
  EXPECT_EQ(k.name, b.name);
  EXPECT_EQ(k.expression, b.expression);
}

// A change to the same kind does nothing. A change to a plain push button changes only the
// keyword. A change to OK or Cancel restores that kind's caption, its unnumbered name (the 4 is
// not used) and a literal caption. A target that is not a push button kind leaves the control as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Table, SetKindTable,
    ::testing::Values(
        // Same kind: nothing changes.
        KindCase{kOkButton, kOkButton, "OKButton", "Mine", "mine", true},
        // To Standard only the keyword changes.
        KindCase{kOkButton, kPushButton, "Button", "Mine", "mine", true},
        KindCase{kPushButton, kOkButton, "OKButton", "OK", "okButton", false},
        KindCase{kPushButton, kCancelButton, "CancelButton", "Cancel", "cancelButton", false},
        KindCase{kOkButton, kCancelButton, "CancelButton", "Cancel", "cancelButton", false},
        // Not a push button kind: ignored.
        KindCase{kPushButton, kCheckBox, "Button", "Mine", "mine", true}));

// For a label, a push button target changes neither its kind nor its keyword.
TEST(SetKind, OtherClassesIgnoreIt) {
  DlgControlData t;
  InitControlDefaults(t, kText, 1, "");
  t.SetKind(kOkButton);
  EXPECT_EQ(kText, t.kind);
  EXPECT_EQ("Text", t.keyword);
}

// DisplayText shows "<Expression>" in place of any expression caption and otherwise shows the
// literal caption.
TEST(DisplayText, ExpressionMarkerInsteadOfCaption) {
  DlgControlData t;
  InitControlDefaults(t, kText, 1, "");
  EXPECT_EQ("Label", t.DisplayText());
  t.expression = true;
  t.caption = "name$";
  EXPECT_EQ("<Expression>", t.DisplayText());
  // A literal caption shows its doubled quotes single; an expression is not touched.
  t.expression = false;
  t.caption = "say \"\"hi\"\"";
  EXPECT_EQ("say \"hi\"", t.DisplayText());
}

}  // namespace
