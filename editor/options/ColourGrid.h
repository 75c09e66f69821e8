#pragma once
// The "qxcolorgrid" control: the sixteen palette colours in a 4 x 4 grid, one
// of them selected. It tells its parent about a committed selection with
// WM_QXCOLORGRID_SELECT.
#include <windows.h>

namespace qx {

constexpr char kColourGridClass[] = "qxcolorgrid";
// Sent to the parent when the selection is committed (a key press or the end of
// a click or drag): wParam = the grid's control id, lParam = the palette index.
// In a dialog this number is also DM_SETDEFID, so the dialog procedure must
// handle it itself.
constexpr UINT WM_QXCOLORGRID_SELECT = WM_USER + 1;

// Registers the class once per process (later calls do nothing); true when it is
// registered.
bool RegisterColourGrid(HINSTANCE instance);
// Unregisters the class if this process registered it.
void UnregisterColourGrid(HINSTANCE instance);

// Moves the selection (0..15; other values are ignored) without notifying.
void SetColourGridSelection(HWND window, int index);
// The selected palette index, or -1 when the window is not a grid.
int GetColourGridSelection(HWND window);

}  // namespace qx
