#pragma once
// The one place through which a program shows a message box, runs a modal
// dialog or calls help. Tests replace the handler to script the answer and to
// record what was asked; outside tests the real thing is shown.
#include <windows.h>

#include <functional>
#include <string>

namespace fw {

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;  // MB_* buttons | icon | flags, exactly as asked
};
using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Shows a message box (MessageBoxA) unless a handler is set; returns IDOK, IDYES, ...
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Replaces the handler; an empty handler restores the real message box. Returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

struct DialogCall {
  HWND owner;
  int templateId;  // resource id of the dialog template
  HWND dialog;     // the dialog window when the handler runs it live, else 0
};
// A dialog handler decides what a modal dialog returns. It is called with the
// dialog already created (hidden) and initialised, so it may read or set its
// controls through DialogCall::dialog before returning the end code (IDOK, ...).
using DialogHandler = std::function<INT_PTR(const DialogCall&)>;

// Runs a modal dialog (DialogBoxParamA) unless a handler is set.
INT_PTR RunModalDialog(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM param);
DialogHandler SetDialogHandler(DialogHandler handler);

struct FileDialogCall {
  HWND owner;
  bool open;           // Open (true) or Save As (false)
  std::string path;    // in: the proposed name; out: the chosen one
  std::string filter;  // pairs of zero-terminated strings
  std::string defaultExt;
  std::string title;
  int filterIndex = 1;  // in: the filter entry selected first; out: the one chosen (from 1)
  // Controls added to the dialog (explorer style): a child dialog template
  // (0 = none) from `templateInstance`, and what a button of it does; the
  // action gets the file dialog's window and the button's id.
  int templateId = 0;
  HINSTANCE templateInstance = nullptr;
  std::function<void(HWND fileDialog, int controlId)> onTemplateCommand;
  // The help topic (a keyword) of the dialog's Help button; empty: no Help
  // button.
  std::string helpTopic;
};
using FileDialogHandler = std::function<bool(FileDialogCall&)>;

// Shows the common Open or Save As dialog unless a handler is set; true with
// call.path set when the user chose a file.
bool RunFileDialog(FileDialogCall& call);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

struct FontDialogCall {
  HWND owner;
  LOGFONTA font;  // in: the font shown first; out: the one chosen
};
using FontDialogHandler = std::function<bool(FontDialogCall&)>;

// Shows the common Font dialog (screen fonts that exist, with a Help button)
// unless a handler is set; true with call.font set when the user chose one.
bool RunFontDialog(FontDialogCall& call);
FontDialogHandler SetFontDialogHandler(FontDialogHandler handler);

struct HelpCall {
  HWND owner;
  std::string file;
  UINT command;  // HELP_* command
  ULONG_PTR data;
};
using HelpHandler = std::function<BOOL(const HelpCall&)>;

// Calls WinHelpA unless a handler is set.
BOOL CallHelp(HWND owner, const char* file, UINT command, ULONG_PTR data);
HelpHandler SetHelpHandler(HelpHandler handler);

// Scripted answers across a process boundary (for tests that drive a whole
// program): when the environment variable QX_SCRIPTED_UI names a file, every
// message box, modal dialog, file dialog, font dialog and help call is appended to it as a
// line instead of being shown, and answered from QX_SCRIPTED_ANSWERS, a comma
// list consumed in order (numbers such as 1 = IDOK, 6 = IDYES, 7 = IDNO; for a
// file dialog a path, or 0 to cancel). Past the end of the list a message box
// gets its first button, a dialog IDCANCEL, a file or font dialog a cancel.
// A font dialog's answer is a face name and a height, "Courier New:-13".
// A handler set in-process takes precedence.
bool ScriptedUiActive();

}  // namespace fw
