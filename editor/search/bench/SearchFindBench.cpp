// Find benchmark of a real "ledit" window loaded with a large script (a file
// named on the command line), against std::string::find over the same lines
// in the same process:
//   - the first find is set through the Find dialog (run by the dialog seam,
//     its fields filled and OK pressed), with wrap, case-insensitive;
//   - a find-next cycle: LEM_FIND (wParam 1) until the selection is back on
//     the first match, i.e. every match once and every line once;
//   - a not-found scan: a second control whose pattern occurs nowhere, one
//     LEM_FIND (wParam 1) over every line.
// Beside them, for finding where the time goes: the same pattern run in this
// process over the control's line store (what the find does, without the
// Escape check), over a vector of the lines, and one Escape check per line.
// Each figure is the median of several runs; the ratios are against the
// baselines measured in the same runs.
// Usage: search_find_bench CORPUS [REPEATS]
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// windows.h maps ReplaceText to the common dialog's ReplaceTextA, which would
// rename the line store's method of that name here.
#undef ReplaceText
#include "core/ledit/LeditModel.h"
#include "core/search/FindText.h"
#include "core/search/Pattern.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "editor/search/Search.h"
#include "fw/Seams.h"
#include "resources/search_ids.h"
#include "tests/bench/BenchCorpus.h"
#include "tests/win32/WinBench.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using wintest::Median;
using wintest::Pump;
using wintest::Seconds;
using wintest::ThreadCpuSeconds;

constexpr char kFound[] = "hWndPalette";
constexpr char kMissing[] = "hWndPaletteX";   // same start, occurs nowhere
constexpr unsigned kOptions = qx::kFindWrap;  // case-insensitive, as by default

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The find's own loop without its Escape check: every line of the scope read
// and searched, stopping at nothing (every match counted).
template <typename LineAt>
size_t CountCore(qx::CompiledPattern& pattern, uint32_t count, LineAt lineAt) {
  qx::ScanScope scope;
  scope.kind = qx::ScanScope::kWrap;
  size_t hits = 0;
  qx::ScanLines(
      count, scope,
      [&](uint32_t line) {
        uint32_t length = 0;
        lineAt(line, &length);
        return int(length);
      },
      [&](const qx::ScanStep& step) {
        uint32_t length = 0;
        const char* text = lineAt(step.line, &length);
        if (!text) return true;
        int pos = step.first;
        while (pos <= step.last) {
          const int at = qx::Search(pattern, text, int(length), pos, step.last - pos, step.limit);
          if (at < 0) break;
          ++hits;
          pos = at + 1;
        }
        return true;
      });
  return hits;
}

// What the next Find dialog gets.
std::string g_dialogText;

INT_PTR FillFindDialog(const fw::DialogCall& call) {
  if (call.templateId != IDD_FIND) return IDCANCEL;
  HWND d = call.dialog;
  SetDlgItemTextA(d, IDC_FIND_TEXT, g_dialogText.c_str());
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FIND_TEXT, CBN_EDITCHANGE),
               LPARAM(GetDlgItem(d, IDC_FIND_TEXT)));
  CheckDlgButton(d, IDC_FIND_PATTERN, (kOptions & qx::kFindPattern) ? BST_CHECKED : 0);
  CheckDlgButton(d, IDC_FIND_WORD, (kOptions & qx::kFindWholeWord) ? BST_CHECKED : 0);
  CheckDlgButton(d, IDC_FIND_CASE, (kOptions & qx::kFindMatchCase) ? BST_CHECKED : 0);
  CheckDlgButton(d, IDC_FIND_WRAP, (kOptions & qx::kFindWrap) ? BST_CHECKED : 0);
  return IDOK;
}

