#pragma once
// Helpers shared by the dialog reader and writer tests.
#include <string>
#include <vector>

#include "core/dialog/Reader.h"
#include "core/dialog/Writer.h"

namespace qx::dlg::test {

// Records every message and answers the syntax error question from a script
// (Yes when the script runs out, unless `answerByDefault` says otherwise).
class RecordingHost : public DialogReadHost {
 public:
  std::vector<ReaderMessage> messages;
  std::vector<bool> answers;
  bool answerByDefault = true;
  int placedBoxes = 0, placedControls = 0, removals = 0, captionChanges = 0;

  bool AskContinue(const ReaderMessage& m) override {
    messages.push_back(m);
    size_t i = questions_++;
    return i < answers.size() ? answers[i] : answerByDefault;
  }
  void ShowError(const ReaderMessage& m) override { messages.push_back(m); }
  void DialogBoxRemoving(DlgModel&) override { ++removals; }
  void DialogBoxPlaced(DlgBoxData&, bool) override { ++placedBoxes; }
  void ControlPlaced(DlgControlData&) override { ++placedControls; }
  void DialogBoxCaptionChanged(DlgBoxData&) override { ++captionChanges; }

 private:
  size_t questions_ = 0;
};

// Reads `text` onto an empty surface (no dialog box) and writes what qxdlg writes:
// the whole block after a "Begin Dialog", otherwise the controls read.
inline std::string ReadAndWrite(const std::string& text, DlgModel* keep = nullptr,
                                RecordingHost* hostOut = nullptr) {
  DlgModel local;
  DlgModel& m = keep ? *keep : local;
  RecordingHost localHost;
  RecordingHost& host = hostOut ? *hostOut : localHost;
  DialogUnits u;
  ReadResult r = ReadDialogText(text, m, u, host);
  std::optional<std::string> out;
  if (r.dialogBoxRead) {
    m.SelectDialogBox();
    out = WriteWholeDialog(m, u);
  } else {
    out = WriteSelectedControls(m, u);
  }
  return out ? *out : std::string("<no text>");
}

// The worked example of the dialog text format, as the editor writes it.
inline std::string WorkedExample() {
  return "\tBegin Dialog UserDialog 186, 92 ,.DlgFunc\r\n"
         "\t\tCaption \"Dialog Box\"\r\n"
         "\t\t'$CStrings Save\r\n"
         "\t\tButtonGroup .buttons\r\n"
         "\t\tOKButton 131, 5, 45, 14, .okButton\r\n"
         "\t\tCancelButton 131, 25, 45, 14, .cancelButton\r\n"
         "\t\tText 10, 10, 45, 14, \"Label\", .label1\r\n"
         "\t\tTextBox  10, 30, 45, 14, .textBox1   'the user name\r\n"
         "\t\tOptionGroup .optionGroup1\r\n"
         "\t\t\tOptionButton 10, 50, 45, 11, \"Option\", .optionButton1\r\n"
         "\t\t\tOptionButton 10, 62, 45, 11, \"Option\", .optionButton2\r\n"
         "\t\tListBox 70, 10, 60, 40, \"red\\tgreen\\tblue\", .listBox1\r\n"
         "\t\t'$CStrings Restore\r\n"
         "\tEnd Dialog\r\n";
}

}  // namespace qx::dlg::test
