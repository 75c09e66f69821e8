#pragma once
// The variables window: a tool window owned by the editor's main window that
// shows the variables of the paused script by scope, with arrays and records
// expandable; its popup menu picks the scopes, as does the Debugger Options
// dialog (5004). Everything it shows is read from the engine while the
// script is paused; it never changes a value.
//
// Closing the window with its close box sends the registered message
// "WM_QX2" (wParam 0, lParam 0) to the owner before the window is destroyed.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// The editor's engine handle (from its command line); set once at start.
void SetVariablesEngineHandle(int32_t handle);

// The look of the frame: a tool window with a system caption on a new shell
// (the default); on an old shell a popup that draws its own caption with a
// system menu. Taken at the next creation.
void SetVariablesNewShell(bool newShell);

// Registers "DivArirFClass", "DivArirLClass" and the message "WM_QX2".
bool RegisterVariableWindowClasses(HINSTANCE instance);
void UnregisterVariableWindowClasses(HINSTANCE instance);
// The id of "WM_QX2" (registered by RegisterVariableWindowClasses).
UINT VariablesClosedMessage();

// Creates the window at its stored (or default) place, or shows the existing
// one; either way without activating it. Returns the frame window.
HWND CreateVariableWindow(HINSTANCE instance, HWND owner);
// Destroys the window if `window` is the variables window (its placement is stored).
void DestroyVariableWindow(HWND window);
// The variables window, or null when there is none.
HWND VariableWindow();
bool IsVariableWindowVisible();
void HideVariableWindow();
// Shows an existing window without activating it; false when there is none.
bool ShowVariableWindow();

// Reads the paused script's variables again and redraws. `full` rebuilds all
// groups but the globals; otherwise the groups are kept or rebuilt by where
// the script stands. Without a paused script only the redraw happens.
void RefreshVariables(bool full);
// Enables or disables the list (enabled only while the script is paused).
void EnableVariableList(bool enable);
// The Debugger Options dialog, centred on `owner`; OK applies the scopes.
void ShowDebuggerOptions(HWND owner);

// The scope mask (0x10 arguments, 0x01 locals, 0x04 module, 0x08 globals);
// 0x1D at first, kept for the editor's run only.
uint16_t VariableScopeMask();

// For tests: the rows as shown ("label|level|text", the label only where the
// scope changes), and the list window with its row height.
std::vector<std::string> VariableWindowRows();
HWND VariableListWindow();
int VariableListRowHeight();

}  // namespace qx
