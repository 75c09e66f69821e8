#pragma once
// Access to the control's model for the other parts of the source editor
// control (find and replace, the colour dialog) and for tests.
#include <windows.h>

#include <string>

namespace qx {

class LeditModel;

// The model behind a "ledit" window; null for any other window.
LeditModel* GetLeditModel(HWND window);

// LEM_FIND, LEM_CANFINDNEXT and LEM_REPLACE are handed to this handler
// (installed by the find and replace part); without one they return 0. The
// handler also sees each control's WM_CREATE (after the control's own
// creation succeeded) and WM_NCDESTROY, to create and free its find context.
using LeditFindHandler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetLeditFindHandler(LeditFindHandler handler);

// A string of the control: from the module's string table when present, else
// the built-in English text; empty for an unknown id.
std::string LoadLeditString(UINT id);

// Loads a whole text the way the view does: clear all, recording off, bulk
// insertion in chunks, scroll ranges, caret at (0, 0), not modified, repaint,
// truncation report, recording on.
void LoadLeditText(HWND window, const char* text, size_t length);

}  // namespace qx
