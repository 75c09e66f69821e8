#pragma once
// The portable half of the property dialogs: which template an element uses, the
// values its fields show when the dialog opens, what OK writes back into the
// element, the field limits, quote escaping of literal texts, the rule for names,
// the push button type and picture source switches, and the help keyword.
#include <string>
#include <vector>

#include "core/dialog/ControlData.h"
#include "core/dialog/DialogUnits.h"

namespace qx::dlg {

// Property dialog templates.
enum PropertyTemplate : int {
  kTemplateGeneric = 101,
  kTemplateTextBox = 108,
  kTemplatePushButton = 109,
  kTemplateListBox = 110,
  kTemplateOptionButton = 111,
  kTemplateDialogBox = 112,
  kTemplatePicture = 113,
};

// The template of an element kind.
int PropertyTemplateOf(int kind);

// Field limits in characters.
constexpr int kMaxCaptionField = 1024;  // caption, list contents
constexpr int kMaxFileNameField = 260;  // picture file name
constexpr int kMaxNameField = 40;       // name, dialog function, button group, option group
// The dialog box's name is read back with at most 39 characters, so its field takes no more.
constexpr int kMaxDialogNameField = static_cast<int>(kMaxDialogName);
constexpr int kMaxCommentField = 150;

// Picture sources of the "Source" list.
enum PictureSource : int { kSourceFile = 0, kSourceClipboard = 1 };

// The values of a property dialog's fields. Texts are as the user sees them: a
// literal caption (contents, file name) shows its quotes single, an expression
// exactly as written.
struct PropertyFields {
  std::string caption;  // caption, list contents (CR LF between entries) or file name
  std::string name;
  std::string comment;
  bool expression = false;
  bool noEcho = false;          // text box
  int typeIndex = 0;            // push button: 0 Standard, 1 OK, 2 Cancel
  int source = 0;               // picture: kSourceFile or kSourceClipboard
  bool errorIfMissing = false;  // picture: type bit 16
  std::string optionGroup;      // option button
  std::string buttonGroup;      // dialog box
  std::string dialogFunction;   // dialog box
};

// What the dialog shows when it opens for `element`.
PropertyFields FieldsOf(const DlgControlData& element);

// OK: writes the fields into the element as its class takes them. A push button
// gets its kind from the type index last (SetKind), a picture its type from the
// source and the error check box; a picture switched to the clipboard loses its
// file name.
void ApplyFields(DlgControlData& element, const PropertyFields& fields);

// Literal texts are kept as they are written between quotes, with each quote
// doubled. EscapeQuotes doubles every quote; UnescapeQuotes makes each doubled pair
// single again (a lone quote stays).
std::string EscapeQuotes(const std::string& text);
std::string UnescapeQuotes(const std::string& text);

// A name of the dialect: a letter or "_", then letters, digits and "_", at most
// kMaxIdentifier characters.
constexpr size_t kMaxIdentifier = 200;
bool IsIdentifier(const std::string& name);

// Which name field OK refuses, if any.
enum class NameField { kNone, kName, kOptionGroup, kButtonGroup, kDialogFunction };

// Checks the name fields of an element's dialog: each must be an identifier (the
// dialog function may also be empty). A value the dialog opened with is taken as it
// is, so names read from quoted text stay as they were.
NameField CheckNames(const DlgControlData& element, const PropertyFields& opened,
                     const PropertyFields& edited);

// The fields of a property dialog that OK may refuse because their text would not
// come back unchanged from the definition text.
enum class PropertyField {
  kNone,
  kCaption,  // caption, list contents or picture file name
  kName,
  kComment,
  kOptionGroup,
  kButtonGroup,
  kDialogFunction,
  kOther,  // a class option (kind, no-echo flag, picture type)
};

// Writes the element as OK would leave it, as Copy writes it in a whole block
// (with the "OptionGroup" or "ButtonGroup" statement that goes with it), and reads
// that text back. Returns the first
// edited field that does not read back as entered: an "_" outside quotes continues
// the line, and in an expression a "," ends the item and a "'" starts a comment.
// Fields that did not read back already as the dialog opened are not held against
// the edit, so an element read from unusual text can still be changed elsewhere.
PropertyField CheckReadsBack(const DlgControlData& element, const PropertyFields& opened,
                             const PropertyFields& edited, const DialogUnits& units);

// Push button type list: index 0, 1, 2 <-> kind 1, 2, 3.
int PushKindOfIndex(int index);
int PushIndexOfKind(int kind);

// The fields a push button type switch shows: OK and Cancel their fixed caption and
// name with no expression; Standard what the dialog opened with.
struct PushTypeView {
  std::string caption;
  std::string name;
  bool expression = false;
  bool captionEnabled = true;  // caption, its label and the expression check box
};
PushTypeView PushTypeSwitch(int index, const PropertyFields& opened);

// The picture source a type shows, and the type the dialog's choices give.
int PictureSourceOf(int pictureType);
int PictureTypeOf(int source, bool errorIfMissing);

// Every distinct option group of the list's option buttons, in list order; names
// differing only in case are distinct.
std::vector<std::string> OptionGroupsOf(const DlgModel& model);

// The help keyword of a dialog: its title, at most 64 characters, put into the
// pattern of string 1049 ("%1").
std::string HelpKeywordOf(const std::string& pattern, const std::string& title);

}  // namespace qx::dlg
