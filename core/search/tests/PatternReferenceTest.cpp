// The compiled matcher against a small reference matcher written straight from
// the language's rules: a recursive backtracking interpreter over its own
// parse of the pattern, with no byte code, no filters, no literal scan and no
// remembered states. Random patterns over a small alphabet are run on random
// lines (short ones and long ones); the first match's start and length must
// agree. A repetition is greedy and gives back; an iteration of "*" or of a
// second or later "+" that consumes nothing does not count and is abandoned.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/search/Pattern.h"

namespace qx {
namespace {

struct RefItem;
using RefSeq = std::vector<RefItem>;

struct RefItem {
  enum Kind { kChar, kAny, kClass, kGroup, kBol, kEol, kBow, kEow } kind = kChar;
  unsigned char ch = 0;
  bool member[256] = {};
  bool negated = false;
  std::vector<RefSeq> alts;
  bool repeat = false, optional = false;
};

unsigned char Upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

bool Word(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' ||
         c == '$' || c == '%';
}

// Parses by the rules; returns false for a pattern the compiler refuses.
class RefParser {
 public:
  explicit RefParser(const std::string& p) : p_(p) {}
  bool Parse(std::vector<RefSeq>* out) {
    if (!Alts(out, true)) return false;
    return i_ == p_.size();
  }

 private:
  bool CloseAhead() const { return i_ + 1 < p_.size() && p_[i_] == '\\' && p_[i_ + 1] == ')'; }
  bool Alts(std::vector<RefSeq>* out, bool top) {
    bool branchStart = top;
    for (;;) {
      out->emplace_back();
      if (!Seq(&out->back(), branchStart)) return false;
      if (i_ < p_.size() && p_[i_] == '|') {
        ++i_;
        branchStart = true;
        continue;
      }
      return true;
    }
  }
  void Plain(RefSeq* s, unsigned char c) {
    RefItem it;
    it.ch = c;
    s->push_back(it);
  }
  bool Seq(RefSeq* s, bool branchStart) {
    bool canQuantify = false;
    if (branchStart && i_ < p_.size() && p_[i_] == '^') {
      RefItem it;
      it.kind = RefItem::kBol;
      s->push_back(it);
      ++i_;
    }
    while (i_ < p_.size()) {
      const unsigned char c = static_cast<unsigned char>(p_[i_]);
      if (c == '|' || CloseAhead()) return true;
      if (c == '*' || c == '+' || c == '?') {
        if (!canQuantify) {
          Plain(s, c);
          ++i_;
          canQuantify = true;
          continue;
        }
        while (i_ < p_.size() && (p_[i_] == '*' || p_[i_] == '+' || p_[i_] == '?')) {
          if (p_[i_] == '*' || p_[i_] == '+') s->back().repeat = true;
          if (p_[i_] == '*' || p_[i_] == '?') s->back().optional = true;
          ++i_;
        }
        canQuantify = false;
        continue;
      }
      if (c == '$' && i_ + 1 == p_.size()) {
        RefItem it;
        it.kind = RefItem::kEol;
        s->push_back(it);
        ++i_;
        canQuantify = false;
        continue;
      }
      if (c == '.') {
        RefItem it;
        it.kind = RefItem::kAny;
        s->push_back(it);
        ++i_;
        canQuantify = true;
        continue;
      }
      if (c == '[') {
        RefItem it;
        it.kind = RefItem::kClass;
        size_t j = i_ + 1;
        if (j < p_.size() && p_[j] == '^') {
          it.negated = true;
          ++j;
        }
        const size_t first = j;
        size_t close = p_.find(']', first + 1);
        if (close == std::string::npos) return false;
        for (size_t k = first; k < close; ++k) {
          if (k + 2 < close && p_[k + 1] == '-') {
            int a = static_cast<unsigned char>(p_[k]), b = static_cast<unsigned char>(p_[k + 2]);
            if (a > b) std::swap(a, b);
            for (int x = a; x <= b; ++x) it.member[x] = true;
            k += 2;
          } else {
            it.member[static_cast<unsigned char>(p_[k])] = true;
          }
        }
        i_ = close + 1;
        s->push_back(it);
        canQuantify = true;
        continue;
      }
      if (c == '\\' && i_ + 1 < p_.size()) {
        const unsigned char d = static_cast<unsigned char>(p_[i_ + 1]);
        i_ += 2;
        if (d == '(') {
          if (++depth_ > 10) return false;
          RefItem it;
          it.kind = RefItem::kGroup;
          if (!Alts(&it.alts, false) || !CloseAhead()) return false;
          i_ += 2;
          --depth_;
          s->push_back(it);
          canQuantify = true;
        } else if (d == '<' || d == '>') {
          RefItem it;
          it.kind = d == '<' ? RefItem::kBow : RefItem::kEow;
          s->push_back(it);
          canQuantify = false;
        } else {
          Plain(s, d);
          canQuantify = true;
        }
        continue;
      }
      Plain(s, c);
      ++i_;
      canQuantify = true;
    }
    return true;
  }
  const std::string& p_;
  size_t i_ = 0;
  int depth_ = 0;
};

// Continuation-passing backtracking; `steps` bounds the reference's own work
// (a case it cannot decide in time is left out of the comparison).
class RefMatcher {
 public:
  RefMatcher(const std::string& text, bool fold) : t_(text), fold_(fold) {}
  long steps = 0;
  bool overrun = false;
  using Cont = std::function<bool(size_t)>;

