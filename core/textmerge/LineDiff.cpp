#include "core/textmerge/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace qx {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

namespace {

// The shortest edit script between a[0..n) and b[0..m) (numbers standing for
// lines), by the greedy forward search; appends the matches, offset by
// (offA, offB). False when more than maxEdits edits would be needed.
bool GreedyMatches(const int* a, size_t n, const int* b, size_t m, size_t maxEdits, size_t offA,
                   size_t offB, std::vector<LineMatch>* out) {
  const long N = static_cast<long>(n), M = static_cast<long>(m);
  const long maxD = std::min<long>(N + M, static_cast<long>(maxEdits));
  const long offset = maxD + 1;
  // Positions fit in 32 bits (a text has fewer lines); the trace of D rounds
  // takes about D * D of them.
  std::vector<int32_t> v(static_cast<size_t>(2 * maxD + 3), 0);
  std::vector<std::vector<int32_t>> trace;  // v before each round d, for the way back
  long found = -1;
  for (long d = 0; d <= maxD && found < 0; ++d) {
    trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    for (long k = -d; k <= d; k += 2) {
      long x;
      if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
        x = v[offset + k + 1];  // down: an insertion
      else
        x = v[offset + k - 1] + 1;  // right: a deletion
      long y = x - k;
      while (x < N && y < M && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[offset + k] = static_cast<int32_t>(x);
      if (x >= N && y >= M) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  // Walk back from (N, M), collecting the diagonal steps.
  std::vector<LineMatch> back;
  long x = N, y = M;
  for (long d = found; d >= 0; --d) {
    const std::vector<int32_t>& prev = trace[static_cast<size_t>(d)];  // covers k in [-d-1, d+1]
    auto at = [&prev, d](long k) {
      return static_cast<long>(prev[static_cast<size_t>(k + d + 1)]);
    };
    long k = x - y;
    long prevK;
    if (d == 0) {
      prevK = 0;
    } else if (k == -d || (k != d && at(k - 1) < at(k + 1))) {
      prevK = k + 1;
    } else {
      prevK = k - 1;
    }
    long startX = d == 0 ? 0 : at(prevK);
    long startY = startX - prevK;
    // The snake of round d began after the edit step from (startX, startY).
    long snakeX = d == 0 ? 0 : (prevK == k + 1 ? startX : startX + 1);
    while (x > snakeX && y > snakeX - k) {
      --x;
      --y;
      back.push_back({offA + static_cast<size_t>(x), offB + static_cast<size_t>(y)});
    }
    x = startX;
    y = startY;
  }
  out->insert(out->end(), back.rbegin(), back.rend());
  return true;
}

}  // namespace

std::vector<LineMatch> MatchLines(const std::vector<std::string_view>& a,
                                  const std::vector<std::string_view>& b, size_t maxEdits) {
  std::vector<LineMatch> matches;
  size_t n = a.size(), m = b.size();
  size_t head = 0;
  while (head < n && head < m && a[head] == b[head]) {
    matches.push_back({head, head});
    ++head;
  }
  size_t tail = 0;
  while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
  // Number the middle lines so that comparisons are of integers.
  std::unordered_map<std::string_view, int> ids;
  std::vector<int> ia, ib;
  for (size_t i = head; i < n - tail; ++i)
    ia.push_back(ids.emplace(a[i], static_cast<int>(ids.size())).first->second);
  for (size_t j = head; j < m - tail; ++j)
    ib.push_back(ids.emplace(b[j], static_cast<int>(ids.size())).first->second);
  if (!ia.empty() && !ib.empty())
    GreedyMatches(ia.data(), ia.size(), ib.data(), ib.size(), maxEdits, head, head, &matches);
  for (size_t t = tail; t > 0; --t) matches.push_back({n - t, m - t});
  return matches;
}

namespace {

void AppendLine(std::string* out, char mark, std::string_view line) {
  out->push_back(mark);
  out->append(line.data(), line.size());
  if (line.empty() || line.back() != '\n') out->append("\n\\ No newline at end of file\n");
}

std::string Range(size_t start, size_t count) {
  // Lines are numbered from 1; an empty range names the line before it.
  std::string s = std::to_string(count == 0 ? start : start + 1);
  if (count != 1) s += "," + std::to_string(count);
  return s;
}

}  // namespace

std::string UnifiedDiff(std::string_view textA, std::string_view textB, const std::string& nameA,
                        const std::string& nameB, size_t context) {
  std::vector<std::string_view> a = SplitLines(textA), b = SplitLines(textB);
  std::vector<LineMatch> matches = MatchLines(a, b);
  matches.push_back({a.size(), b.size()});  // a sentinel after the last lines
  // Changes: the gaps between consecutive matches.
  struct Change {
    size_t a0, a1, b0, b1;
  };
  std::vector<Change> changes;
  size_t pa = 0, pb = 0;
  for (const LineMatch& mt : matches) {
    if (mt.a > pa || mt.b > pb) changes.push_back({pa, mt.a, pb, mt.b});
    pa = mt.a + 1;
    pb = mt.b + 1;
  }
  if (changes.empty()) return std::string();
  std::string out = "--- " + nameA + "\n+++ " + nameB + "\n";
  size_t c = 0;
  while (c < changes.size()) {
    // A hunk: changes whose context overlaps or touches.
    size_t last = c;
    while (last + 1 < changes.size() && changes[last + 1].a0 - changes[last].a1 <= 2 * context)
      ++last;
    size_t a0 = changes[c].a0 > context ? changes[c].a0 - context : 0;
    size_t b0 = changes[c].b0 - (changes[c].a0 - a0);
    size_t a1 = std::min(a.size(), changes[last].a1 + context);
    size_t b1 = changes[last].b1 + (a1 - changes[last].a1);
    out += "@@ -" + Range(a0, a1 - a0) + " +" + Range(b0, b1 - b0) + " @@\n";
    size_t ia = a0;
    for (size_t k = c; k <= last; ++k) {
      const Change& ch = changes[k];
      for (; ia < ch.a0; ++ia) AppendLine(&out, ' ', a[ia]);
      for (size_t i = ch.a0; i < ch.a1; ++i) AppendLine(&out, '-', a[i]);
      for (size_t j = ch.b0; j < ch.b1; ++j) AppendLine(&out, '+', b[j]);
      ia = ch.a1;
    }
    for (; ia < a1; ++ia) AppendLine(&out, ' ', a[ia]);
    c = last + 1;
  }
  return out;
}

MergeResult MergeTexts(std::string_view baseText, std::string_view oursText,
                       std::string_view theirsText, const MergeLabels& labels) {
  std::vector<std::string_view> o = SplitLines(baseText), a = SplitLines(oursText),
                                b = SplitLines(theirsText);
  // For each base line, the line of each side it is matched with (or none).
  const size_t kNone = SIZE_MAX;
  std::vector<size_t> inA(o.size() + 1, kNone), inB(o.size() + 1, kNone);
  for (const LineMatch& mt : MatchLines(o, a)) inA[mt.a] = mt.b;
  for (const LineMatch& mt : MatchLines(o, b)) inB[mt.a] = mt.b;
  inA[o.size()] = a.size();  // the ends of the three texts are matched
  inB[o.size()] = b.size();

  MergeResult result;
  auto emit = [&result](const std::vector<std::string_view>& lines, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) result.text.append(lines[i].data(), lines[i].size());
  };
  auto same = [](const std::vector<std::string_view>& x, size_t x0, size_t x1,
                 const std::vector<std::string_view>& y, size_t y0, size_t y1) {
    return x1 - x0 == y1 - y0 && std::equal(x.begin() + x0, x.begin() + x1, y.begin() + y0);
  };
  size_t lo = 0, la = 0, lb = 0;
  while (lo <= o.size()) {
    // Stable lines: the base line is where both sides are.
    while (lo < o.size() && inA[lo] == la && inB[lo] == lb) {
      result.text.append(o[lo].data(), o[lo].size());
      ++lo;
      ++la;
      ++lb;
    }
    // The next base line (or the end) matched on both sides closes the chunk.
    size_t end = lo;
    while (end < o.size() && (inA[end] == kNone || inB[end] == kNone)) ++end;
    size_t ea = inA[end], eb = inB[end];
    bool oursChanged = !same(o, lo, end, a, la, ea);
    bool theirsChanged = !same(o, lo, end, b, lb, eb);
    if (!oursChanged) {
      emit(b, lb, eb);
    } else if (!theirsChanged || same(a, la, ea, b, lb, eb)) {
      emit(a, la, ea);
    } else {
      ++result.conflicts;
      // A marker starts on a line of its own even after a last line without LF.
      auto marker = [&result, &labels](const std::string& text) {
        if (!result.text.empty() && result.text.back() != '\n') result.text += labels.lineEnd;
        result.text += text + labels.lineEnd;
      };
      marker("<<<<<<< " + labels.ours);
      emit(a, la, ea);
      marker("=======");
      emit(b, lb, eb);
      marker(">>>>>>> " + labels.theirs);
    }
    if (end == o.size()) break;
    lo = end;
    la = ea;
    lb = eb;
  }
  return result;
}

}  // namespace qx
