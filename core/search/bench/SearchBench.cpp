// Benchmarks of find over a large script: the find text turned into a pattern
// as the Find dialog does it, then every line scanned from the top with wrap
// (ScanLines + Search, every match on a line counted), beside a plain
// std::string::find over the same lines in the same iteration:
//   - case-sensitive, over the lines as they are;
//   - case-insensitive, over a lowered copy of the lines made before timing.
// Each benchmark reports its time per full scan, the two baselines' times and
// the ratios scan / baseline. The corpus path comes from QX_SEARCH_CORPUS or
// from the first command-line argument that is not a benchmark flag (see
// scripts/bench-search.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/search/FindText.h"
#include "core/search/Pattern.h"
#include "tests/bench/BenchCorpus.h"

namespace {

std::string g_corpusPath;

// The literal the baselines look for; the first cases find it (7 lines of
// the corpus hold it), the not-found cases look for one that occurs nowhere.
constexpr char kLiteral[] = "hWndPalette";
constexpr char kMissing[] = "hWndPaletteX";

const std::string& Corpus() {
  static std::string text = qxbench::ReadCorpus(g_corpusPath);
  return text;
}

// Lines without their CR LF.
const std::vector<std::string>& Lines() {
  static std::vector<std::string> lines = qxbench::CorpusLines(Corpus());
  return lines;
}

const std::vector<std::string>& LoweredLines() {
  static std::vector<std::string> lines = [] {
    std::vector<std::string> out = Lines();
    for (std::string& s : out)
      std::transform(s.begin(), s.end(), s.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
    return out;
  }();
  return lines;
}

// One full scan with the core's find: from line 0, column 0, with wrap; every
// match of a line is counted (the search goes on one character after each
// match's start).
size_t CountCore(qx::CompiledPattern& pattern, const std::vector<std::string>& lines) {
  qx::ScanScope scope;
  scope.kind = qx::ScanScope::kWrap;
  size_t hits = 0;
  qx::ScanLines(
      uint32_t(lines.size()), scope, [&](uint32_t line) { return int(lines[line].size()); },
      [&](const qx::ScanStep& step) {
        const std::string& line = lines[step.line];
        int pos = step.first;
        while (pos <= step.last) {
          const int at =
              qx::Search(pattern, line.data(), int(line.size()), pos, step.last - pos, step.limit);
          if (at < 0) break;
          ++hits;
          pos = at + 1;
        }
        return true;
      });
  return hits;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The find text with the find options: the pattern compiled as the dialog
// compiles it, then each iteration times one core scan and both baselines.
void RunFind(benchmark::State& state, const char* findText, unsigned options,
             const char* baseline = kLiteral) {
  const std::vector<std::string>& lines = Lines();
  if (lines.size() < 2) {
    state.SkipWithError("no corpus: set QX_SEARCH_CORPUS");
    return;
  }
  const std::vector<std::string>& lowered = LoweredLines();
  const std::string literal = baseline;
  std::string lowerLiteral = literal;
  std::transform(lowerLiteral.begin(), lowerLiteral.end(), lowerLiteral.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  qx::CompileResult compiled = qx::CompilePattern(qx::BuildPatternText(findText, options),
                                                  (options & qx::kFindMatchCase) == 0);
  if (!compiled.pattern) {
    state.SkipWithError("the pattern does not compile");
    return;
  }
  qx::CompiledPattern& pattern = *compiled.pattern;

  double coreMs = 0, findMs = 0, lowerMs = 0;
  size_t coreHits = 0, findHits = 0, lowerHits = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    coreHits = CountCore(pattern, lines);
    benchmark::DoNotOptimize(coreHits);
    const auto t1 = std::chrono::steady_clock::now();
    findHits = qxbench::CountFind(lines, literal);
    benchmark::DoNotOptimize(findHits);
    const auto t2 = std::chrono::steady_clock::now();
    lowerHits = qxbench::CountFind(lowered, lowerLiteral);
    benchmark::DoNotOptimize(lowerHits);
    const auto t3 = std::chrono::steady_clock::now();
    coreMs += Ms(t0, t1);
    findMs += Ms(t1, t2);
    lowerMs += Ms(t2, t3);
    state.SetIterationTime(Ms(t0, t1) / 1e3);
  }
  // The figures compare like with like only when every scan found the same lines.
  if (coreHits != findHits || coreHits != lowerHits) {
    state.SkipWithError(("hits differ: core " + std::to_string(coreHits) + ", find " +
                         std::to_string(findHits) + ", lowered " + std::to_string(lowerHits))
                            .c_str());
    return;
  }
  const double n = double(state.iterations());
  state.counters["lines"] = double(lines.size());
  state.counters["hits"] = double(coreHits);
  state.counters["scan_ms"] = coreMs / n;
  state.counters["find_ms"] = findMs / n;
  state.counters["lower_find_ms"] = lowerMs / n;
  state.counters["ratio_find"] = coreMs / findMs;
  state.counters["ratio_lower_find"] = coreMs / lowerMs;
  state.counters["ns_per_line"] = coreMs * 1e6 / (n * double(lines.size()));
}

// The literal as typed, with the default options (case-insensitive).
void BM_FindPlain(benchmark::State& state) {
  RunFind(state, kLiteral, 0);
}

// A character class with repetition, with pattern matching on.
void BM_FindClassRepeat(benchmark::State& state) {
  RunFind(state, "h[a-z]*Palette", qx::kFindPattern);
}

// The literal as a whole word.
void BM_FindWholeWord(benchmark::State& state) {
  RunFind(state, kLiteral, qx::kFindWholeWord);
}

// The literal, case-sensitive.
void BM_FindMatchCase(benchmark::State& state) {
  RunFind(state, kLiteral, qx::kFindMatchCase);
}

// Not-found scans: a literal that occurs nowhere, as typed; as a whole word;
// and a pattern with a class and a literal part.
void BM_NotFoundPlain(benchmark::State& state) {
  RunFind(state, kMissing, 0, kMissing);
}
void BM_NotFoundWholeWord(benchmark::State& state) {
  RunFind(state, kMissing, qx::kFindWholeWord, kMissing);
}
void BM_NotFoundClass(benchmark::State& state) {
  RunFind(state, "h[a-z]*PaletteX", qx::kFindPattern, kMissing);
}

BENCHMARK(BM_FindPlain)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindClassRepeat)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWholeWord)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindMatchCase)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundPlain)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundWholeWord)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundClass)
    ->UseManualTime()
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_corpusPath = qxbench::TakeCorpusPath(&argc, argv, "QX_SEARCH_CORPUS");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
