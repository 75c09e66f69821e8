// Compiles arbitrary patterns and runs them over arbitrary text. Input: a flag
// byte, a pattern length byte, the pattern, then the text. Checks: no crash,
// a found match lies inside the text and within the limit and agrees with
// MatchAt, group offsets are ordered, the work stays within its bound (the
// fuzzer's timeout catches a runaway), and a plain-text pattern finds exactly
// what a straight substring search finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ledit/LeditModel.h"
#include "core/search/FindText.h"
#include "core/search/Pattern.h"

namespace {

constexpr uint64_t kWork = 200000;

void Check(bool ok) {
  if (!ok) std::abort();
}

void RunPattern(qx::CompiledPattern& p, const std::string& text, int limit) {
  const int n = int(text.size());
  Check(!p.code.empty() && p.code.back() == qx::kOpEnd);
  int at = qx::Search(p, text.data(), n, 0, n, limit, nullptr, kWork);
  Check(at >= qx::kMatchGaveUp);
  if (at >= 0) {
    const int lim = limit < 0 ? n : limit;
    Check(p.groupStart[0] == at);
    Check(p.groupEnd[0] >= at && p.groupEnd[0] <= lim);
    for (int g = 1; g < qx::kPatternGroups; ++g) {
      if (p.groupStart[g] < 0) {
        Check(p.groupStart[g] == -1 && p.groupEnd[g] == 0);
      } else {
        Check(p.groupStart[g] <= p.groupEnd[g] && p.groupEnd[g] <= lim);
        Check(g <= p.groups);
      }
    }
    const int length = p.groupEnd[0] - at;
    Check(qx::MatchAt(p, text.data(), n, at, limit, kWork) == length);
  }
  // Backwards from the end must also stay inside the text.
  int back = qx::Search(p, text.data(), n, n, -n, limit, nullptr, kWork);
  Check(back >= qx::kMatchGaveUp && back <= n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  size_t patternLength = std::min<size_t>(data[1], size - 2);
  std::string pattern(reinterpret_cast<const char*>(data + 2), patternLength);
  std::string text(reinterpret_cast<const char*>(data + 2 + patternLength),
                   std::min<size_t>(size - 2 - patternLength, 1024));
  const bool fold = flags & 1;
  const int limit = (flags & 2) ? int(text.size() / 2) : -1;

  qx::CompileResult raw = qx::CompilePattern(pattern, fold);
  Check((raw.pattern != nullptr) == (raw.error == qx::kPatternOk));
  if (raw.pattern) RunPattern(*raw.pattern, text, limit);

  // The dialog's way: options from the flag byte.
  const unsigned options = (flags >> 2) & (qx::kFindPattern | qx::kFindWholeWord);
  const std::string built = qx::BuildPatternText(pattern, options);
  Check(built.size() <= 255);
  qx::CompileResult r = qx::CompilePattern(built, fold);
  if (options == 0) {
    // Plain text always compiles, and finds what a substring search finds.
    Check(r.pattern != nullptr);
    const std::string needle = pattern.substr(0, 127);
    if (!needle.empty()) {
      std::string hay = text, pin = needle;
      if (fold) {
        const uint8_t* t = qx::CaseFoldTable();
        for (char& c : hay) c = char(t[uint8_t(c)]);
        for (char& c : pin) c = char(t[uint8_t(c)]);
      }
      size_t expect = hay.find(pin);
      int at = qx::Search(*r.pattern, text.data(), int(text.size()), 0, int(text.size()), -1,
                          nullptr, kWork);
      Check(expect == std::string::npos ? at == qx::kMatchNone : at == int(expect));
    }
  }
  if (r.pattern) RunPattern(*r.pattern, text, limit);
  return 0;
}
