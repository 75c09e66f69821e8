/*
 * Maps string ids to the built-in English texts by searching a fixed table, and expands numbered
 * placeholders in message patterns such as the syntax-error question.
 */
#include "core/dialog/DialogStrings.h"

namespace qx::dlg {

namespace {
struct Entry {
  int id;
  const char* text;
};
const Entry kStrings[] = {
    {kIdsOk, "OK"},
    {kIdsCancel, "Cancel"},
    {kIdsOkName, "okButton"},
    {kIdsCancelName, "cancelButton"},
    {kIdsOptionGroup1, "optionGroup1"},
    {kIdsExpression, "<Expression>"},
    {kIdsSyntaxError, "Syntax error while parsing this line:\n\n%1 %2\n\nDo you wish to continue?"},
    {kIdsNestingError, "Syntax error. Dialog definitions cannot be nested."},
    {kIdsNoPicture, "No Picture!"},
    {kIdsButtonName, "button"},
    {kIdsButtonCaption, "Button"},
    {kIdsOptionName, "optionButton"},
    {kIdsOptionCaption, "Option"},
    {kIdsCheckBoxName, "checkBox"},
    {kIdsCheckBoxCaption, "Check Box"},
    {kIdsDialogCaption, "Dialog Box"},
    {kIdsDialogName, "UserDialog"},
    {kIdsButtonGroup, "buttons"},
    {kIdsListBoxName, "listBox"},
    {kIdsComboBoxName, "comboBox"},
    {kIdsDropListBoxName, "dropListBox"},
    {kIdsDropComboBoxName, "dropComboBox"},
    {kIdsTextBoxName, "textBox"},
    {kIdsLabelCaption, "Label"},
    {kIdsLabelName, "label"},
    {kIdsGroupName, "group"},
    {kIdsGroupCaption, "Group"},
    {kIdsPictureName, "picture"},
};
}  // namespace

const char* DialogString(int id) {
  // Linear search in which the first entry with the id wins. An unknown id gives "", so
  // `InitControlDefaults` then leaves the caption or name empty.
  for (const Entry& e : kStrings) {
    if (e.id == id) return e.text;
  }
  return "";
}

std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // Only '1'..'9' make a placeholder. A '%' at the end, or before any other character (including
    // '0'), is copied as it is.
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      // Example: "%1 %2" with args {"Begin", "x"} yields "Begin x". "%3" with two arguments adds
      // nothing.
      size_t n = static_cast<size_t>(pattern[i + 1] - '1');
      if (n < args.size()) out += args[n];
      // Skips the digit. The argument text was appended to `out`, so it is never scanned for
      // placeholders.
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qx::dlg
