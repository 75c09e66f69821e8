// A "ledit" control showing a short script with every colour role at once:
// normal lines, a selection over two lines, a traced line, an error line and
// a breakpoint line. scripts/screenshot-ledit.sh photographs its window.
// It prints the window's rectangle on the screen ("window x y width height"),
// then "ready" once painted, and closes itself after the number of seconds
// given as its argument (default 30) or when its window is closed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"

namespace {

constexpr int kClientWidth = 560, kClientHeight = 256;
constexpr UINT_PTR kQuitTimer = 1;

const char kScript[] =
    "' Adds up the first ten numbers\r\n"
    "Sub Main\r\n"
    "\tDim total As Integer\r\n"
    "\tDim i As Integer\r\n"
    "\ttotal = 0\r\n"
    "\tFor i = 1 To 10\r\n"
    "\t\ttotal = total + i\r\n"
    "\tNext i\r\n"
    "\tMsgBox \"Total: \" & Str$(total)\r\n"
    "\tPrint Undefined(total)\r\n"
    "End Sub\r\n";

constexpr uint32_t kTracedLine = 6, kBreakpointLine = 8, kErrorLine = 9;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kQuitTimer) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  qx::RegisterLedit(instance, 1);

  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "LeditMarksDemo";
  RegisterClassA(&wc);
  const DWORD frameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&outer, frameStyle, FALSE);
  HWND frame = CreateWindowA("LeditMarksDemo", "ledit line marks", frameStyle, 40, 40,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             instance, nullptr);
  HFONT font = CreateFontA(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                           "Courier New");
  HWND edit = CreateWindowA("ledit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                            kClientWidth, kClientHeight, frame, reinterpret_cast<HMENU>(100),
                            instance, nullptr);
  if (!frame || !edit) return 1;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(edit, LEM_SETTABSIZE, 4, 0);
  qx::LoadLeditText(edit, kScript, sizeof kScript - 1);

  SendMessageA(edit, LEM_SETLINEMARK, kTracedLine, LEDIT_MARK_TRACED);
  SendMessageA(edit, LEM_SETLINEMARK, kBreakpointLine, LEDIT_MARK_BREAKPOINT);
  SendMessageA(edit, LEM_SETLINEMARK, kErrorLine, LEDIT_MARK_ERROR);
  // A selection from inside line 2 to inside line 3 (role 1).
  LeditRange selection{2, 5, 3, 8};
  SendMessageA(edit, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));

  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  // The focus stays on the frame, so no blinking caret enters the picture.
  SetFocus(frame);
  UpdateWindow(edit);

  RECT r;
  GetWindowRect(frame, &r);
  std::printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::printf("ready\n");
  std::fflush(stdout);

  SetTimer(frame, kQuitTimer, UINT(seconds > 0 ? seconds : 30) * 1000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DeleteObject(font);
  qx::UnregisterLedit(instance);
  return 0;
}
