// Display benchmark of the "ledit" control against the system's multi-line
// EDIT control, both in the same 800 x 600 top-level window with the same
// fixed font and the same text (a file named on the command line):
//   - paging from the top to the bottom with Page Down, painting after each key;
//   - typing characters at the end of the text, painting after each one.
// Each figure is the median of several runs (wall clock, with the thread's CPU
// time beside it); the ratios are ledit / EDIT. The typing figures of the
// CPU time cover the whole run, including the untimed removal of each block.
// Typing is also timed in a short text (the corpus's first lines), which shows
// how each control's cost per character grows with the length of the text.
// Usage: ledit_display_bench CORPUS [REPEATS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ledit/LeditModel.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "fw/Seams.h"
#include "tests/win32/WinBench.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using wintest::Median;
using wintest::Pump;
using wintest::Seconds;
using wintest::ThreadCpuSeconds;

constexpr int kClientWidth = 800, kClientHeight = 600;
constexpr int kTypedBlocks = 40, kTypedBlockLength = 50;  // 2 000 characters per run
constexpr int kMaxPages = 200000;                         // safety stop
constexpr int kShortLines = 100;                          // the short text

// Both controls read the modifier keys with GetKeyState.
void SetModifiers(bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The share of the window's client area waiting to be painted (its update
// region), from 0 to 1.
double InvalidShare(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const double whole = double(client.right) * double(client.bottom);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  double area = 0;
  const int kind = GetUpdateRgn(hwnd, region, FALSE);
  if (kind != NULLREGION && kind != ERROR) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> bytes(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (size && GetRegionData(region, size, data)) {
      const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        area += double(r[i].right - r[i].left) * double(r[i].bottom - r[i].top);
      }
    }
  }
  DeleteObject(region);
  return whole > 0 ? area / whole : 0;
}

struct View {
  long caretLine;
  long topLine;
  bool operator==(const View& o) const { return caretLine == o.caretLine && topLine == o.topLine; }
};

class Control {
 public:
  Control(const char* name, HWND hwnd, bool isLedit) : name_(name), hwnd_(hwnd), ledit_(isLedit) {}
  const char* Name() const { return name_; }
  HWND Hwnd() const { return hwnd_; }

