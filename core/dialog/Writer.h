#pragma once
// Writing the control model back as dialog definition text (CR LF line ends).
#include <optional>
#include <string>

#include "core/dialog/ControlData.h"
#include "core/dialog/DialogUnits.h"

namespace qx::dlg {

// The per-class GetDefinition: a control's statement without indentation or line
// end; for the dialog box its "Begin Dialog" line and its "Caption" line (with the
// CR LF and indentation between them).
std::string GetDefinition(const DlgControlData& element, const DialogUnits& units);

// The whole block: dialog box, "'$CStrings Save", the controls in list order with the
// "ButtonGroup" statement before the first push button and the option buttons of one
// group gathered under one "OptionGroup" statement, "'$CStrings Restore", "End Dialog".
// No text when the list is empty, has no dialog box or holds more than 255 entries.
std::optional<std::string> WriteWholeDialog(const DlgModel& model, const DialogUnits& units);

// The statements of the selected controls in list order, one per line, no
// indentation. No text when the list is empty or holds more than 255 entries, or
// when no control is selected.
std::optional<std::string> WriteSelectedControls(const DlgModel& model, const DialogUnits& units);

// What Copy writes: the whole block when the first selected element is the dialog
// box, otherwise the selected controls; no text when nothing is selected.
std::optional<std::string> WriteDialogText(const DlgModel& model, const DialogUnits& units);

}  // namespace qx::dlg