  bool Alts(const std::vector<RefSeq>& alts, size_t pos, const Cont& k) {
    for (const RefSeq& s : alts)
      if (Seq(s, 0, pos, k)) return true;
    return false;
  }

 private:
  bool Seq(const RefSeq& s, size_t i, size_t pos, const Cont& k) {
    if (++steps > 3000000) overrun = true;
    if (overrun) return false;
    if (i == s.size()) return k(pos);
    const RefItem& it = s[i];
    Cont rest = [&, i](size_t p) { return Seq(s, i + 1, p, k); };
    if (!it.repeat && !it.optional) return One(it, pos, rest);
    if (!it.repeat) {  // "?"
      if (One(it, pos, rest)) return true;
      return rest(pos);
    }
    // "+" must match once (that iteration may be empty); then more greedily.
    if (!it.optional) return One(it, pos, [&](size_t p) { return More(it, p, rest); });
    return More(it, pos, rest);
  }
  bool More(const RefItem& it, size_t pos, const Cont& rest) {
    if (overrun) return false;
    if (One(it, pos, [&](size_t p) { return p != pos && More(it, p, rest); })) return true;
    return rest(pos);
  }
  unsigned char F(unsigned char c) const { return fold_ ? Upper(c) : c; }
  bool One(const RefItem& it, size_t pos, const Cont& k) {
    const size_t n = t_.size();
    const auto at = [&](size_t p) { return static_cast<unsigned char>(t_[p]); };
    switch (it.kind) {
      case RefItem::kChar:
        return pos < n && F(at(pos)) == F(it.ch) && k(pos + 1);
      case RefItem::kAny:
        return pos < n && at(pos) != '\n' && at(pos) != '\r' && k(pos + 1);
      case RefItem::kClass: {
        if (pos >= n) return false;
        const unsigned char c = at(pos);
        bool in = false;
        for (int x = 0; x < 256 && !in; ++x)
          in = it.member[x] && F(static_cast<unsigned char>(x)) == F(c);
        if (it.negated) in = !in && c != '\n' && c != '\r';
        return in && k(pos + 1);
      }
      case RefItem::kGroup:
        return Alts(it.alts, pos, k);
      case RefItem::kBol:
        return (pos == 0 || (at(pos - 1) == '\n' && pos != n)) && k(pos);
      case RefItem::kEol:
        return (pos == n || at(pos) == '\r') && k(pos);
      case RefItem::kBow:
        return (pos == 0 || (pos < n && Word(at(pos)) && !Word(at(pos - 1)))) && k(pos);
      case RefItem::kEow:
        return pos > 0 && Word(at(pos - 1)) && (pos == n || !Word(at(pos))) && k(pos);
    }
    return false;
  }
  const std::string& t_;
  bool fold_;
};

// Where a match may start at all, as the language defines it: what the first
// item of every path is. When every path begins with the same edge ("^", "$",
// "\<" or "\>") only such positions are tried; otherwise only positions whose
// character can begin a match (so a pattern that can match nothing is still
// tried only there).
class RefStarts {
 public:
  RefStarts(const std::vector<RefSeq>& tree, bool fold) : fold_(fold) {
    for (const RefSeq& s : tree) Lead(s, 0, [this] { kinds_.insert(-1); });
  }
  bool Allowed(const std::string& t, size_t pos) const {
    const size_t n = t.size();
    const auto at = [&](size_t p) { return static_cast<unsigned char>(t[p]); };
    if (kinds_ == std::set<int>{RefItem::kBol})
      return pos == 0 || (at(pos - 1) == '\n' && pos != n);
    if (kinds_ == std::set<int>{RefItem::kEol}) return pos == n || at(pos) == '\r';
    if (kinds_ == std::set<int>{RefItem::kBow})
      return pos < n && Word(at(pos)) && (pos == 0 || !Word(at(pos - 1)));
    if (kinds_ == std::set<int>{RefItem::kEow})
      return pos > 0 && Word(at(pos - 1)) && (pos == n || !Word(at(pos)));
    if (pos >= n) return false;
    const std::string one(1, t[pos]);
    for (const RefItem* it : first_) {
      RefSeq s{*it};
      s[0].repeat = s[0].optional = false;
      RefMatcher m(one, fold_);
      if (m.Alts({s}, 0, [](size_t p) { return p == 1; })) return true;
    }
    return false;
  }

