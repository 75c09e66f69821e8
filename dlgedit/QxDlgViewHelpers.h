/*
 * Inline helpers shared by the design surface's source files. They cover a scoped wait cursor,
 * conversions between Win32 RECT and the geometry Box, a map from hit codes to system cursors, and
 * a test for the two drop-down kinds. A table binds each Controls menu command id to a control
 * kind. RegisterCommands walks that table to register one add-control command per entry, and the
 * drag and key-resize code uses IsDropDown to let a drop-down's bottom edge reach the view's
 * bottom.
 */
#pragma once
// Small helpers the design surface's source files share: rectangle conversions,
// the wait cursor, the cursor of each hit code and the Controls menu's commands.
#include <windows.h>

#include "core/dialog/ControlData.h"
#include "core/dialog/SurfaceGeometry.h"
#include "resources/dlgedit_ids.h"

namespace dlgview {

using qx::dlg::Box;
using qx::dlg::DlgControlData;

// The wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  // Saves the cursor that SetCursor returns and puts it back in the destructor, so it belongs on
  // the stack around a slow step.
  WaitCursor() : m_old(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }

 private:
  HCURSOR m_old;
};

inline Box ToBox(const RECT& r) {
  return Box{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
             static_cast<int>(r.bottom)};
}
inline RECT ToRect(const Box& b) {
  return RECT{b.left, b.top, b.right, b.bottom};
}

// Screen rectangle to a window's client coordinates.
inline Box ScreenToClientBox(HWND hwnd, RECT r) {
  // A RECT is laid out as two POINTs, top-left and bottom-right. A count of 2 with a null source
  // maps both corners from screen coordinates.
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  return ToBox(r);
}

// Returns an IDC_ name to pass to LoadCursorA. Opposite edges share the east-west or north-south
// arrow, corners on the same diagonal share a diagonal arrow, and every other code, move and
// outside included, gets the normal arrow.
inline const char* CursorOf(int hitCode) {
  switch (hitCode) {
    case qx::dlg::kHitLeft:
    case qx::dlg::kHitRight:
      return IDC_SIZEWE;
    case qx::dlg::kHitTop:
    case qx::dlg::kHitBottom:
      return IDC_SIZENS;
    case qx::dlg::kHitTopLeft:
    case qx::dlg::kHitBottomRight:
      return IDC_SIZENWSE;
    case qx::dlg::kHitTopRight:
    case qx::dlg::kHitBottomLeft:
      return IDC_SIZENESW;
    default:
      return IDC_ARROW;
  }
}

// Handles no message: returns FALSE for every call.
inline INT_PTR CALLBACK MeasureDialogProc(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

inline bool IsDropDown(const DlgControlData* c) {
  return c->kind == qx::dlg::kDropComboBox || c->kind == qx::dlg::kDropListBox;
}

struct ControlCommand {
  UINT id;
  int kind;
};
// Table order has no effect on behaviour; each entry becomes one command that adds a control of
// its kind.
inline const ControlCommand kControlCommands[] = {{ID_CTRL_PUSHBUTTON, qx::dlg::kPushButton},
                                                  {ID_CTRL_OPTIONBUTTON, qx::dlg::kOptionButton},
                                                  {ID_CTRL_CHECKBOX, qx::dlg::kCheckBox},
                                                  {ID_CTRL_TEXTBOX, qx::dlg::kTextBox},
                                                  {ID_CTRL_LISTBOX, qx::dlg::kListBox},
                                                  {ID_CTRL_COMBOBOX, qx::dlg::kStaticComboBox},
                                                  {ID_CTRL_DROPCOMBOBOX, qx::dlg::kDropComboBox},
                                                  {ID_CTRL_DROPLISTBOX, qx::dlg::kDropListBox},
                                                  {ID_CTRL_GROUPBOX, qx::dlg::kGroupBox},
                                                  {ID_CTRL_LABEL, qx::dlg::kText},
                                                  {ID_CTRL_PICTURE, qx::dlg::kPicture}};

}  // namespace dlgview
