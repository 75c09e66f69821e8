#pragma once
// The control model of the dialog editor without windows: the class table, the data
// every element of the dialog box carries, and the control list of the design
// surface with its numbering, current option group and selection.
//
// The window layer wraps these records: each CDlgControl window class holds (or
// derives from) a DlgControlData, the dialog box a DlgBoxData, and the view owns a
// DlgModel. Rectangles are kept here in pixels relative to the dialog box's client
// area; the window layer keeps them in step with the windows (for the drop-down
// classes the rectangle includes the dropped-down list, as GetRect does).
#include <memory>
#include <string>
#include <vector>

namespace qx::dlg {

// Kind codes of the statement table; 0..13 are also the kinds of the elements.
enum Kind : int {
  kDialogBox = 0,
  kPushButton = 1,
  kOkButton = 2,
  kCancelButton = 3,
  kOptionButton = 4,
  kCheckBox = 5,
  kGroupBox = 6,
  kText = 7,
  kTextBox = 8,
  kListBox = 9,
  kStaticComboBox = 10,
  kDropComboBox = 11,
  kDropListBox = 12,
  kPicture = 13,
  kStatement = 14,  // "Caption", "ButtonGroup", "OptionGroup", "End"
  kKindCount = 14,  // element kinds are 0 .. kKindCount-1
};

// Picture type bits.
enum PictureType : int {
  kPictureFromFile = 0,
  kPictureFromClipboard = 3,
  kPictureErrorIfMissing = 16,
};

// Handle mask bits (one per resize handle of the design surface).
enum HandleBit : int {
  kHandleLeft = 1,
  kHandleRight = 2,
  kHandleTop = 4,
  kHandleTopLeft = 8,
  kHandleTopRight = 16,
  kHandleBottom = 32,
  kHandleBottomLeft = 64,
  kHandleBottomRight = 128,
  kHandlesAll = 255,
  kHandlesDialogBox = kHandleRight | kHandleBottom | kHandleBottomRight,  // 162
};

// One row of the class table.
struct ControlClass {
  int kind;
  const char* className;  // the window layer's class, e.g. "CPushButtonCtrl"
  const char* keyword;    // statement keyword written for the element
  int captionId;          // string id of the default caption, 0 = empty
  int nameId;             // string id of the default name (stem), 0 = empty
  bool numberedName;      // the default name is the stem followed by the number
  int defaultWidth;       // dialog units (the dialog box: pixels of the new window)
  int defaultHeight;
  int configTitle;            // string id of the property dialog's title, 0 = its own
  const char* commentMarker;  // written in front of a comment
  int handleMask;
  bool container;        // lies under other controls for hit testing
  bool groupSelectable;  // may join a selection of several and be moved
};

// The class of an element kind 0..13; kinds outside give the row of the base class
// (keyword "<UNDEFINED KEYWORD!>", 20 x 10).
const ControlClass& ClassOf(int kind);

// Statement look-up: the kind code of a statement keyword, compared without regard
// to case in table order; -1 when the word is not a statement keyword.
int LookUpStatement(const std::string& word);

// A rectangle in pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Smallest sizes that resizing may give depend on system metrics; the window layer
// passes the real ones.
struct FrameMetrics {
  int cxFrame = 4, cyFrame = 4;
  int cxBorder = 1, cyBorder = 1;
  int cxVScroll = 16, cyHScroll = 16;
};

struct DlgControlData {
  virtual ~DlgControlData() = default;

  int kind = -1;   // 0..13 once initialised
  int number = 0;  // serial number of the default name, >= 1 for controls
  int configTitle = 0;
  std::string caption;      // list boxes: entries with CR LF between; picture: file name
  std::string name;         // identifier without the leading "."
  std::string comment;      // without the quote, at most kMaxComment characters
  bool expression = false;  // caption is an expression of the dialect
  std::string keyword = "<UNDEFINED KEYWORD!>";
  int handleMask = kHandlesAll;
  int minWidth = 0;  // pixels
  int minHeight = 0;
  bool container = false;
  bool groupSelectable = true;
  PixelRect rect;  // relative to the dialog box's client area; the dialog
                   // box itself: x, y unused, width/height of its client area

  // Per class.
  bool noEcho = false;  // text box: written as "NoEcho"
  int pictureType = kPictureFromFile;
  std::string optionGroup;  // option button: its group

  bool IsPushButton() const { return kind >= kPushButton && kind <= kCancelButton; }
  bool IsListFamily() const { return kind >= kListBox && kind <= kDropListBox; }

  // Text the window shows: the caption (its doubled quotes single), or the expression
  // marker.
  std::string DisplayText() const;

  // Push buttons: change between Standard (1), OK (2) and Cancel (3). Nothing
  // happens when k is the current kind or not a push button kind.
  void SetKind(int k);
};

struct DlgBoxData : DlgControlData {
  std::string buttonGroup;     // name of the button group, default "buttons"
  std::string dialogFunction;  // without the ".", default empty
};

// Fills the defaults of the class table: kind, keyword, caption, name (stem + number
// for the numbered classes), handle mask, flags, config title, minimum size, and for
// option buttons the group, for the dialog box its button group.
void InitControlDefaults(DlgControlData& c, int kind, int number, const std::string& optionGroup,
                         const FrameMetrics& metrics = FrameMetrics());

// The number n when `name` is the default name of `kind` numbered n: the class's
// name stem (compared without regard to case) followed by n in decimal, n >= 1,
// no leading zero. 0 for any other name and for classes without numbered names.
int NumberInName(const std::string& name, int kind);

// Makes a plain data record of a kind with its defaults (DlgBoxData for kind 0).
std::unique_ptr<DlgControlData> MakeControlData(int kind);

// Limits.
constexpr size_t kMaxItem = 2047;
constexpr size_t kMaxDialogName = 39;
constexpr size_t kMaxComment = 150;
constexpr size_t kMaxStatementWord = 40;
constexpr size_t kMaxNoEchoWord = 9;
constexpr size_t kMaxWritableEntries = 255;

// The design surface's control list with the state that belongs to it.
class DlgModel {
 public:
  // Entry 0 is the dialog box when there is one; a list without a dialog box is empty.
  std::vector<std::unique_ptr<DlgControlData>> controls;
  // Option buttons made from now on join this group.
  std::string currentOptionGroup = DefaultOptionGroup();
  // Selected elements, newest first; every pointer is an entry of `controls`.
  std::vector<DlgControlData*> selection;
  bool changed = false;

  static std::string DefaultOptionGroup();

  DlgBoxData* dialogBox() const;
  bool IsSelected(const DlgControlData* c) const;
  // Smallest n >= 1 that no control of the list (dialog box excepted) of the same
  // kind carries and whose default name (stem + n) no element of the list has as
  // its name, in any case: default names never repeat a name already used, also
  // one that came with a control read from text or typed in a property dialog.
  int NextNumber(int kind) const;
  // Deletes the dialog box and all controls: empty list, empty selection, the
  // current option group back to "optionGroup1".
  void Clear();
  // Select All: the dialog box alone (nothing when there is none).
  void SelectDialogBox();
  // Takes a control out of the list (and the selection) and destroys it.
  void Remove(DlgControlData* c);
};

}  // namespace qx::dlg