 private:
  // The kinds of the first items of all paths from s[i] on (`rest` after s),
  // and the consuming items that can come first when edges are passed over.
  void Lead(const RefSeq& s, size_t i, const std::function<void()>& rest) {
    if (i == s.size()) return rest();
    const RefItem& it = s[i];
    const auto next = [&] { Lead(s, i + 1, rest); };
    if (it.optional) next();
    switch (it.kind) {
      case RefItem::kGroup:
        for (const RefSeq& a : it.alts) Lead(a, 0, next);
        break;
      case RefItem::kChar:
      case RefItem::kAny:
      case RefItem::kClass:
        kinds_.insert(RefItem::kChar);
        first_.push_back(&it);
        break;
      default:
        kinds_.insert(it.kind);
        First(s, i + 1, rest);
        break;
    }
  }
  // Consuming items that can come first after an edge.
  void First(const RefSeq& s, size_t i, const std::function<void()>& rest) {
    if (i == s.size()) {
      const size_t before = kinds_.size();
      std::set<int> saved = kinds_;
      rest();
      kinds_ = saved;  // edges after an edge do not decide where a match starts
      (void)before;
      return;
    }
    const RefItem& it = s[i];
    const auto next = [&] { First(s, i + 1, rest); };
    if (it.optional) next();
    switch (it.kind) {
      case RefItem::kGroup:
        for (const RefSeq& a : it.alts) First(a, 0, next);
        break;
      case RefItem::kChar:
      case RefItem::kAny:
      case RefItem::kClass:
        first_.push_back(&it);
        break;
      default:
        next();
        break;
    }
  }
  bool fold_;
  std::set<int> kinds_;
  std::vector<const RefItem*> first_;
};

// The leftmost match: {start, length}, {-1, 0} for none, {-2, 0} when the
// reference ran out of steps.
std::pair<int, int> RefSearch(const std::vector<RefSeq>& tree, const std::string& text, bool fold) {
  const RefStarts starts(tree, fold);
  for (size_t s = 0; s <= text.size(); ++s) {
    if (!starts.Allowed(text, s)) continue;
    RefMatcher m(text, fold);
    size_t end = 0;
    const bool ok = m.Alts(tree, s, [&](size_t p) {
      end = p;
      return true;
    });
    if (m.overrun) return {-2, 0};
    if (ok) return {int(s), int(end - s)};
  }
  return {-1, 0};
}

std::string RandomPattern(std::mt19937& rng, int size) {
  static const char* const kPieces[] = {
      "a",     "b",      "A",   " ",   "1",   ".",   "*", "+", "?",   "*",   "+",   "|",  "[ab]",
      "[^a ]", "[a-b1]", "\\(", "\\)", "\\(", "\\)", "^", "$", "\\<", "\\>", "\\.", "ab", "b1",
  };
  std::string p;
  for (int i = 0; i < size; ++i) p += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
  return p;
}

std::string RandomLine(std::mt19937& rng, int length) {
  static const char kChars[] = "aabbA 1.";
  std::string s;
  for (int i = 0; i < length; ++i) s.push_back(kChars[rng() % (sizeof kChars - 1)]);
  return s;
}

void Compare(const std::string& pattern, const std::string& line, bool fold, int* compared) {
  RefParser parser(pattern);
  std::vector<RefSeq> tree;
  const bool refOk = parser.Parse(&tree);
  CompileResult r = CompilePattern(pattern, fold);
  ASSERT_EQ(refOk, r.pattern != nullptr) << "pattern " << pattern;
  if (!refOk) return;
  const std::pair<int, int> expected = RefSearch(tree, line, fold);
  if (expected.first == -2) return;
  const int n = int(line.size());
  const int at = Search(*r.pattern, line.data(), n, 0, n);
  const int length = at >= 0 ? r.pattern->groupEnd[0] - at : 0;
  ASSERT_EQ(std::make_pair(at, length), expected)
      << "pattern \"" << pattern << "\" on \"" << line << "\" fold " << fold;
  ++*compared;
}

TEST(PatternReferenceTest, RandomPatternsOnShortLines) {
  std::mt19937 rng(20261213);
  int compared = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string pattern = RandomPattern(rng, 1 + int(rng() % 6));
    const std::string line = RandomLine(rng, int(rng() % 14));
    Compare(pattern, line, (rng() & 1) != 0, &compared);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(compared, 5000);  // most patterns compile and the reference decides them
}

TEST(PatternReferenceTest, RandomPatternsOnLongLines) {
  std::mt19937 rng(7);
  int compared = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string pattern = RandomPattern(rng, 1 + int(rng() % 5));
    // A long run of one letter, then a short random tail: where repetitions
    // have the most ways to split the text.
    std::string line(size_t(100 + rng() % 300), (rng() & 1) ? 'a' : 'b');
    line += RandomLine(rng, int(rng() % 6));
    Compare(pattern, line, (rng() & 1) != 0, &compared);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace qx
