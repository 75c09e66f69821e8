#pragma once
// Toolbar and status bar on the common controls. Their buttons and panes take
// their state from the command targets' enabling rules while the program idles.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <memory>

#include "fw/Wnd.h"

namespace fw {

class CFrameWnd;
class CFloatingBarWnd;

class CControlBar : public CWnd {
 public:
  bool IsVisible() const { return m_hWnd && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE); }
  virtual void Show(bool show) { ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
  // Refreshes every element from the enabling rules of `target`.
  virtual void UpdateCmdUI(CFrameWnd* target) = 0;
  UINT BarId() const { return m_barId; }

 protected:
  UINT m_barId = 0;
};

// Where a toolbar stands: along one edge of its frame, or in its own small window.
enum class DockSide { Top, Bottom, Left, Right, Floating };

class CToolBar : public CControlBar {
 public:
  CToolBar();
  ~CToolBar() override;
  // Creates the bar at the top of the frame (id = bar id), with the common
  // control's own tips unless the program shows tips of its own. A bar of a
  // frame can be dragged to any edge of the frame, or away from the edges to
  // float in its own small window; a double-click on the bar (not on a
  // button) floats a docked bar and docks a floating one where it last stood.
  bool Create(CWnd* parent, UINT barId = 59392, bool builtInTips = true);
  // Loads the button pictures (16 x 15 cells, light grey as background) and,
  // when disabledBitmapId is not 0, the pictures of disabled buttons in the same
  // cells (without them the control etches the normal pictures).
  bool LoadBitmap(UINT bitmapId, UINT disabledBitmapId = 0);
  // Sets the buttons: command ids in order, ID_SEPARATOR (0) for a gap. Each
  // button's picture is the next cell of the bitmap.
  bool SetButtons(const UINT* ids, int count);
  int ButtonCount() const { return static_cast<int>(m_ids.size()); }
  UINT ButtonId(int index) const { return m_ids[index]; }
  // The index of the button under a client point, -1 for none or a separator.
  int HitTest(POINT client) const;
  bool IsButtonEnabled(UINT id) const;
  void UpdateCmdUI(CFrameWnd* target) override;
  void Show(bool show) override;

  // Docking.
  DockSide Side() const { return m_side; }
  DockSide LastDockedSide() const { return m_lastDocked; }
  bool IsVertical() const { return m_side == DockSide::Left || m_side == DockSide::Right; }
  // Docks the bar along an edge of its frame (Floating: floats it where it is).
  void Dock(DockSide side);
  // Floats the bar in its own window with that window's top-left corner at `screen`.
  void Float(POINT screen);
  // Where a bar dropped at a screen point goes: the frame edge within reach
  // of the point, else floating.
  DockSide SideForDrop(POINT screen) const;
  // The size the bar needs standing as it stands (a docked horizontal bar
  // takes the frame's width, a vertical one its height; the frame lays it out).
  SIZE NeededSize() const;
  // The window the bar floats in, or null.
  HWND FloatingWindow() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Lays the buttons out in a row or (vertical) in a column.
  void SetOrientation(bool vertical);
  bool IsGrip(POINT client) const;  // on the bar but not on a button
  void Drop(POINT screen);

  std::vector<UINT> m_ids;
  HBITMAP m_bitmap = nullptr;
  HIMAGELIST m_disabledImages = nullptr;
  int m_images = 0;
  CFrameWnd* m_frame = nullptr;  // the frame it docks in; null: no docking
  DockSide m_side = DockSide::Top;
  DockSide m_lastDocked = DockSide::Top;  // where a double-click docks a floating bar
  std::unique_ptr<CFloatingBarWnd> m_floating;
  bool m_dragging = false;
  POINT m_dragFrom{};  // screen point where a drag began
};

class CStatusBar : public CControlBar {
 public:
  bool Create(CWnd* parent, UINT barId = 59393);
  // Panes by id; each pane's width is that of its string (the sample text).
  // ID_SEPARATOR (0) as the first id makes the stretching message pane.
  bool SetIndicators(const UINT* ids, int count);
  void SetPaneText(int index, const std::string& text);
  std::string GetPaneText(int index) const;  // the stored text, shown or not
  bool IsPaneShown(int index) const;
  int CommandToIndex(UINT id) const;
  void SetPaneStretch(int index, int minWidth);
  void SetFont(HFONT font);
  void UpdateCmdUI(CFrameWnd* target) override;
  void RecalcWidths();

 private:
  struct Pane {
    UINT id;
    std::string sample;  // text that sets the width and shows while the pane is enabled
    std::string text;
    int width;
    bool stretch;
    bool shown;  // false while the pane's rule disables it (blank)
  };
  std::vector<Pane> m_panes;
  HFONT m_font = nullptr;
};

// The status bar's font: the system's status font on a new shell, else
// "MS Sans Serif" 8 pixels high, weight 300, variable pitch, Swiss family.
// The caller deletes it.
HFONT CreateStatusBarFont(bool newShell);

}  // namespace fw
