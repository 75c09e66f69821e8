#pragma once
// Reading dialog definition text ("Begin Dialog" ... "End Dialog" blocks, or runs of
// control statements) into the control model.
#include <memory>
#include <string>
#include <string_view>

#include "core/dialog/ControlData.h"
#include "core/dialog/DialogUnits.h"

namespace qx::dlg {

// Cuts text into logical lines: at every CR or LF, skipping empty lines, joining a
// line continued with "_" (outside quotes, not its first character) with the next
// one at the place of the "_". A "_" continuation in the last line simply ends the
// line; the "_" and what follows it are dropped as if a line break followed.
class LineCutter {
 public:
  explicit LineCutter(std::string_view text) : text_(text) {}
  // The next logical line and the input line (from 1) where it starts; false at the end.
  bool Next(std::string& line, int& startLine);

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int physicalLine_ = 1;
};

// What the reader reports to the user.
struct ReaderMessage {
  int stringId = 0;       // string table id of the message
  std::string text;       // the message with its placeholders filled
  int line = 0;           // input line where the statement starts, from 1
  std::string firstWord;  // the statement's first word
  std::string rest;       // the rest of the statement
};

// What the reader needs from the design surface. The defaults make plain data
// records, do nothing with windows and answer No.
class DialogReadHost {
 public:
  virtual ~DialogReadHost() = default;
  // A new, empty record for an element of `kind` (0 gives a DlgBoxData or a class
  // derived from it); the reader fills the class defaults.
  virtual std::unique_ptr<DlgControlData> NewElement(int kind) { return MakeControlData(kind); }
  // The dialog box and all its controls are about to be deleted.
  virtual void DialogBoxRemoving(DlgModel& /*model*/) {}
  // A dialog box became entry 0: read from text (client area = rect's size) or made
  // with its defaults so that control statements have a dialog box to live in.
  virtual void DialogBoxPlaced(DlgBoxData& /*box*/, bool /*fromText*/) {}
  // A control was read and appended to the list; rect holds its place in pixels.
  virtual void ControlPlaced(DlgControlData& /*control*/) {}
  // The dialog box's caption or expression flag changed ("Caption" statement).
  virtual void DialogBoxCaptionChanged(DlgBoxData& /*box*/) {}
  // The syntax error question: true = Yes (go on), false = No (stop reading).
  virtual bool AskContinue(const ReaderMessage& /*message*/) { return false; }
  // The nesting error (OK only); reading stops after it.
  virtual void ShowError(const ReaderMessage& /*message*/) {}
};

struct ReadResult {
  bool dialogBoxRead = false;  // a "Begin Dialog" statement was read
  int controlsRead = 0;
  int errorsReported = 0;  // syntax and nesting errors shown
  bool stopped = false;    // reading ended before the end of the text
};

// Reads a dialog text into the model, line by line. The text ends at its first NUL
// byte, as clipboard text does. Sets model.changed before the first line.
ReadResult ReadDialogText(std::string_view text, DlgModel& model, const DialogUnits& units,
                          DialogReadHost& host);

// The per-class ParseDefinition: reads the items after the keyword of a control
// statement into an element that holds its class defaults (kind set), and its
// rectangle in pixels. False when the statement does not fit the class's form; the
// element may then be partly filled and must be discarded.
bool ParseDefinition(DlgControlData& element, const std::string& rest, const DialogUnits& units);

}  // namespace qx::dlg