  void Load(const std::string& text) {
    if (ledit_) {
      qx::LoadLeditText(hwnd_, text.data(), text.size());
    } else {
      SendMessageA(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  long LineCount() const { return long(SendMessageA(hwnd_, EM_GETLINECOUNT, 0, 0)); }
  View State() const {
    if (ledit_) {
      const qx::LeditModel* m = qx::GetLeditModel(hwnd_);
      return {long(m->Caret().line), long(m->TopLine())};
    }
    return {long(SendMessageA(hwnd_, EM_LINEFROMCHAR, WPARAM(-1), 0)),
            long(SendMessageA(hwnd_, EM_GETFIRSTVISIBLELINE, 0, 0))};
  }
  void Key(int vk, bool ctrl = false) {
    SetModifiers(false, ctrl);
    SendMessageA(hwnd_, WM_KEYDOWN, WPARAM(vk), 1);
    SetModifiers(false, false);
  }
  void Paint() {
    Pump();
    UpdateWindow(hwnd_);
  }
  // Removes everything after the first `keep` characters of the last line
  // (what a typing run added), without an undo entry where that is a choice.
  void TrimLastLine(long keep) {
    if (ledit_) {
      LeditRange r{0xFFFFFFFFu, uint16_t(keep), 0xFFFFFFFFu, 0xFFFF};
      SendMessageA(hwnd_, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      const LRESULT last = SendMessageA(hwnd_, EM_GETLINECOUNT, 0, 0) - 1;
      const LRESULT start = SendMessageA(hwnd_, EM_LINEINDEX, WPARAM(last), 0) + keep;
      SendMessageA(hwnd_, EM_SETSEL, WPARAM(start), LPARAM(-1));
    }
    SendMessageA(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  long LastLineLength() const {
    if (ledit_) {
      const long last = LineCount() - 1;
      return long(SendMessageA(hwnd_, LEM_GETLINELENGTH, WPARAM(last), 0));
    }
    const LRESULT last = SendMessageA(hwnd_, EM_GETLINECOUNT, 0, 0) - 1;
    const LRESULT index = SendMessageA(hwnd_, EM_LINEINDEX, WPARAM(last), 0);
    return long(SendMessageA(hwnd_, EM_LINELENGTH, WPARAM(index), 0));
  }

 private:
  const char* name_;
  HWND hwnd_;
  bool ledit_;
};

struct PageRun {
  double ms;
  int pages;
  View end;
};

// Ctrl+Home, then Page Down until neither the caret line nor the first
// visible line moves. Only the keys and their painting are timed, not the
// questions asked to see whether the view moved.
PageRun PageDownToBottom(Control& c) {
  c.Key(VK_HOME, true);
  c.Paint();
  PageRun run{0, 0, c.State()};
  View before = run.end;
  double spent = 0;
  for (int i = 0; i < kMaxPages; ++i) {
    const double t0 = Seconds();
    c.Key(VK_NEXT);
    c.Paint();
    spent += Seconds() - t0;
    const View now = c.State();
    if (now == before) break;
    before = now;
    ++run.pages;
  }
  run.ms = spent * 1e3;
  run.end = before;
  return run;
}

// Ctrl+End, then kTypedBlocks blocks of kTypedBlockLength characters typed
// at the end of the last line, each block removed again (not timed) so the
// line stays within the window's width and the text is the same for every
// run. Returns microseconds per typed character; adds to *invalid the share
// of the window each character left to be painted.
double TypeAtEnd(Control& c, double* invalid = nullptr) {
  static const char kPattern[] = "lineTotal = lineTotal + Len(buffer$) ' typed ";
  c.Key(VK_END, true);
  c.Paint();
  const long keep = c.LastLineLength();
  double spent = 0;
  int typed = 0;
  for (int b = 0; b < kTypedBlocks; ++b) {
    for (int i = 0; i < kTypedBlockLength; ++i) {
      const char ch = kPattern[(b * kTypedBlockLength + i) % (sizeof kPattern - 1)];
      const double t0 = Seconds();
      SendMessageA(c.Hwnd(), WM_CHAR, static_cast<unsigned char>(ch), 1);
      const double t1 = Seconds();
      if (invalid) *invalid += InvalidShare(c.Hwnd());  // not timed
      const double t2 = Seconds();
      c.Paint();
      spent += (t1 - t0) + (Seconds() - t2);
      ++typed;
    }
    c.TrimLastLine(keep);
    c.Paint();
  }
  return spent * 1e6 / typed;
}

// Out-of-room notifications (EN_ERRSPACE) from either control.
int g_errSpace = 0;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && HIWORD(wp) == EN_ERRSPACE) ++g_errSpace;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ledit_display_bench CORPUS [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string text = wintest::ReadFile(argv[1]);
  if (text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  qx::RegisterLedit(instance, 1);
  fw::SetMessageBoxHandler([](const fw::MessageBoxCall& call) {
    std::printf("note: the control asked \"%s\"\n", call.text.c_str());
    return IDOK;
  });

  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "LeditDisplayBench";
  RegisterClassA(&wc);
  const DWORD frameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&outer, frameStyle, FALSE);
  HWND frame = CreateWindowA("LeditDisplayBench", "ledit display benchmark", frameStyle, 0, 0,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             instance, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  SetForegroundWindow(frame);
  Pump();
  RECT client;
  GetClientRect(frame, &client);

  HFONT font = CreateFontA(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                           "Courier New");
  const DWORD common = WS_CHILD | WS_VSCROLL | WS_HSCROLL;
  HWND leditWindow = CreateWindowA("ledit", "", common, 0, 0, client.right, client.bottom, frame,
                                   reinterpret_cast<HMENU>(101), instance, nullptr);
  HWND editWindow = CreateWindowA(
      "EDIT", "", common | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 0,
      client.right, client.bottom, frame, reinterpret_cast<HMENU>(102), instance, nullptr);
  if (!leditWindow || !editWindow) {
    std::fprintf(stderr, "cannot create the controls\n");
    return 1;
  }
  SendMessageA(editWindow, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  SendMessageA(leditWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(editWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  {
    HDC dc = GetDC(frame);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(frame, dc);
    RECT inner;
    GetClientRect(leditWindow, &inner);
    std::printf("window: client %ldx%ld, font \"%s\" %ldx%ld px, text area %ldx%ld px (%ld rows)\n",
                client.right, client.bottom, face, tm.tmAveCharWidth, tm.tmHeight, inner.right,
                inner.bottom, tm.tmHeight ? inner.bottom / tm.tmHeight : 0);
  }

  Control controls[2] = {Control("ledit", leditWindow, true), Control("EDIT", editWindow, false)};
  size_t newlines = size_t(std::count(text.begin(), text.end(), '\n'));
  std::printf("corpus: %zu bytes, %zu line ends; %d runs of each measurement\n", text.size(),
              newlines, repeats);

  size_t shortEnd = 0;
  for (int n = 0; n < kShortLines && shortEnd < text.size(); ++n) {
    const size_t lf = text.find('\n', shortEnd);
    shortEnd = lf == std::string::npos ? text.size() : lf + 1;
  }
  const std::string shortText = text.substr(0, shortEnd);

  double pageMs[2], typeUs[2], shortUs[2], pageCpuMs[2], typeCpuUs[2];
  int pages[2];
  for (int k = 0; k < 2; ++k) {
    Control& c = controls[k];
    ShowWindow(controls[1 - k].Hwnd(), SW_HIDE);
    ShowWindow(c.Hwnd(), SW_SHOW);
    SetFocus(c.Hwnd());
    const double t0 = Seconds();
    c.Load(text);
    c.Paint();
    const double loadMs = (Seconds() - t0) * 1e3;
    std::printf("\n%s: loaded %ld lines in %.1f ms (one load, for information)\n", c.Name(),
                c.LineCount(), loadMs);

    std::vector<double> ms, us, cpuMs, cpuUs;
    double invalid = 0;
    for (int r = 0; r < repeats; ++r) {
      const double cpu0 = ThreadCpuSeconds();
      PageRun run = PageDownToBottom(c);
      cpuMs.push_back((ThreadCpuSeconds() - cpu0) * 1e3);
      ms.push_back(run.ms);
      pages[k] = run.pages;
      std::printf(
          "  page down run %d: %d pages, %.1f ms (%.3f ms/page; thread CPU %.1f ms), ends with "
          "caret line %ld, top line %ld\n",
          r + 1, run.pages, run.ms, run.pages ? run.ms / run.pages : 0.0, cpuMs.back(),
          run.end.caretLine, run.end.topLine);
    }
    for (int r = 0; r < repeats; ++r) {
      const double cpu0 = ThreadCpuSeconds();
      us.push_back(TypeAtEnd(c, &invalid));
      cpuUs.push_back((ThreadCpuSeconds() - cpu0) * 1e6 / (kTypedBlocks * kTypedBlockLength));
      std::printf("  typing run %d: %d chars, %.1f us/char (thread CPU %.1f us/char)\n", r + 1,
                  kTypedBlocks * kTypedBlockLength, us.back(), cpuUs.back());
    }
    pageMs[k] = Median(ms);
    typeUs[k] = Median(us);
    pageCpuMs[k] = Median(cpuMs);
    typeCpuUs[k] = Median(cpuUs);
    std::printf("  each typed char left %.2f%% of the window to be painted (mean)\n",
                100.0 * invalid / (double(repeats) * kTypedBlocks * kTypedBlockLength));
    std::printf("  last line after the typing runs: %ld chars (text restored), %ld lines\n",
                c.LastLineLength(), c.LineCount());
    std::printf("  EN_ERRSPACE notifications so far: %d\n", g_errSpace);

    c.Load(shortText);
    c.Paint();
    std::vector<double> shortRuns;
    for (int r = 0; r < repeats; ++r) shortRuns.push_back(TypeAtEnd(c));
    shortUs[k] = Median(shortRuns);
    std::printf("  typing in a %ld-line text: %.1f us/char (median)\n", c.LineCount(), shortUs[k]);
  }

  std::printf("\nmedians              %14s %14s %10s\n", "ledit", "EDIT", "ledit/EDIT");
  std::printf("page down, full     %11.1f ms %11.1f ms %10.3f\n", pageMs[0], pageMs[1],
              pageMs[0] / pageMs[1]);
  std::printf("  thread CPU        %11.1f ms %11.1f ms %10.3f\n", pageCpuMs[0], pageCpuMs[1],
              pageCpuMs[0] / pageCpuMs[1]);
  std::printf("  pages             %14d %14d\n", pages[0], pages[1]);
  std::printf("  per page          %11.3f ms %11.3f ms %10.3f\n", pageMs[0] / std::max(1, pages[0]),
              pageMs[1] / std::max(1, pages[1]),
              (pageMs[0] / std::max(1, pages[0])) / (pageMs[1] / std::max(1, pages[1])));
  std::printf("typing, per char    %11.1f us %11.1f us %10.3f\n", typeUs[0], typeUs[1],
              typeUs[0] / typeUs[1]);
  std::printf("  thread CPU        %11.1f us %11.1f us %10.3f\n", typeCpuUs[0], typeCpuUs[1],
              typeCpuUs[0] / typeCpuUs[1]);
  std::printf("typing, short text  %11.1f us %11.1f us %10.3f\n", shortUs[0], shortUs[1],
              shortUs[0] / shortUs[1]);
  std::printf("typing, long/short  %14.2f %14.2f\n", typeUs[0] / shortUs[0],
              typeUs[1] / shortUs[1]);

  DestroyWindow(frame);
  DeleteObject(font);
  qx::UnregisterLedit(instance);
  return 0;
}
