// Benchmarks of the line store and the editing model.
// The corpus path comes from QX_LEDIT_CORPUS or from the first command-line
// argument that is not a benchmark flag (see scripts/bench-ledit.sh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ledit/LeditModel.h"
#include "core/ledit/tests/NullHost.h"
#include "tests/bench/BenchCorpus.h"

namespace {

std::string g_corpusPath;

const std::string& Corpus() {
  static std::string text = qxbench::ReadCorpus(g_corpusPath);
  return text;
}

// The plain alternative: find each LF, drop a CR before it, copy the line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = lf ? lf : end;
    const char* e = (stop > p && stop[-1] == '\r') ? stop - 1 : stop;
    lines.emplace_back(p, size_t(e - p));
    if (!lf) break;
    p = lf + 1;
  }
  return lines;
}

// Loading the corpus into the store as the view does (1 024-byte chunks),
// beside splitting the same bytes into a vector of strings in the same run.
void BM_BulkLoad(benchmark::State& state) {
  const std::string& text = Corpus();
  if (text.empty()) {
    state.SkipWithError("no corpus: set QX_LEDIT_CORPUS");
    return;
  }
  double storeNs = 0, vectorNs = 0;
  size_t lines = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      qx::test::NullHost host;
      qx::LeditModel model(host, host);
      model.LoadText(text, 1024);
      lines = model.Store().Count();
      benchmark::DoNotOptimize(lines);
    }
    auto t1 = std::chrono::steady_clock::now();
    {
      std::vector<std::string> v = SplitLines(text);
      benchmark::DoNotOptimize(v.data());
    }
    auto t2 = std::chrono::steady_clock::now();
    storeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    vectorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["lines"] = double(lines);
  state.counters["store_ms"] = storeNs / state.iterations() / 1e6;
  state.counters["vector_ms"] = vectorNs / state.iterations() / 1e6;
  state.counters["ratio"] = storeNs / vectorNs;
}
BENCHMARK(BM_BulkLoad)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Ten characters and an Enter at the end of a text of state.range(0) lines,
// a thousand times per run: 10 000 characters and 1 000 Enters. The text is
// built before the timed loop, so only keystrokes are measured.
void BM_TypingAtEnd(benchmark::State& state) {
  const int lines = int(state.range(0));
  std::string text;
  for (int i = 0; i < lines; ++i) text += "\tDim value" + std::to_string(i) + " As Integer\r\n";
  qx::test::NullHost host;
  qx::LeditModel model(host, host);
  model.LoadText(text);
  qx::LeditPos end{qx::LeditModel::kLastLine, qx::LeditModel::kLineEnd}, e2 = end;
  model.SetSelection(&end, &e2);
  for (auto _ : state) {
    for (const char* p = "x = x + 1;"; *p; ++p) model.OnChar(static_cast<unsigned char>(*p));
    model.OnChar('\r');
  }
  if (host.errSpace) state.SkipWithError("store full");
  state.SetItemsProcessed(state.iterations() * 11);
  state.counters["ns_per_key"] = benchmark::Counter(
      double(state.iterations()) * 11, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 64 000 rather than 65 000 lines: the thousand Enters must still fit in the
// 65 535-line store.
BENCHMARK(BM_TypingAtEnd)
    ->Arg(1000)
    ->Arg(64000)
    ->Iterations(1000)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Reading every line once, as saving and searching do.
void BM_FullScan(benchmark::State& state) {
  const std::string& text = Corpus();
  if (text.empty()) {
    state.SkipWithError("no corpus: set QX_LEDIT_CORPUS");
    return;
  }
  qx::test::NullHost host;
  qx::LeditModel model(host, host);
  model.LoadText(text);
  const uint32_t count = model.Store().Count();
  for (auto _ : state) {
    size_t total = 0;
    for (uint32_t l = 0; l < count; ++l) total += model.LineView(l).size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["lines"] = count;
  state.counters["ns_per_line"] =
      benchmark::Counter(double(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  g_corpusPath = qxbench::TakeCorpusPath(&argc, argv, "QX_LEDIT_CORPUS");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
