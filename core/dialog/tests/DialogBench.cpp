// Reading and writing a dialog of many controls with long captions and comments.
#include <benchmark/benchmark.h>

#include "core/dialog/Reader.h"
#include "core/dialog/Writer.h"

namespace {

using namespace qx::dlg;

// Builds dialog text with the controls cycling through Text, TextBox, ListBox and OptionButton by
// i % 4, each with a 120-character caption and a 100-character comment. The option buttons have
// one extra tab and no OptionGroup statement in front of them.
std::string MakeDialog(int controls) {
  std::string t = "\tBegin Dialog UserDialog 400, 300 ,.DlgFunc\r\n\t\tCaption \"Bench\"\r\n";
  const std::string caption(120, 'c');
  const std::string comment(100, 'm');
  for (int i = 0; i < controls; ++i) {
    std::string n = std::to_string(i);
    switch (i % 4) {
      case 0:
        t += "\t\tText " + n + ", 10, 45, 14, \"" + caption + n + "\", .label" + n + "  '" +
             comment + "\r\n";
        break;
      case 1:
        t += "\t\tTextBox  " + n + ", 30, 45, 14, .textBox" + n + "   '" + comment + "\r\n";
        break;
      case 2:
        t += "\t\tListBox " + n + ", 50, 60, 40, \"" + caption + "\\t" + caption + "\", .listBox" +
             n + "  '" + comment + "\r\n";
        break;
      default:
        t += "\t\t\tOptionButton " + n + ", 70, 45, 11, \"" + caption + "\", .optionButton" + n +
             "   '" + comment + "\r\n";
        break;
    }
  }
  t += "\tEnd Dialog\r\n";
  return t;
}

void BM_RoundTrip(benchmark::State& state) {
  const int controls = static_cast<int>(state.range(0));
  // The dialog box is element 0, so the argument counts every entry; Arg(255) is the largest list
  // the writer still writes.
  const std::string text = MakeDialog(controls - 1);  // the dialog box counts
  DialogUnits u;
  DialogReadHost host;
  size_t bytes = 0;
  for (auto _ : state) {
    DlgModel m;
    ReadDialogText(text, m, u, host);
    m.SelectDialogBox();
    std::optional<std::string> out = WriteWholeDialog(m, u);
    // If the writer returns no text, bytes is set to 0.
    bytes = out ? out->size() : 0;
    benchmark::DoNotOptimize(out);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["written_bytes"] = static_cast<double>(bytes);
  // Throughput is measured on the input text only: its size multiplied by the iteration count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RoundTrip)->Arg(50)->Arg(100)->Arg(255)->Unit(benchmark::kMicrosecond);

// A paste of many short control lines: reading must stay linear in the number of
// controls (numbering and selection are not rescanned per control).
void BM_ReadManyControls(benchmark::State& state) {
  std::string text;
  // There is no "Begin Dialog" line, so every line is read as a control; with a few thousand
  // labels this shows whether per-control numbering stays linear.
  for (int64_t i = 0; i < state.range(0); ++i) text += "Text 1,2,3,4,\"a\"\r\n";
  DialogUnits u;
  DialogReadHost host;
  for (auto _ : state) {
    DlgModel m;
    ReadResult r = ReadDialogText(text, m, u, host);
    benchmark::DoNotOptimize(r);
  }
  state.SetComplexityN(state.range(0));
}
// The sizes run from 1000 to 64000 in steps of four, and Complexity fits the timings to O(n).
BENCHMARK(BM_ReadManyControls)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
