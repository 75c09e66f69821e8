/*
 * Gives the program's dialogs their shared behaviour: choosing the help file and opening a topic
 * in it, turning F1 into a click on the Help button through a thread message-filter hook, and
 * placing a window over its owner. The hook is process-wide state shared by all F1HelpHook holders
 * through a use count, so it is set by the first holder and removed by the last.
 */
#include "fw/DialogHelp.h"

#include "fw/App.h"
#include "fw/Seams.h"

namespace fw {

std::string HelpFile() {
  CWinApp* app = AfxGetApp();
  // An application with an empty help path falls back to the default name, as does a call made
  // before any application object exists.
  if (app && !app->HelpFilePath().empty()) return app->HelpFilePath();
  return "qx.hlp";
}

void ShowHelpTopic(HWND owner, const std::string& keyword) {
  CallHelp(owner, HelpFile().c_str(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(keyword.c_str()));
}

namespace {

HHOOK g_hook = nullptr;
int g_hookUsers = 0;

LRESULT CALLBACK F1FilterProc(int code, WPARAM wp, LPARAM lp) {
  auto* msg = reinterpret_cast<MSG*>(lp);
  // A WH_MSGFILTER hook sees messages inside the modal loops of this thread's dialogs and menus,
  // so F1 is caught there before the dialog handles it.
  if (code >= 0 && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    // The root window is used so that F1 pressed in any control reaches the dialog that owns the
    // Help button.
    HWND top = GetAncestor(msg->hwnd, GA_ROOT);
    HWND help = top ? GetDlgItem(top, kDialogHelpButton) : nullptr;
    if (help && IsWindowEnabled(help)) {
      SendMessageA(top, WM_COMMAND, MAKEWPARAM(kDialogHelpButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(help));
      // Returning nonzero stops the message, so the dialog never processes the F1 key itself.
      return 1;  // the key is used up
    }
  }
  return CallNextHookEx(g_hook, code, wp, lp);
}

}  // namespace

F1HelpHook::F1HelpHook() {
  // Nested holders only count: with two holders alive the count is 2, and the first destructor
  // brings it to 1 and leaves the hook in place.
  if (g_hookUsers++ == 0)
    g_hook = SetWindowsHookExA(WH_MSGFILTER, F1FilterProc, nullptr, GetCurrentThreadId());
}

F1HelpHook::~F1HelpHook() {
  // The hook is removed only when the count returns to zero, and only if setting it had succeeded.
  if (--g_hookUsers == 0 && g_hook) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
}

bool F1HelpHook::Installed() {
  return g_hook != nullptr;
}

void CentreOverOwner(HWND window, HWND owner) {
  RECT self;
  if (!GetWindowRect(window, &self)) return;
  // Without an owner, the window's own monitor decides the work area.
  HMONITOR monitor = MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  RECT area;
  if (monitor && GetMonitorInfoA(monitor, &info))
    area = info.rcWork;
  else
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT over = area;
  // A hidden or minimized owner has no useful rectangle, so the window is centred on the work area
  // instead.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  int width = self.right - self.left;
  int height = self.bottom - self.top;
  // For a 400x300 window over an owner at (0,0)-(800,600), x = 400 - 200 = 200 and y = 300 - 150 =
  // 150.
  int x = (over.left + over.right) / 2 - width / 2;
  int y = (over.top + over.bottom) / 2 - height / 2;
  // Keep it on the screen; a window larger than the work area keeps its top-left corner visible.
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace fw
