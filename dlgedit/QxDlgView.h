#pragma once
// The drawing board on which the dialog box is designed: the dialog box as a real
// child window with real control windows, the ordered control list, the selection
// with its frames and handles, moves and sizes by mouse and keys, the grid, the
// Controls, Edit and Layout commands, Set Tab Order, the Pos and Size panes, and the
// exchange of definition text with the clipboard.
#include <windows.h>

#include <vector>

#include "core/dialog/ControlData.h"
#include "core/dialog/DialogUnits.h"
#include "core/dialog/Reader.h"
#include "core/dialog/SurfaceGeometry.h"
#include "fw/DocView.h"

class CDlgBox;

class CQxDlgView : public fw::CView, private qx::dlg::DialogReadHost {
 public:
  CQxDlgView();
  ~CQxDlgView() override;

  // The control list (entry 0 the dialog box), selection (newest first) and changed flag.
  const qx::dlg::DlgModel& Model() const { return m_model; }
  const qx::dlg::DialogUnits& Units() const { return m_units; }
  bool GridOn() const { return m_gridOn; }
  qx::dlg::Point GridStepPixels() const { return m_gridPx; }
  bool TabOrderMode() const { return m_tabOrderMode; }
  // The window of an element of the list.
  static HWND WindowOf(const qx::dlg::DlgControlData* element);
  // An element's rectangle in view client coordinates (drop-down classes with their list).
  qx::dlg::Box ElementBox(const qx::dlg::DlgControlData* element) const;
  // The dialog box's client area in view client coordinates.
  qx::dlg::Box DialogClientBox() const;

  // Runs the property dialog of an element of the list; on OK its data, window and
  // the changed flag follow the dialog, and true is returned.
  bool Configure(qx::dlg::DlgControlData* element);

  // Copy: the definition text to the clipboard; false when there is no text.
  bool CopyToClipboard();
  // The question asked when the editor closes; false when the user cancels.
  bool AllowClose();

 protected:
  bool PreCreateWindow(CREATESTRUCTA& cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Message handlers.
  int OnCreate();
  void OnDestroy();
  void OnPaint();
  BOOL OnSetCursor(HWND hwnd, UINT hitTest);
  void OnLButtonDown(UINT flags, qx::dlg::Point p);
  void OnLButtonDblClk(UINT flags, qx::dlg::Point p);
  void OnMouseMove(qx::dlg::Point p);
  void OnLButtonUp(qx::dlg::Point p);
  void OnKeyDown(UINT vk);
  void OnCaptureChanged();

  // Commands.
  void RegisterCommands();
  void OnFileNew();
  void OnEditCut();
  void OnEditPaste();
  void OnEditDelete();
  void OnAddControl(int kind);
  void OnAlign(qx::dlg::AlignEdge edge);
  void OnSize(bool width, bool height);
  void OnGridSettings();
  void OnSnapToGrid();
  void OnSetTabOrder();

  // The dialog box and its controls.
  void NewDialogBox();
  bool AddControl(int kind);
  void DeleteSelection();
  void ApplyGrid();
  CDlgBox* DesignBox() const;
  int IndexOf(const qx::dlg::DlgControlData* element) const;
  qx::dlg::DlgControlData* ControlUnder(qx::dlg::Point p, int* index = nullptr) const;
  qx::dlg::Box WindowBox(const qx::dlg::DlgControlData* element) const;
  qx::dlg::Box FrameBox(const qx::dlg::DlgControlData* element) const;
  qx::dlg::Box ViewClientBox() const;
  qx::dlg::Point Thickness() const;
  qx::dlg::Point SnapOrigin() const;
  qx::dlg::Point SnapStepPixels() const;
  // Moves or resizes an element's window to `box` (view client coordinates).
  void PlaceElement(qx::dlg::DlgControlData* element, const qx::dlg::Box& box, bool resize);
  // Keeps the data rectangles in step with the windows (before writing).
  void SyncRects();
  qx::dlg::FrameMetrics Metrics() const;

  // Selection.
  void SetSelection(std::vector<qx::dlg::DlgControlData*> selection);
  void InvalidateFrames();
  void DrawFrames(HDC dc);
  int HitCodeAt(qx::dlg::Point p) const;

  // Drag.
  bool BeginDrag(int hitCode, qx::dlg::Point p, qx::dlg::DlgControlData* clickedSelected);
  void DrawDragRects(HDC dc);
  void EndDrag(bool apply);

  // Arrow keys.
  void MoveSelectionBy(int dx, int dy);
  void ResizeSelectionBy(int dx, int dy);

  // Set Tab Order.
  void EnterTabOrder();
  void LeaveTabOrder();
  void TabOrderClick(qx::dlg::Point p, bool shift, bool doubleClick);
  void DrawTabNumbers(HDC dc);

  // Status panes.
  bool StatusValues(int& x, int& y, int& w, int& h) const;

  // DialogReadHost.
  std::unique_ptr<qx::dlg::DlgControlData> NewElement(int kind) override;
  void DialogBoxRemoving(qx::dlg::DlgModel& model) override;
  void DialogBoxPlaced(qx::dlg::DlgBoxData& box, bool fromText) override;
  void ControlPlaced(qx::dlg::DlgControlData& control) override;
  void DialogBoxCaptionChanged(qx::dlg::DlgBoxData& box) override;
  bool AskContinue(const qx::dlg::ReaderMessage& message) override;
  void ShowError(const qx::dlg::ReaderMessage& message) override;

  // State. Entry 0 of the list is the dialog box (a CDlgBox), the others CDlgControl.
  qx::dlg::DlgModel m_model;
  qx::dlg::DialogUnits m_units;      // measured at creation
  qx::dlg::Point m_gridUnits{5, 5};  // the grid in dialog units, 1..99
  qx::dlg::Point m_gridPx;           // the grid in pixels
  bool m_gridOn = false;
  HBITMAP m_pattern = nullptr;  // 8 x 8 pattern of the selection frames
  HBRUSH m_patternBrush = nullptr;
  HFONT m_controlFont = nullptr;
  bool m_tabOrderMode = false;
  int m_nextTab = -1;  // list index after which the next clicked control goes
  SIZE m_tabNumberSize{};

  struct Drag {
    bool active = false;   // the mouse is captured for a drag
    bool started = false;  // the mouse has left the slop box
    bool shown = false;    // focus rectangles are on the screen
    qx::dlg::DragPlan plan;
    std::vector<qx::dlg::DlgControlData*> elements;
    std::vector<qx::dlg::Box> rects;                     // current rectangles, view coordinates
    qx::dlg::DlgControlData* clickedSelected = nullptr;  // becomes the only one on a click
  } m_drag;
};
