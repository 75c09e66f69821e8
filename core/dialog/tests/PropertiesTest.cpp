/*
 * Checks the property-sheet logic for dialog elements: which template each kind opens, how quotes
 * move between the edit field and the stored text, which names count as identifiers, and which
 * edits are refused. Most tests build an element with MakeControlData and InitControlDefaults and
 * take its fields with FieldsOf. They then change a copy and either ask CheckNames or
 * CheckReadsBack which field to refuse, or write it with ApplyFields and compare the statement
 * GetDefinition produces. The opened fields are passed beside the edited ones, so a check can tell
 * a new fault from a value kept as it was.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "core/dialog/DialogStrings.h"
#include "core/dialog/Properties.h"
#include "core/dialog/tests/DialogTestSupport.h"

namespace {

using namespace qx::dlg;

// Dialog units for the read-back and apply tests; the apply test's pixel rectangle is expected
// back in these units.
const DialogUnits kUnits{6, 13};

// Kinds that share a template id here are the three push-button kinds, the four list kinds, and
// check box, group box and label.
TEST(PropertyTemplates, EachKindHasItsTemplate) {
  const struct {
    int kind;
    int templateId;
  } cases[] = {{kDialogBox, 112},    {kPushButton, 109},     {kOkButton, 109},
               {kCancelButton, 109}, {kOptionButton, 111},   {kCheckBox, 101},
               {kGroupBox, 101},     {kText, 101},           {kTextBox, 108},
               {kListBox, 110},      {kStaticComboBox, 110}, {kDropComboBox, 110},
               {kDropListBox, 110},  {kPicture, 113}};
  for (const auto& c : cases) EXPECT_EQ(c.templateId, PropertyTemplateOf(c.kind)) << c.kind;
}

// Each row is checked in both directions, so EscapeQuotes and UnescapeQuotes must invert each
// other on these inputs. Each quote doubles, so two quotes become four, and CR LF passes through
// untouched.
TEST(PropertyText, QuotesAreSingleInTheFieldAndDoubledInTheElement) {
  const struct {
    const char* shown;
    const char* stored;
  } cases[] = {{"", ""},       {"plain", "plain"},   {"say \"hi\"", "say \"\"hi\"\""},
               {"\"", "\"\""}, {"\"\"", "\"\"\"\""}, {"a\r\nb\"c", "a\r\nb\"\"c"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.stored, EscapeQuotes(c.shown)) << c.shown;
    EXPECT_EQ(c.shown, UnescapeQuotes(c.stored)) << c.stored;
  }
  // A lone quote (an expression that became literal text) stays single.
  EXPECT_EQ("a\"b", UnescapeQuotes("a\"b"));
}

// An identifier here starts with a letter or underscore and goes on with letters, digits or
// underscores. A leading digit or dot, blanks, commas, apostrophes, quotes, hyphens, a trailing $
// and a byte that is no ASCII letter are all refused.
TEST(PropertyNames, Identifiers) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"a", true},    {"okButton", true}, {"x_1", true},    {"Z9", true},
               {"", false},    {"1a", false},      {"_a", true},     {"_", true},
               {"a b", false}, {"a,b", false},     {"a'b", false},   {"a\"", false},
               {".a", false},  {"a-b", false},     {"\xe4x", false}, {"a$", false}};
  for (const auto& c : cases) EXPECT_EQ(c.ok, IsIdentifier(c.name)) << c.name;
  // The length limit is inclusive: 200 characters pass, 201 fail.
  EXPECT_TRUE(IsIdentifier(std::string(200, 'n')));
  EXPECT_FALSE(IsIdentifier(std::string(201, 'n')));
}

// CheckNames refuses a field only when the edit changed it into a bad value. The box opens with
// the name "My Dialog", which has a blank: keeping it is accepted, while typing a new name with a
// blank is refused.
TEST(PropertyNames, RefusedFieldsAndUnchangedValues) {
  auto box = MakeControlData(kDialogBox);
  InitControlDefaults(*box, kDialogBox, 0, "g");
  auto option = MakeControlData(kOptionButton);
  InitControlDefaults(*option, kOptionButton, 1, "g");
  PropertyFields openedBox = FieldsOf(*box);
  openedBox.name = "My Dialog";  // read from a quoted string
  PropertyFields openedOption = FieldsOf(*option);

  // The refused field is the one CheckNames must report, and kNone means the edit is accepted. The
  // rows show an asymmetry: an empty dialog function is accepted, but an empty button group or an
  // empty option-button name is refused.
  const struct {
    const char* what;
    DlgControlData* element;
    PropertyFields* opened;
    void (*edit)(PropertyFields&);
    NameField refused;
  } cases[] = {
      {"unchanged", box.get(), &openedBox, [](PropertyFields&) {}, NameField::kNone},
      {"new name", box.get(), &openedBox, [](PropertyFields& f) { f.name = "Dlg2"; },
       NameField::kNone},
      {"blank in a new name", box.get(), &openedBox, [](PropertyFields& f) { f.name = "My Box"; },
       NameField::kName},
      {"empty function", box.get(), &openedBox, [](PropertyFields& f) { f.dialogFunction = ""; },
       NameField::kNone},
      {"bad function", box.get(), &openedBox, [](PropertyFields& f) { f.dialogFunction = "9f"; },
       NameField::kDialogFunction},
      {"empty button group", box.get(), &openedBox, [](PropertyFields& f) { f.buttonGroup = ""; },
       NameField::kButtonGroup},
      {"empty option name", option.get(), &openedOption, [](PropertyFields& f) { f.name = ""; },
       NameField::kName},
      {"bad option group", option.get(), &openedOption,
       [](PropertyFields& f) { f.optionGroup = "a,b"; }, NameField::kOptionGroup},
      {"new option group", option.get(), &openedOption,
       [](PropertyFields& f) { f.optionGroup = "sizes"; }, NameField::kNone},
  };
  for (const auto& c : cases) {
    // Each row edits a fresh copy of the opened fields, so rows that share openedBox never see
    // each other's edits.
    PropertyFields edited = *c.opened;
    c.edit(edited);
    EXPECT_EQ(c.refused, CheckNames(*c.element, *c.opened, edited)) << c.what;
  }
}

// An element of a kind with its defaults, as the surface makes it.
std::unique_ptr<DlgControlData> Made(int kind) {
  // Made uses element number 1 and the option group "optionGroup1", the same values the apply test
  // passes.
  auto e = MakeControlData(kind);
  InitControlDefaults(*e, kind, 1, "optionGroup1");
  return e;
}

// CheckReadsBack reports the field whose edited value would be written in a form that reads back
// differently. Names, expressions and comments are written bare, so an underscore (which the
// reader takes as a line continuation), a comma, an apostrophe or two blanks in a row is refused
// there. Literal captions, the dialog box's name, the button group and the option group are
// written quoted and accept the same characters.
TEST(PropertyReadBack, EditsThatWouldNotReadBackAreRefusedByField) {
  const struct {
    const char* what;
    int kind;
    void (*edit)(PropertyFields&);
    PropertyField refused;
  } cases[] = {
      {"unchanged label", kText, [](PropertyFields&) {}, PropertyField::kNone},
      {"plain name", kText, [](PropertyFields& f) { f.name = "firstName"; }, PropertyField::kNone},
      {"underscore in a name", kText, [](PropertyFields& f) { f.name = "first_name"; },
       PropertyField::kName},
      {"name starting with an underscore", kTextBox, [](PropertyFields& f) { f.name = "_x"; },
       PropertyField::kName},
      {"underscore in a literal caption", kText, [](PropertyFields& f) { f.caption = "a_b"; },
       PropertyField::kNone},
      {"quotes in a literal caption", kCheckBox,
       [](PropertyFields& f) { f.caption = "say \"a, 'b\""; }, PropertyField::kNone},
      {"expression", kGroupBox,
       [](PropertyFields& f) {
         // Quotes inside an expression are part of its text and are accepted.
         f.caption = "Title$ + \"x\"";
         f.expression = true;
       },
       PropertyField::kNone},
      {"comma in an expression", kText,
       [](PropertyFields& f) {
         f.caption = "Mid$(a, 1)";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"apostrophe in an expression", kOptionButton,
       [](PropertyFields& f) {
         f.caption = "a 'b";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"underscore in an expression", kPushButton,
       [](PropertyFields& f) {
         f.caption = "my_caption$";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"two blanks in an expression", kText,
       [](PropertyFields& f) {
         f.caption = "a  b";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"comment", kTextBox, [](PropertyFields& f) { f.comment = "the user's name, first"; },
       PropertyField::kNone},
      {"underscore in a comment", kText, [](PropertyFields& f) { f.comment = "see a_b"; },
       PropertyField::kComment},
      {"list entries", kListBox,
       [](PropertyFields& f) {
         // List entries are held one per CR LF line and written joined by \t, as the apply test's
         // list statement shows, so quotes and breaks in literal entries read back.
         f.caption = "red\r\ngreen \"x\"";
         f.name = "colours";
       },
       PropertyField::kNone},
      {"a typed \\t in a list entry", kDropListBox,
       [](PropertyFields& f) {
         // A typed backslash followed by t would read back as an entry break, so the edit is
         // refused.
         f.caption = "a\\tb";
         f.name = "l";
       },
       PropertyField::kCaption},
      {"a list expression of two lines", kStaticComboBox,
       [](PropertyFields& f) {
         // An expression is written on one statement line, so a list expression of two lines is
         // refused.
         f.caption = "a$\r\nb$";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"picture file", kPicture, [](PropertyFields& f) { f.caption = "C:\\art\\my_logo.bmp"; },
       PropertyField::kNone},
      {"option group", kOptionButton, [](PropertyFields& f) { f.optionGroup = "sizes"; },
       PropertyField::kNone},
      {"underscore in an option group (written quoted)", kOptionButton,
       [](PropertyFields& f) { f.optionGroup = "font_sizes"; }, PropertyField::kNone},
      {"underscore in a list's name", kDropListBox, [](PropertyFields& f) { f.name = "my_list"; },
       PropertyField::kName},
      {"underscore in the dialog box's name (written quoted)", kDialogBox,
       [](PropertyFields& f) { f.name = "My_Dialog"; }, PropertyField::kNone},
      {"dialog function", kDialogBox, [](PropertyFields& f) { f.dialogFunction = "DlgFunc"; },
       PropertyField::kNone},
      {"underscore in the dialog function", kDialogBox,
       [](PropertyFields& f) { f.dialogFunction = "Dlg_Func"; }, PropertyField::kDialogFunction},
      {"underscore in the button group (written quoted)", kDialogBox,
       [](PropertyFields& f) { f.buttonGroup = "my_buttons"; }, PropertyField::kNone},
      {"dialog caption with a comma as expression", kDialogBox,
       [](PropertyFields& f) {
         f.caption = "a, b";
         f.expression = true;
       },
       PropertyField::kCaption},
      {"dialog caption literal", kDialogBox,
       [](PropertyFields& f) { f.caption = "Tom's _dialog_, \"1\""; }, PropertyField::kNone},
      {"the dialog box's comment is never written", kDialogBox,
       [](PropertyFields& f) { f.comment = "note"; }, PropertyField::kNone},
  };
  // Every row starts from a freshly made element, so the opened fields are its defaults and only
  // the edited field differs.
  for (const auto& c : cases) {
    auto element = Made(c.kind);
    PropertyFields opened = FieldsOf(*element);
    PropertyFields edited = opened;
    c.edit(edited);
    EXPECT_EQ(c.refused, CheckReadsBack(*element, opened, edited, kUnits)) << c.what;
  }
}

TEST(PropertyReadBack, WhatDidNotReadBackBeforeIsNotHeldAgainstAnotherEdit) {
  // A name kept from before that does not read back (an "_" in it) does not stop
  // the caption from being changed; the name stays as it was.
  auto option = Made(kOptionButton);
  // The name is set on the element before FieldsOf, so it counts as what the dialog opened with.
  option->name = "a_b";
  PropertyFields opened = FieldsOf(*option);
  PropertyFields edited = opened;
  edited.caption = "Large";
  EXPECT_EQ(PropertyField::kNone, CheckReadsBack(*option, opened, edited, kUnits));
  // Another name with an "_" is a new fault of the edit.
  edited.name = "c_d";
  EXPECT_EQ(PropertyField::kName, CheckReadsBack(*option, opened, edited, kUnits));
}

// Index 1 and 2 show the fixed OK and Cancel texts with the caption disabled. Index 0 restores
// whatever the dialog opened with, including the expression flag.
TEST(PropertyPushType, SwitchShowsFixedTextsOrWhatTheDialogOpenedWith) {
  PropertyFields opened;
  opened.caption = "Go";
  opened.name = "go";
  opened.expression = true;
  const struct {
    int index;
    const char* caption;
    const char* name;
    bool expression, enabled;
  } cases[] = {{0, "Go", "go", true, true},
               {1, "OK", "okButton", false, false},
               {2, "Cancel", "cancelButton", false, false}};
  for (const auto& c : cases) {
    PushTypeView v = PushTypeSwitch(c.index, opened);
    EXPECT_EQ(c.caption, v.caption) << c.index;
    EXPECT_EQ(c.name, v.name) << c.index;
    EXPECT_EQ(c.expression, v.expression) << c.index;
    EXPECT_EQ(c.enabled, v.captionEnabled) << c.index;
  }
  // The loop relies on kPushButton through kCancelButton being consecutive; each kind must map to
  // an index and back to itself.
  for (int kind = kPushButton; kind <= kCancelButton; ++kind)
    EXPECT_EQ(kind, PushKindOfIndex(PushIndexOfKind(kind)));
}

// In this table, types 0 and 3 go with the file and clipboard sources, and 16 more sets
// error-if-missing, so 19 is the clipboard with the error. FieldsOf must split each type, and
// PictureTypeOf must rebuild it from the two fields.
TEST(PropertyPicture, SourceAndTypeBits) {
  const struct {
    int type, source;
    bool error;
  } cases[] = {{0, kSourceFile, false},
               {3, kSourceClipboard, false},
               {16, kSourceFile, true},
               {19, kSourceClipboard, true}};
  for (const auto& c : cases) {
    auto p = MakeControlData(kPicture);
    InitControlDefaults(*p, kPicture, 1, "");
    p->pictureType = c.type;
    PropertyFields f = FieldsOf(*p);
    EXPECT_EQ(c.source, f.source) << c.type;
    EXPECT_EQ(c.error, f.errorIfMissing) << c.type;
    EXPECT_EQ(c.type, PictureTypeOf(c.source, c.error));
  }
}

// OK writes the fields into the element; the statement written then says it and
// reads back the same.
struct ApplyCase {
  const char* what;
  int kind;
  void (*edit)(PropertyFields&);
  const char* statement;  // the element's statement after OK
};

class PropertyApply : public ::testing::TestWithParam<ApplyCase> {};

// ApplyFields writes the edited fields into the element, and GetDefinition produces its statement
// in kUnits; for controls the statement must also survive a read and a write unchanged.
TEST_P(PropertyApply, WritesTheElementAndReadsBack) {
  const ApplyCase& k = GetParam();
  auto c = MakeControlData(k.kind);
  InitControlDefaults(*c, k.kind, 1, "optionGroup1");
  // With base units 6 and 13 this rectangle is written as 8, 8, 40, 16: 12·4/6 = 8 and 60·4/6 = 40
  // across, 13·8/13 = 8 and 26·8/13 = 16 down.
  c->rect = PixelRect{12, 13, 60, 26};
  PropertyFields f = FieldsOf(*c);
  k.edit(f);
  ApplyFields(*c, f);
  std::string written = GetDefinition(*c, kUnits);
  EXPECT_EQ(k.statement, written);
  // Only control statements go through ReadAndWrite; the dialog box's statement is the head of a
  // block, ending after its Caption line, and is compared as written.
  if (k.kind != kDialogBox) {
    EXPECT_EQ(written + "\r\n", test::ReadAndWrite(written + "\r\n"));
  }
}

// The expected statements show what ApplyFields drops or rewrites. A text box ignores its caption,
// and a push button switched to Cancel takes the fixed caption-less form. An option group does not
// appear in the statement, a clipboard picture writes an empty file name and type 19, and a file
// path has its backslashes doubled.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyApply,
    ::testing::Values(
        ApplyCase{"label with quotes and comment", kText,
                  [](PropertyFields& f) {
                    f.caption = "say \"hi\"";
                    f.name = "greeting";
                    f.comment = "shown first";
                  },
                  "Text 8, 8, 40, 16, \"say \"\"hi\"\"\", .greeting  'shown first"},
        ApplyCase{"check box as expression", kCheckBox,
                  [](PropertyFields& f) {
                    f.caption = "Title$";
                    f.expression = true;
                  },
                  "CheckBox 8, 8, 40, 16, Title$, .checkBox1"},
        ApplyCase{"text box no echo, caption ignored", kTextBox,
                  [](PropertyFields& f) {
                    f.noEcho = true;
                    f.name = "pw";
                    f.caption = "ignored";
                  },
                  "TextBox NoEcho 8, 8, 40, 16, .pw"},
        ApplyCase{"push button to Cancel", kPushButton,
                  [](PropertyFields& f) {
                    f.caption = "Stop";
                    f.typeIndex = 2;
                  },
                  "CancelButton 8, 8, 40, 16, .cancelButton"},
        ApplyCase{"push button stays Standard", kPushButton,
                  [](PropertyFields& f) {
                    f.caption = "Run";
                    f.name = "run";
                  },
                  "Button 8, 8, 40, 16, \"Run\", .run"},
        ApplyCase{"OK button to Standard keeps caption and name", kOkButton,
                  [](PropertyFields& f) { f.typeIndex = 0; },
                  "Button 8, 8, 40, 16, \"OK\", .okButton"},
        ApplyCase{"option button group", kOptionButton,
                  [](PropertyFields& f) {
                    f.caption = "Small";
                    f.optionGroup = "sizes";
                  },
                  "OptionButton 8, 8, 40, 16, \"Small\", .optionButton1"},
        ApplyCase{"list contents", kListBox,
                  [](PropertyFields& f) { f.caption = "one\r\ntwo \"2\""; },
                  "ListBox 8, 8, 40, 16, \"one\\ttwo \"\"2\"\"\", .listBox1"},
        ApplyCase{"picture to clipboard with error", kPicture,
                  [](PropertyFields& f) {
                    f.caption = "c:\\a.bmp";
                    f.source = kSourceClipboard;
                    f.errorIfMissing = true;
                    f.expression = true;
                  },
                  "Picture 8, 8, 40, 16, \"\", 19, .picture1"},
        ApplyCase{"picture file", kPicture, [](PropertyFields& f) { f.caption = "c:\\art\\a.bmp"; },
                  "Picture 8, 8, 40, 16, \"c:\\\\art\\\\a.bmp\", 0, .picture1"},
        ApplyCase{"dialog box", kDialogBox,
                  [](PropertyFields& f) {
                    f.caption = "Pick \"one\"";
                    f.name = "Picker";
                    f.dialogFunction = "PickFn";
                    f.buttonGroup = "btns";
                  },
                  "\tBegin Dialog Picker 40, 16 ,.PickFn\r\n\t\tCaption \"Pick \"\"one\"\"\""}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // description becomes '_'. The cast keeps isalnum defined for bytes above 127.
      std::string n;
      for (const char* p = info.param.what; *p; ++p)
        n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return n;
    });

// Neither group shows in a statement, so this checks them on the element itself; a freshly made
// box opens with the button group "buttons".
TEST(PropertyApplyExtras, DialogBoxGroupsAndOptionGroupOnTheElement) {
  auto box = MakeControlData(kDialogBox);
  InitControlDefaults(*box, kDialogBox, 0, "");
  PropertyFields f = FieldsOf(*box);
  EXPECT_EQ("buttons", f.buttonGroup);
  f.buttonGroup = "choice";
  ApplyFields(*box, f);
  // The button group lives on DlgBoxData, so the element is cast to the dialog box type to read
  // it.
  EXPECT_EQ("choice", static_cast<DlgBoxData&>(*box).buttonGroup);

  auto option = MakeControlData(kOptionButton);
  InitControlDefaults(*option, kOptionButton, 1, "first");
  f = FieldsOf(*option);
  EXPECT_EQ("first", f.optionGroup);
  f.optionGroup = "second";
  ApplyFields(*option, f);
  EXPECT_EQ("second", option->optionGroup);
}

// OptionGroupsOf lists each option button's group once, in order of first appearance, with case
// kept: "b", "a", "B". The check box adds nothing.
TEST(PropertyOptionGroups, DistinctInListOrderCaseKept) {
  DlgModel m;
  m.controls.push_back(MakeControlData(kDialogBox));
  InitControlDefaults(*m.controls.back(), kDialogBox, 0, "");
  const struct {
    int kind;
    const char* group;
  } controls[] = {{kOptionButton, "b"},
                  {kCheckBox, ""},
                  {kOptionButton, "a"},
                  {kOptionButton, "b"},
                  {kOptionButton, "B"}};
  // Each control gets its own number, starting at 1.
  int n = 1;
  for (const auto& c : controls) {
    m.controls.push_back(MakeControlData(c.kind));
    InitControlDefaults(*m.controls.back(), c.kind, n++, c.group);
  }
  EXPECT_EQ((std::vector<std::string>{"b", "a", "B"}), OptionGroupsOf(m));
}

// The title fills "%1", and a title longer than 64 characters is cut to its first 64.
TEST(PropertyHelp, KeywordIsTheTitleCutTo64) {
  EXPECT_EQ("Label Configuration", HelpKeywordOf("%1", "Label Configuration"));
  EXPECT_EQ(std::string(64, 't'), HelpKeywordOf("%1", std::string(80, 't')));
}

}  // namespace
