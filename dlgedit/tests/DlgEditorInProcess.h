#pragma once
// The dialog editor's application started inside a test program (its
// resources compiled into the program), for tests that drive the real frame
// and design surface.
#include <windows.h>

#include <string>

#include "dlgedit/QxDlgView.h"

namespace dlgtest {

// Initialises the application with this program as the resource module and
// returns its design surface (null when it could not start); *frame gets the
// main window.
CQxDlgView* StartDialogEditor(HWND* frame);

// Sends a command to the main window and handles what it caused.
void Command(HWND frame, UINT id);

// Presses a key in the design surface, with Shift held or not, and handles
// what it caused.
void Key(HWND view, UINT vk, bool shift = false);

// The clipboard's text ("<no clipboard>" when it cannot be opened).
std::string ClipboardText();

}  // namespace dlgtest
