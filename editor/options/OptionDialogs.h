#pragma once
// The editor's option dialogs and the colour grid they use: what the Options
// menu calls. Each dialog loads its template from the framework's resource
// module (fw::ResourceInstance()).
#include <windows.h>

#include <string>

#include "editor/options/ColourGrid.h"

namespace qx {

struct GeneralOptions {
  int tabSize = 4;           // 2..24
  std::string scriptAuthor;  // at most 44 characters come back
  bool promptForSummary = true;
  bool showToolTips = true;
};

struct CompilerOptions {
  bool requireDim = true;      // "Require Variable Declaration"
  bool requireSubDecl = true;  // "Require Subroutine/Function Declaration"
};

struct RuntimeOptions {
  std::string scriptArguments;  // at most 256 characters
  bool autoSaveRun = true;      // save the script before running it
};

// "Color": edits the five colour roles; OK stores them in the colour table and
// repaints the owner. Returns 1 after OK, 0 otherwise.
int ShowColourDialog(HWND owner);

// Fill the dialog from *values; on OK the edited values are written back and
// the result is true; on Cancel *values is left alone.
bool ShowGeneralOptions(HWND owner, GeneralOptions* values);
bool ShowCompilerOptions(HWND owner, CompilerOptions* values);
bool ShowRuntimeOptions(HWND owner, RuntimeOptions* values);

}  // namespace qx
