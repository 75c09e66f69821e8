#pragma once
// The texts of the dialog editor that the portable core needs: default captions and
// names, the expression marker, and the reader's messages, each with its string id.
// The window layer's string table carries the same ids and texts.
#include <string>
#include <vector>

namespace qx::dlg {

enum StringId : int {
  kIdsOk = 219,                  // "OK"
  kIdsCancel = 220,              // "Cancel"
  kIdsOkName = 223,              // "okButton"
  kIdsCancelName = 224,          // "cancelButton"
  kIdsOptionGroup1 = 225,        // "optionGroup1"
  kIdsExpression = 1050,         // "<Expression>"
  kIdsSyntaxError = 61230,       // syntax error question, %1 first word, %2 rest
  kIdsNestingError = 61231,      // nested "Begin Dialog"
  kIdsNoPicture = 61237,         // "No Picture!"
  kIdsButtonName = 61264,        // "button"
  kIdsButtonCaption = 61265,     // "Button"
  kIdsOptionName = 61266,        // "optionButton"
  kIdsOptionCaption = 61267,     // "Option"
  kIdsCheckBoxName = 61268,      // "checkBox"
  kIdsCheckBoxCaption = 61269,   // "Check Box"
  kIdsDialogCaption = 61270,     // "Dialog Box"
  kIdsDialogName = 61271,        // "UserDialog"
  kIdsButtonGroup = 61272,       // "buttons"
  kIdsListBoxName = 61273,       // "listBox"
  kIdsComboBoxName = 61274,      // "comboBox"
  kIdsDropListBoxName = 61275,   // "dropListBox"
  kIdsDropComboBoxName = 61276,  // "dropComboBox"
  kIdsTextBoxName = 61277,       // "textBox"
  kIdsLabelCaption = 61278,      // "Label"
  kIdsLabelName = 61279,         // "label"
  kIdsGroupName = 61280,         // "group"
  kIdsGroupCaption = 61281,      // "Group"
  kIdsPictureName = 61282,       // "picture"
};

// The text of a string id of this table; "" for an id it does not hold.
const char* DialogString(int id);

// Replaces "%1", "%2", ... (one digit) by the arguments in one pass, so text coming
// from an argument is never scanned again. A placeholder without an argument is
// replaced by nothing; "%" before anything else stays as it is.
std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& args);

}  // namespace qx::dlg
