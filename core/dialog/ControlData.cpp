/*
 * Holds the class table and the statement keyword look-up, fills a control record with its class
 * defaults, and keeps the design surface's control list. `ClassOf` indexes the table by kind and
 * falls back to a base row, and `InitControlDefaults` copies a row into a record. `NumberInName`
 * and `NextNumber` together choose a fresh default number from both the stored numbers and the
 * names. `Remove` and `Clear` keep `selection`, which holds raw pointers owned by `controls`,
 * consistent with the list.
 */
#include "core/dialog/ControlData.h"

#include <algorithm>

#include "core/dialog/DialogStrings.h"
#include "core/dialog/Properties.h"

namespace qx::dlg {

namespace {

// Indexed directly by kind, so the rows must stay in the order of the Kind values 0..13.
const ControlClass kClasses[kKindCount] = {
    // kind, class, keyword, caption, name, numbered, w, h, configTitle, marker, mask,
    // container, groupSelectable
    {kDialogBox, "CDlgBox", "Begin Dialog", kIdsDialogCaption, kIdsDialogName, false, 250, 200, 0,
     "", kHandlesDialogBox, true, false},
    {kPushButton, "CPushButtonCtrl", "Button", kIdsButtonCaption, kIdsButtonName, true, 45, 14, 0,
     "   '", kHandlesAll, false, true},
    {kOkButton, "CPushButtonCtrl", "OKButton", kIdsOk, kIdsOkName, false, 45, 14, 0, "   '",
     kHandlesAll, false, true},
    {kCancelButton, "CPushButtonCtrl", "CancelButton", kIdsCancel, kIdsCancelName, false, 45, 14, 0,
     "   '", kHandlesAll, false, true},
    {kOptionButton, "COptionButtonCtrl", "OptionButton", kIdsOptionCaption, kIdsOptionName, true,
     45, 11, 0, "   '", kHandlesAll, false, true},
    {kCheckBox, "CCheckBoxCtrl", "CheckBox", kIdsCheckBoxCaption, kIdsCheckBoxName, true, 45, 11,
     61209, "   '", kHandlesAll, false, true},
    {kGroupBox, "CGroupCtrl", "GroupBox", kIdsGroupCaption, kIdsGroupName, true, 75, 50, 61214,
     "  '", kHandlesAll, true, true},
    {kText, "CTextCtrl", "Text", kIdsLabelCaption, kIdsLabelName, true, 45, 14, 61211, "  '",
     kHandlesAll, false, true},
    {kTextBox, "CEditCtrl", "TextBox", 0, kIdsTextBoxName, true, 45, 14, 0, "   '", kHandlesAll,
     false, true},
    {kListBox, "CListBoxCtrl", "ListBox", 0, kIdsListBoxName, true, 60, 40, 61212, "  '",
     kHandlesAll, false, true},
    {kStaticComboBox, "CComboBoxCtrl", "StaticComboBox", 0, kIdsComboBoxName, true, 60, 40, 61213,
     "  '", kHandlesAll, false, true},
    {kDropComboBox, "CDropComboBoxCtrl", "DropComboBox", 0, kIdsDropComboBoxName, true, 60, 40,
     61235, "  '", kHandlesAll, false, true},
    {kDropListBox, "CDropListBoxCtrl", "DropListBox", 0, kIdsDropListBoxName, true, 60, 40, 61234,
     "  '", kHandlesAll, false, true},
    {kPicture, "CPictureCtrl", "Picture", 0, kIdsPictureName, true, 40, 30, 61236, "  '",
     kHandlesAll, false, true},
};

// Returned by `ClassOf` for any kind outside 0..13, including kStatement, which equals kKindCount.
const ControlClass kBaseClass = {
    -1,    "CDlgControl", "<UNDEFINED KEYWORD!>", 0, 0, false, 20, 10, 0, "", kHandlesAll,
    false, true};

// The first matching entry wins, so "ComboBox" and "DropComboBox" both give kDropComboBox, and the
// four kStatement words share one code.
struct Statement {
  const char* keyword;
  int kind;
};
// Searched in this order; ends at the entry with no name.
const Statement kStatements[] = {
    {"Caption", kStatement},
    {"ButtonGroup", kStatement},
    {"OptionGroup", kStatement},
    {"End", kStatement},
    {"Begin", kDialogBox},
    {"Button", kPushButton},
    {"OKButton", kOkButton},
    {"CANCELButton", kCancelButton},
    {"OptionButton", kOptionButton},
    {"CheckBox", kCheckBox},
    {"GroupBox", kGroupBox},
    {"Text", kText},
    {"TextBox", kTextBox},
    {"ListBox", kListBox},
    {"StaticComboBox", kStaticComboBox},
    {"ComboBox", kDropComboBox},
    {"DropComboBox", kDropComboBox},
    {"DropListBox", kDropListBox},
    {"Picture", kPicture},
    {nullptr, kStatement},
};

// Upper-cases ASCII letters only, and both strings must end together: "end" equals "End", but
// "Ended" does not, because the loop stops at i = 3 while a.size() is 5.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

const ControlClass& ClassOf(int kind) {
  if (kind < 0 || kind >= kKindCount) return kBaseClass;
  return kClasses[kind];
}

// Linear scan up to the entry with a null keyword.
int LookUpStatement(const std::string& word) {
  for (const Statement* s = kStatements; s->keyword != nullptr; ++s) {
    if (EqualNoCase(word, s->keyword)) return s->kind;
  }
  return -1;
}

std::string DlgControlData::DisplayText() const {
  // A literal caption is kept with its quotes doubled, as it is written.
  return expression ? std::string(DialogString(kIdsExpression)) : UnescapeQuotes(caption);
}

void DlgControlData::SetKind(int k) {
  // Only a push button changes kind, and only to another of kinds 1..3.
  if (!IsPushButton() || k == kind || k < kPushButton || k > kCancelButton) return;
  kind = k;
  keyword = ClassOf(k).keyword;
  if (k == kPushButton) return;  // caption and name stay
  // For OK or Cancel the caption becomes "OK" or "Cancel" and the name "okButton" or
  // "cancelButton", and any expression flag is dropped.
  caption = DialogString(ClassOf(k).captionId);
  name = DialogString(ClassOf(k).nameId);
  expression = false;
}

// Overwrites every field from the class row, so it also resets a reused record. Example: kCheckBox
// with number 3 gives the caption "Check Box" and the name "checkBox3".
void InitControlDefaults(DlgControlData& c, int kind, int number, const std::string& optionGroup,
                         const FrameMetrics& m) {
  const ControlClass& cls = ClassOf(kind);
  c.kind = kind;
  c.number = number;
  c.configTitle = cls.configTitle;
  c.caption = cls.captionId ? DialogString(cls.captionId) : "";
  c.name = cls.nameId ? DialogString(cls.nameId) : "";
  if (cls.numberedName) c.name += std::to_string(number);
  c.comment.clear();
  c.expression = false;
  c.keyword = cls.keyword;
  c.handleMask = cls.handleMask;
  c.container = cls.container;
  c.groupSelectable = cls.groupSelectable;
  // With the default metrics this is 10 x 10. The list family instead gets 2 * (1 + 16) = 34 in
  // each direction.
  c.minWidth = 2 * m.cxFrame + 2;
  c.minHeight = 2 * m.cyFrame + 2;
  if (c.IsListFamily()) {
    c.minWidth = 2 * (m.cxBorder + m.cxVScroll);
    c.minHeight = 2 * (m.cyHScroll + m.cyBorder);
  }
  c.noEcho = false;
  c.pictureType = kPictureFromFile;
  // Any other kind gets an empty group, whatever was passed.
  c.optionGroup = kind == kOptionButton ? optionGroup : "";
  if (kind == kDialogBox) {
    c.rect = PixelRect{0, 0, cls.defaultWidth, cls.defaultHeight};
    // The button group and dialog function are set only when the record really is a DlgBoxData, as
    // `MakeControlData` creates for kind 0.
    if (auto* box = dynamic_cast<DlgBoxData*>(&c)) {
      box->buttonGroup = DialogString(kIdsButtonGroup);
      box->dialogFunction.clear();
    }
  }
}

// Example for kCheckBox: "CheckBox12" gives 12, while "checkBox012", "checkBox" and "checkBox1a"
// give 0.
int NumberInName(const std::string& name, int kind) {
  const ControlClass& cls = ClassOf(kind);
  // OK, Cancel and the dialog box have no numbered name and always give 0.
  if (!cls.numberedName || cls.nameId == 0) return 0;
  const char* stem = DialogString(cls.nameId);
  size_t i = 0;
  for (; stem[i] != '\0'; ++i) {
    if (i >= name.size()) return 0;
    unsigned char x = static_cast<unsigned char>(name[i]);
    unsigned char y = static_cast<unsigned char>(stem[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return 0;
  }
  // Digits only, no leading zero, at most 9 of them (fits an int).
  size_t digits = name.size() - i;
  // At most 9 digits keeps n at or below 999999999, below INT_MAX.
  if (digits == 0 || digits > 9 || name[i] == '0') return 0;
  int n = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Only default-constructs the record; the class-table values come from `InitControlDefaults`.
std::unique_ptr<DlgControlData> MakeControlData(int kind) {
  if (kind == kDialogBox) return std::make_unique<DlgBoxData>();
  return std::make_unique<DlgControlData>();
}

std::string DlgModel::DefaultOptionGroup() {
  return DialogString(kIdsOptionGroup1);
}

// Null when the list is empty or its first entry is not a DlgBoxData.
DlgBoxData* DlgModel::dialogBox() const {
  if (controls.empty()) return nullptr;
  return dynamic_cast<DlgBoxData*>(controls.front().get());
}

bool DlgModel::IsSelected(const DlgControlData* c) const {
  return std::find(selection.begin(), selection.end(), c) != selection.end();
}

// Marks every number in use and returns the first gap. Example: a dialog box plus buttons named
// "button1" and "button3" mark 1 and 3, so the result is 2.
int DlgModel::NextNumber(int kind) const {
  // n <= list size + 1 always works, so the search is bounded.
  std::vector<bool> used(controls.size() + 2, false);
  // Numbers outside 1..used.size()-1 are ignored, and so is the 0 that `NumberInName` returns for
  // other names.
  auto take = [&used](int n) {
    if (n >= 1 && static_cast<size_t>(n) < used.size()) used[static_cast<size_t>(n)] = true;
  };
  for (size_t i = 0; i < controls.size(); ++i) {
    const DlgControlData& c = *controls[i];
    // Entry 0 is the dialog box, so its number is not counted, though its name still is.
    if (i >= 1 && c.kind == kind) take(c.number);
    // Tested against `kind`, not c.kind, so an element of any class named "button4" blocks 4 for
    // push buttons.
    take(NumberInName(c.name, kind));
  }
  int n = 1;
  while (used[static_cast<size_t>(n)]) ++n;
  return n;
}

void DlgModel::Clear() {
  // The selection points into `controls`, so it is emptied together with the list.
  selection.clear();
  controls.clear();
  currentOptionGroup = DefaultOptionGroup();
}

void DlgModel::SelectDialogBox() {
  selection.clear();
  // Leaves the selection empty when there is no dialog box.
  if (DlgBoxData* box = dialogBox()) selection.push_back(box);
}

void DlgModel::Remove(DlgControlData* c) {
  // The null check keeps `Remove(nullptr)` from clearing a list whose `dialogBox()` is also null.
  if (c != nullptr && c == dialogBox()) {  // the dialog box takes all controls with it
    Clear();
    return;
  }
  // The pointer leaves the selection before its record is destroyed, so no selected pointer is
  // left dangling.
  selection.erase(std::remove(selection.begin(), selection.end(), c), selection.end());
  for (auto it = controls.begin(); it != controls.end(); ++it) {
    if (it->get() == c) {
      // Erasing the unique_ptr destroys the record, and the loop returns at once because the
      // iterator is no longer valid.
      controls.erase(it);
      return;
    }
  }
}

}  // namespace qx::dlg
