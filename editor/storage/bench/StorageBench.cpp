// Times saving and opening a large script against copying a file of the same
// size with CopyFile, in the same run, and prints the ratios.
//
//   storage_bench CORPUS WORKDIR [REPEATS]
//
// CORPUS is a text file with CR LF line ends; WORKDIR receives the files.
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/storage/OleStorage.h"
#include "editor/storage/QxOleDocument.h"
#include "editor/storage/ScriptFile.h"

namespace {

// Seconds on the performance counter's scale. The frequency is queried only once, by the static's
// initializer on the first call. Every call divides the current count by it, so the difference of
// two calls is the elapsed time in seconds.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median of `repeats` timed runs of `step`, in milliseconds; false when a run fails.
bool Median(int repeats, const std::function<bool()>& step, double* ms) {
  // Each run's time is kept in milliseconds. A failing run ends the measurement at once and leaves
  // *ms untouched.
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    double start = Now();
    if (!step()) return false;
    times.push_back((Now() - start) * 1000.0);
  }
  // After sorting, index size / 2 is the median of an odd count: with the default 7 runs it is
  // times[3], the fourth fastest. For an even count such as 4 it is the upper middle value,
  // times[2]. main always passes at least 1, so the vector is never empty here.
  std::sort(times.begin(), times.end());
  *ms = times[times.size() / 2];
  return true;
}

// The sink keeps no text, only a byte count, so the first open timing builds no lines. ClearText
// zeroes the count, so a run that clears first compares only its own bytes.
class CountingSink : public qx::ScriptTextSink {
 public:
  void ClearText() override { bytes = 0; }
  bool AppendText(const char*, size_t size) override {
    bytes += size;
    return true;
  }
  size_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: storage_bench CORPUS WORKDIR [REPEATS]\n");
    return 2;
  }
  std::string corpus = argv[1], work = argv[2];
  // A REPEATS that is zero or not a number makes atoi return 0, which max raises to 1. With no
  // third argument, 7 runs are taken.
  int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  CreateDirectoryA(work.c_str(), nullptr);
  if (FAILED(CoInitialize(nullptr))) return 1;

  // The corpus as the editor would hold it: lines without their CR LF.
  qx::BufferedScriptText text;
  {
    HANDLE f = CreateFileA(corpus.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot read %s\n", corpus.c_str());
      return 1;
    }
    // The corpus is read in 64 KiB pieces, so a CR LF can be split across two reads. Each piece
    // goes to AppendText as it arrives.
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.AppendText(buffer, got);
    CloseHandle(f);
  }
  // Block returns the appended bytes unchanged, so plain.txt, the raw stream and every save hold
  // the same bytes.
  std::string block = text.Block();
  std::string plain = work + "\\plain.txt", copy = work + "\\copy.txt";
  std::string fresh = work + "\\fresh.qxs", inPlace = work + "\\inplace.qxs";
  {
    HANDLE f = CreateFileA(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
    CloseHandle(f);
  }

  qx::SaveOptions options;
  options.defaultAuthor = "Bench";
  options.appName = "Bench";
  qx::ScriptDocState base;
  // One reset state is copied into each new-file run, so every such save starts from the same
  // summary rather than the previous run's.
  qx::ResetSummaryInfo(&base.summaryInfo, "Bench", "Bench");

  double copyMs = 0, saveNewMs = 0, saveInPlaceMs = 0, openMs = 0, openLinesMs = 0;
  // FALSE lets CopyFile overwrite, so each run after the first replaces the copy.txt the one
  // before left.
  bool ok = Median(
      repeats, [&] { return CopyFileA(plain.c_str(), copy.c_str(), FALSE) != 0; }, &copyMs);
  // The platform's own cost: one stream of the same bytes in a new compound file.
  double rawMs = 0;
  std::string raw = work + "\\raw.stg";
  ok = ok && Median(
                 repeats,
                 [&] {
                   qx::ComRef<IStorage> stg;
                   qx::CQxOleStream stream;
                   // The comma operator closes the stream before the storage is committed. The
                   // commit runs only when every earlier step succeeded.
                   return SUCCEEDED(qx::CreateCompoundFile(raw, stg.out())) &&
                          SUCCEEDED(stream.CreateReplacing(stg.get(), "Source")) &&
                          SUCCEEDED(stream.Write(block.data(), static_cast<ULONG>(block.size()))) &&
                          (stream.Close(), SUCCEEDED(qx::CommitStorage(stg.get())));
                 },
                 &rawMs);
  ok = ok && Median(
                 repeats,
                 [&] {
                   DeleteFileA(fresh.c_str());
                   qx::ScriptDocState state = base;
                   return qx::SaveScriptFile(fresh, false, &state, text, options).ok();
                 },
                 &saveNewMs);
  // The in-place file is first written once, untimed. Each timed run then saves over it with the
  // same kept state, so the revision goes up by one per run.
  qx::ScriptDocState kept = base;
  ok = ok && qx::SaveScriptFile(inPlace, false, &kept, text, options).ok();
  ok = ok &&
       Median(
           repeats, [&] { return qx::SaveScriptFile(inPlace, true, &kept, text, options).ok(); },
           &saveInPlaceMs);
  CountingSink counting;
  ok = ok && Median(
                 repeats,
                 [&] {
                   qx::ScriptDocState state;
                   return qx::OpenScriptFile(inPlace, &state, &counting, qx::OpenOptions()).ok() &&
                          counting.bytes == block.size();
                 },
                 &openMs);
  // Every run reuses the same line buffer, and each open must leave exactly the corpus's line
  // count in it.
  qx::BufferedScriptText lines;
  ok = ok && Median(
                 repeats,
                 [&] {
                   qx::ScriptDocState state;
                   return qx::OpenScriptFile(inPlace, &state, &lines, qx::OpenOptions()).ok() &&
                          lines.LineCount() == text.LineCount();
                 },
                 &openLinesMs);
  CoUninitialize();
  if (!ok) {
    std::fprintf(stderr, "a timed step failed\n");
    return 1;
  }
  std::printf("corpus: %u lines, %u bytes; median of %d runs\n",
              static_cast<unsigned>(text.LineCount()), static_cast<unsigned>(block.size()),
              repeats);
  std::printf("%-34s %9.2f ms  (baseline)\n", "CopyFile of the same size", copyMs);
  std::printf("%-34s %9.2f ms  %6.2fx CopyFile\n", "ole32 alone: one stream, commit", rawMs,
              rawMs / copyMs);
  // Each row is compared with both baselines. For example, a 30 ms save against a 5 ms copy and a
  // 10 ms raw stream prints 6.00x CopyFile and 3.00x ole32 alone.
  auto row = [copyMs, rawMs](const char* what, double ms) {
    std::printf("%-34s %9.2f ms  %6.2fx CopyFile  %5.2fx ole32 alone\n", what, ms, ms / copyMs,
                ms / rawMs);
  };
  row("save, new file", saveNewMs);
  row("save in place (revision + 1)", saveInPlaceMs);
  row("open, text counted", openMs);
  row("open, text split into lines", openLinesMs);
  return 0;
}