LeditRange Selection(HWND control) {
  LeditRange r{};
  SendMessageA(control, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

struct Run {
  double ms = 0, cpuMs = 0;
  int found = 0;  // LEM_FIND calls that answered 1
  bool ok = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_find_bench CORPUS [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string text = wintest::ReadFile(argv[1]);
  if (text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  qx::RegisterLedit(instance, 1);
  qx::InstallLeditSearch();
  qx::SetFindOptions(0);
  fw::SetMessageBoxHandler([](const fw::MessageBoxCall& call) {
    std::printf("note: asked \"%s\"\n", call.text.c_str());
    return IDOK;
  });
  fw::SetDialogHandler(FillFindDialog);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "SearchFindBench";
  RegisterClassA(&wc);
  const DWORD frameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  HWND frame = CreateWindowA("SearchFindBench", "find benchmark", frameStyle, 0, 0, 800, 600,
                             nullptr, nullptr, instance, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  Pump();
  RECT client;
  GetClientRect(frame, &client);
  // One control per pattern: each keeps its own.
  const DWORD style = WS_CHILD | WS_VSCROLL | WS_HSCROLL;
  HWND hits = CreateWindowA("ledit", "", style | WS_VISIBLE, 0, 0, client.right, client.bottom,
                            frame, reinterpret_cast<HMENU>(101), instance, nullptr);
  HWND misses = CreateWindowA("ledit", "", style, 0, 0, client.right, client.bottom, frame,
                              reinterpret_cast<HMENU>(102), instance, nullptr);
  if (!hits || !misses) {
    std::fprintf(stderr, "cannot create the controls\n");
    return 1;
  }
  qx::LoadLeditText(hits, text.data(), text.size());
  qx::LoadLeditText(misses, text.data(), text.size());
  SetFocus(hits);
  Pump();
  UpdateWindow(hits);
  const long lineCount = long(SendMessageA(hits, EM_GETLINECOUNT, 0, 0));

  const std::vector<std::string> lines = qxbench::CorpusLines(text);
  const std::vector<std::string> lowered = [&] {
    std::vector<std::string> v = lines;
    for (std::string& s : v) s = Lower(s);
    return v;
  }();
  std::vector<uint32_t> hitLines;
  for (uint32_t i = 0; i < lines.size(); ++i)
    if (Lower(lines[i]).find(Lower(kFound)) != std::string::npos) hitLines.push_back(i);
  std::printf("corpus: %zu bytes, %zu lines (control: %ld), \"%s\" on %zu lines; %d runs\n",
              text.size(), lines.size(), lineCount, kFound, hitLines.size(), repeats);
  if (hitLines.empty()) {
    std::fprintf(stderr, "the corpus lacks \"%s\"\n", kFound);
    return 1;
  }

  // The first finds, through the dialog.
  g_dialogText = kFound;
  double t0 = Seconds();
  LRESULT first = SendMessageA(hits, LEM_FIND, 0, 0);
  const double firstMs = (Seconds() - t0) * 1e3;
  const LeditRange start = Selection(hits);
  g_dialogText = kMissing;
  t0 = Seconds();
  LRESULT firstMissing = SendMessageA(misses, LEM_FIND, 0, 0);
  const double firstMissingMs = (Seconds() - t0) * 1e3;
  fw::SetDialogHandler(nullptr);
  std::printf("dialog find of \"%s\": %ld, line %lu (%.1f ms); of \"%s\": %ld (%.1f ms)\n", kFound,
              long(first), static_cast<unsigned long>(start.startLine), firstMs, kMissing,
              long(firstMissing), firstMissingMs);
  if (first != 1 || start.startLine != hitLines.front() || firstMissing != 0 ||
      qx::GetFindOptions() != kOptions) {
    std::fprintf(stderr, "the dialog did not set the finds up as expected\n");
    return 1;
  }

  // The same patterns for the in-process breakdown.
  auto compile = [](const char* find) {
    return qx::CompilePattern(qx::BuildPatternText(find, kOptions),
                              (kOptions & qx::kFindMatchCase) == 0)
        .pattern;
  };
  auto foundPattern = compile(kFound), missingPattern = compile(kMissing);
  qx::LineStore& store = qx::GetLeditModel(misses)->Store();
  auto storeLine = [&](uint32_t line, uint32_t* length) { return store.LineText(line, length); };
  auto vectorLine = [&](uint32_t line, uint32_t* length) {
    *length = uint32_t(lines[line].size());
    return lines[line].data();
  };

  std::vector<double> cycleMs, cycleCpuMs, missMs, missCpuMs, findMs, lowerMs, missFindMs, storeMs,
      vectorMs, escapeMs, showMs, scrollMs;
  bool ok = true;
  for (int r = 0; r < repeats && ok; ++r) {
    // Find-next cycle: back on the first match after every other one.
    Run cycle;
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < hitLines.size(); ++i) {
      const double c0 = ThreadCpuSeconds(), s0 = Seconds();
      const LRESULT f = SendMessageA(hits, LEM_FIND, 1, 0);
      cycle.ms += (Seconds() - s0) * 1e3;
      cycle.cpuMs += (ThreadCpuSeconds() - c0) * 1e3;
      cycle.found += f == 1;
      seen.push_back(Selection(hits).startLine);
      Pump();  // painting the scrolled view is not timed
      UpdateWindow(hits);
    }
    std::vector<uint32_t> expected(hitLines.begin() + 1, hitLines.end());
    expected.push_back(hitLines.front());
    if (cycle.found != int(hitLines.size()) || seen != expected) {
      std::fprintf(stderr, "run %d: the find-next cycle did not visit every match once\n", r + 1);
      ok = false;
    }

    // Not-found scan.
    Run miss;
    {
      const double c0 = ThreadCpuSeconds(), s0 = Seconds();
      const LRESULT f = SendMessageA(misses, LEM_FIND, 1, 0);
      miss.ms = (Seconds() - s0) * 1e3;
      miss.cpuMs = (ThreadCpuSeconds() - c0) * 1e3;
      if (f != 0) {
        std::fprintf(stderr, "run %d: \"%s\" was found\n", r + 1, kMissing);
        ok = false;
      }
    }

    // Baselines.
    double s0 = Seconds();
    const size_t baseHits = qxbench::CountFind(lines, kFound);
    const double base = (Seconds() - s0) * 1e3;
    s0 = Seconds();
    const size_t lowerHits = qxbench::CountFind(lowered, Lower(kFound));
    const double lower = (Seconds() - s0) * 1e3;
    s0 = Seconds();
    const size_t missHits = qxbench::CountFind(lines, kMissing);
    const double missBase = (Seconds() - s0) * 1e3;

    // Breakdown.
    s0 = Seconds();
    const size_t storeHits = CountCore(*missingPattern, store.Count(), storeLine);
    const double storeScan = (Seconds() - s0) * 1e3;
    s0 = Seconds();
    const size_t vectorHits = CountCore(*foundPattern, uint32_t(lines.size()), vectorLine);
    const double vectorScan = (Seconds() - s0) * 1e3;
    // Showing the matches as the find does (scrolled into view, selected),
    // without the scans; painting afterwards is not timed.
    double show = 0, scroll = 0;  // scroll: LEM_SHOWLINE's share
    for (size_t i = 0; i < hitLines.size(); ++i) {
      const uint32_t line = expected[i];
      const uint16_t column = uint16_t(Lower(lines[line]).find(Lower(kFound)));
      LeditRange sel{line, column, line, uint16_t(column + sizeof kFound - 1)};
      s0 = Seconds();
      SendMessageA(hits, LEM_SHOWLINE, 1, LPARAM(line));
      const double s1 = Seconds();
      SendMessageA(hits, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&sel));
      show += (Seconds() - s0) * 1e3;
      scroll += (s1 - s0) * 1e3;
      Pump();
      UpdateWindow(hits);
    }
    s0 = Seconds();
    int pressed = 0;
    for (size_t i = 0; i < lines.size(); ++i) pressed += (GetAsyncKeyState(VK_ESCAPE) & 1);
    const double escape = (Seconds() - s0) * 1e3;

    if (baseHits != hitLines.size() || lowerHits != hitLines.size() || missHits != 0 ||
        storeHits != 0 || vectorHits != hitLines.size() || pressed != 0) {
      std::fprintf(stderr, "run %d: the baselines disagree with the finds\n", r + 1);
      ok = false;
    }
    std::printf(
        "run %d: cycle %.1f ms (CPU %.1f), not found %.1f ms (CPU %.1f); find %.2f ms, lowered "
        "%.2f ms, missing %.2f ms; core over the store %.2f ms, over a vector %.2f ms; Escape "
        "checks %.1f ms; showing the matches %.1f ms\n",
        r + 1, cycle.ms, cycle.cpuMs, miss.ms, miss.cpuMs, base, lower, missBase, storeScan,
        vectorScan, escape, show);
    cycleMs.push_back(cycle.ms);
    cycleCpuMs.push_back(cycle.cpuMs);
    missMs.push_back(miss.ms);
    missCpuMs.push_back(miss.cpuMs);
    findMs.push_back(base);
    lowerMs.push_back(lower);
    missFindMs.push_back(missBase);
    storeMs.push_back(storeScan);
    vectorMs.push_back(vectorScan);
    escapeMs.push_back(escape);
    showMs.push_back(show);
    scrollMs.push_back(scroll);
  }
  if (!ok) return 1;

  auto range = [](const std::vector<double>& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f..%.2f", *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return std::string(buf);
  };
  auto ratios = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (size_t i = 0; i < a.size(); ++i) out.push_back(a[i] / b[i]);
    return out;
  };
  const double find = Median(findMs), lower = Median(lowerMs), missFind = Median(missFindMs);
  std::printf("\nmedians of %d runs (min..max)       time       baseline   ratio (min..max)\n",
              repeats);
  std::printf("find-next cycle, %zu finds      %9.2f ms  %8.2f ms  %8.1f (%s)\n", hitLines.size(),
              Median(cycleMs), find, Median(ratios(cycleMs, findMs)),
              range(ratios(cycleMs, findMs)).c_str());
  std::printf("  against lowered find          %9.2f ms  %8.2f ms  %8.1f (%s)\n", Median(cycleMs),
              lower, Median(ratios(cycleMs, lowerMs)), range(ratios(cycleMs, lowerMs)).c_str());
  std::printf("  thread CPU (in ticks)         %9.2f ms\n", Median(cycleCpuMs));
  std::printf("not-found scan, %ld lines    %9.2f ms  %8.2f ms  %8.1f (%s)\n", lineCount,
              Median(missMs), missFind, Median(ratios(missMs, missFindMs)),
              range(ratios(missMs, missFindMs)).c_str());
  std::printf("  thread CPU (in ticks)         %9.2f ms\n", Median(missCpuMs));
  std::printf("where the time goes (same runs):\n");
  std::printf("  core scan over the store      %9.2f ms  %8.2f ms  %8.1f\n", Median(storeMs),
              missFind, Median(ratios(storeMs, missFindMs)));
  std::printf("  core scan over a vector       %9.2f ms  %8.2f ms  %8.1f\n", Median(vectorMs), find,
              Median(ratios(vectorMs, findMs)));
  std::printf("  one Escape check per line     %9.2f ms  %8.2f ms  %8.1f (%.2f us a check)\n",
              Median(escapeMs), missFind, Median(ratios(escapeMs, missFindMs)),
              Median(escapeMs) * 1e3 / double(lines.size()));
  std::printf("  not found - core over store   %9.2f ms\n", Median(missMs) - Median(storeMs));
  std::printf("  showing the %zu matches         %9.2f ms (scrolling to them %.2f ms)\n",
              hitLines.size(), Median(showMs), Median(scrollMs));
  std::printf("  cycle - not found - showing   %9.2f ms\n",
              Median(cycleMs) - Median(missMs) - Median(showMs));
  std::printf("ranges: cycle %s ms, not found %s ms, find %s ms\n", range(cycleMs).c_str(),
              range(missMs).c_str(), range(findMs).c_str());

  DestroyWindow(frame);
  qx::UninstallLeditSearch();
  qx::UnregisterLedit(instance);
  return 0;
}
