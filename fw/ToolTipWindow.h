#pragma once
// The programs' own tool tips for their toolbars: a bordered pop-up owned by the
// main frame. A tip appears 750 ms after the mouse comes to rest on a button,
// follows the mouse from button to button at once, and goes when the mouse
// leaves the toolbars, a button is pressed or the program becomes inactive.
// Disabling the window switches tips off.
#include <windows.h>

#include <string>

#include "fw/Wnd.h"

namespace fw {

class CToolTipWindow : public fw::CWnd {
 public:
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kFirstDelay = 750;  // ms before the first tip
  static constexpr UINT kPollDelay = 250;   // ms between checks while tips show

  // Creates the hidden pop-up owned by `frame`, of the window class `className`
  // (on an old shell the class name ends in "Old": its background differs).
  bool Create(HWND frame, bool newShell, const char* className = "QxeditTip");
  // A toolbar reports the tip string of the button under the mouse (0 = none).
  void UpdateTip(HWND owner, UINT stringId);
  // The main frame's activation; an inactive program shows no tip.
  void OnActivateApp(bool active);
  // The toolbars' rectangle in frame client coordinates; empty while they are hidden.
  void SetHotRect(const RECT& rect) { hotRect = rect; }

  bool showing = false;
  bool active = true;
  bool enabled = true;  // stored as "ToolTipsEnabled"
  std::string tipText;
  UINT tipString = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnTimer();
  void OnPaint();
  void OnEnable(bool enable);
  void ShowTip();
  void HideTip();

  HWND m_frame = nullptr;
  HWND tipOwner = nullptr;
  POINT cursorAt{};
  HFONT font = nullptr;
  bool fontOwned = false;
  COLORREF textColour = 0;
  int marginX = 0, marginY = 1, borderX = 1, borderY = 1, cursorDrop = 0, maxWidth = 0;
  RECT hotRect{};
};

}  // namespace fw
