#include "core/search/Pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

struct MatchCase {
  const char* pattern;
  bool fold;
  const char* text;
  int start;   // expected match start, -1 for none
  int length;  // expected match length
};

int Find(const MatchCase& c, int* length) {
  CompileResult r = CompilePattern(c.pattern, c.fold);
  EXPECT_TRUE(r.pattern) << c.pattern << " error " << r.error;
  if (!r.pattern) return -99;
  const std::string text = c.text;
  int at = Search(*r.pattern, text.data(), int(text.size()), 0, int(text.size()));
  *length = at >= 0 ? r.pattern->groupEnd[0] - r.pattern->groupStart[0] : 0;
  if (at >= 0) {
    EXPECT_EQ(r.pattern->groupStart[0], at);
  }
  return at;
}

TEST(PatternTest, MatchesTable) {
  const MatchCase cases[] = {
      // literals and case folding
      {"abc", false, "xxabcxx", 2, 3},
      {"ABC", false, "xxabcxx", -1, 0},
      {"ABC", true, "xxabcxx", 2, 3},
      {"abc", true, "xxAbCxx", 2, 3},
      {"\xe4", true, "\xc4\xe4", 1, 1},  // only a..z fold
      // "." never matches CR or LF
      {"a.c", false, "a\rc abc", 4, 3},
      {"a.c", false, "a\nc", -1, 0},
      // quantifiers, greedy, giving back
      {"ab*c", false, "xac", 1, 2},
      {"ab*c", false, "xabbbc", 1, 5},
      {"ab+c", false, "ac abc", 3, 3},
      {"ab?c", false, "abbc abc", 5, 3},
      {"a.*b", false, "a1b2b3", 0, 5},
      {"a+?b", false, "b aab", 0, 1},  // "+?" merges to "*": zero a are enough
      {"x+*", false, "axxxb", 1, 3},
      // a quantifier with nothing before it is an ordinary character
      {"*a", false, "b*a", 1, 2},
      {"a|+b", false, "+b", 0, 2},
      {"^*", false, "*x", 0, 1},
      // "^" and "$"
      {"^ab", false, "ab", 0, 2},
      {"^ab", false, "xab", -1, 0},
      {"a^b", false, "a^b", 0, 3},
      {"\\(^a\\)", false, "^a", 0, 2},
      {"x|^ab", false, "ab", 0, 2},
      {"ab$", false, "abab", 2, 2},
      {"a$b", false, "a$b", 0, 3},
      {"$", false, "abc", 3, 0},
      // classes
      {"[abc]+", false, "xxcabz", 2, 3},
      {"[^abc]", false, "abcd", 3, 1},
      {"[^a]", false, "a\rb", 2, 1},
      {"[]a]", false, "x]", 1, 1},
      {"[^]a]", false, "]ab", 2, 1},
      {"[z-x]", false, "ay", 1, 1},
      {"[-a]", false, "x-", 1, 1},
      {"[a-]", false, "x-", 1, 1},
      {"[\\]", false, "a\\", 1, 1},
      {"[a-c]", true, "xB", 1, 1},
      {"[^a-c]", true, "Bd", 1, 1},
      // groups and alternatives
      {"\\(ab\\)+c", false, "ababc", 0, 5},
      {"a\\(b|cd\\)e", false, "ace acde", 4, 4},
      {"cat|dog", false, "hotdog", 3, 3},
      {"\\(a*\\)*b", false, "b", 0, 1},  // an empty loop iteration ends the loop
      {"\\(a|\\)*x", false, "aax", 0, 3},
      // escapes
      {"a\\.b", false, "axb a.b", 4, 3},
      {"\\\\", false, "a\\", 1, 1},
      {"ab\\", false, "ab\\", 0, 3},
      // word edges
      {"\\<ab", false, "cab ab", 4, 2},
      {"ab\\>", false, "abc ab", 4, 2},
      {"\\<x1\\>", false, "ax1 x1b x1", 8, 2},
      {"\\<a\\>", false, "#a $a a", 6, 1},
      // a loop that keeps one retry point still gives the right answer
      {"a*b", false, "aaab", 0, 4},
      {"[0-9]*x", false, "12y34x", 3, 3},
      {"a*", false, "bbaa", 2, 2},
  };
  for (const MatchCase& c : cases) {
    int length = 0;
    int at = Find(c, &length);
    EXPECT_EQ(at, c.start) << c.pattern << " in " << c.text;
    if (c.start >= 0) {
      EXPECT_EQ(length, c.length) << c.pattern << " in " << c.text;
    }
  }
}

TEST(PatternTest, CompileErrors) {
  const struct {
    std::string pattern;
    PatternError error;
  } cases[] = {
      {"\\(a", kPatternMissingParen},
      {"a\\)", kPatternMissingParen},
      {"\\(a\\)\\)", kPatternMissingParen},
      {"[abc", kPatternMissingBracket},
      {"[]", kPatternMissingBracket},
      {"[^]", kPatternMissingBracket},
      {std::string(11 * 2, ' '), kPatternOk},
      {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", kPatternOk},
      {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", kPatternTooComplex},
      {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)\\(j\\)\\(k\\)", kPatternOk},
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(c.pattern, false);
    EXPECT_EQ(r.error, c.error) << c.pattern;
    EXPECT_EQ(r.pattern != nullptr, c.error == kPatternOk) << c.pattern;
  }
}

TEST(PatternTest, ByteCodeOfQuantifiers) {
  const struct {
    const char* pattern;
    std::vector<uint8_t> code;
  } cases[] = {
      // "*": 13 x 15 (the loop-back keeps retry points: "a" can begin "ab")
      {"a*ab", {13, 0, 9, 1, 1, 'a', 15, 0xFF, 0xFA, 1, 2, 'a', 'b', 0}},
      // "+": 12 13 x 15; the last thing in the pattern loops with 16
      {"a+", {12, 0, 6, 13, 0, 9, 1, 1, 'a', 16, 0xFF, 0xFA, 0}},
      // "?": 13 x
      {"a?b", {13, 0, 6, 1, 1, 'a', 1, 1, 'b', 0}},
      // a run is split before a quantified character
      {"abc*d", {1, 2, 'a', 'b', 13, 0, 9, 1, 1, 'c', 16, 0xFF, 0xFA, 1, 1, 'd', 0}},
      // alternatives: 14 to the next one, 17 to the end
      {"a|b", {14, 0, 9, 1, 1, 'a', 17, 0, 6, 1, 1, 'b', 0}},
      // a class without its leading and trailing zero bytes; groups
      {"\\([a]\\)", {9, 1, 7, 12, 1, 0x02, 10, 1, 0}},
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(c.pattern, false);
    ASSERT_TRUE(r.pattern) << c.pattern;
    EXPECT_EQ(r.pattern->code, c.code) << c.pattern;
  }
}

TEST(PatternTest, StartFlagsAndFirstCharacters) {
  const struct {
    const char* pattern;
    uint8_t flags;
  } cases[] = {
      {"^a", kStartLineStart}, {"^a|^b", kStartLineStart}, {"^a|b", kStartAnywhere},
      {"$", kStartLineEnd},    {"\\<ab", kStartWordStart}, {"\\(\\<a\\)", kStartWordStart},
      {"\\>a", kStartWordEnd}, {"ab", kStartAnywhere},
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(c.pattern, false);
    ASSERT_TRUE(r.pattern) << c.pattern;
    EXPECT_EQ(r.pattern->startFlags, c.flags) << c.pattern;
  }
  CompileResult r = CompilePattern("x?[b-c]|d", true);
  ASSERT_TRUE(r.pattern);
  std::string first;
  for (int ch = 0; ch < 256; ++ch)
    if (r.pattern->CanBegin(uint8_t(ch))) first.push_back(char(ch));
  EXPECT_EQ(first, "BCDX");
}

TEST(PatternTest, GroupsRecordedAndResetOnBacktracking) {
  CompileResult r = CompilePattern("\\(x\\)y|\\(x\\)z", false);
  ASSERT_TRUE(r.pattern);
  const std::string text = "xz";
  ASSERT_EQ(MatchAt(*r.pattern, text.data(), 2, 0), 2);
  // Group 1 belonged to the failed first alternative: it took no part.
  EXPECT_EQ(r.pattern->groupStart[1], -1);
  EXPECT_EQ(r.pattern->groupEnd[1], 0);
  EXPECT_EQ(r.pattern->groupStart[2], 0);
  EXPECT_EQ(r.pattern->groupEnd[2], 1);
  EXPECT_EQ(r.pattern->groupStart[3], -1);
  EXPECT_EQ(r.pattern->groups, 2);
}

TEST(PatternTest, RangeLimitAndAbort) {
  CompileResult r = CompilePattern("ab", false);
  ASSERT_TRUE(r.pattern);
  const std::string text = "ab ab ab";
  const int n = int(text.size());
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 1, 10), 3);
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 5, -5), 3);  // backwards
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 7, -1), 6);
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 4, 0), kMatchNone);
  // The match may not run past the limit.
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 4, n, 7), kMatchNone);
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 4, n, 8), 6);
  int calls = 0;
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 1, n, -1, [&] { return ++calls == 1; }),
            kMatchAborted);
  // The filter runs before the abort callback: positions that cannot begin a
  // match never ask.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(MatchAt(*r.pattern, text.data(), n, 2), kMatchNone);
}

TEST(PatternTest, NoMatchIsMissedOnLongLines) {
  // Patterns whose backtracking grows with a power of the line's length: each
  // (instruction, position) state is explored once, so the match after the
  // long run is still found.
  const struct {
    std::string pattern;
    std::string text;
    int start, length;
  } cases[] = {
      {"[ab]*[ab]*[ab]*c", std::string(120, 'a') + " c", 121, 1},
      {"[a-z_]*[a-z0-9_]*(", std::string(400, 'q') + " f(", 401, 2},
      {"\\(a*\\)*\\(a*\\)*\\(a*\\)*c", std::string(40, 'a') + "c", 0, 41},
      {"\\(a*\\)*\\(a*\\)*\\(a*\\)*c", std::string(300, 'a'), -1, 0},
      {"\\(a|aa\\)*b", std::string(500, 'a') + "b", 0, 501},
      {".*x", std::string(5000, 'y') + "x", 0, 5001},
      {"\\(y|z\\)*x", std::string(3000, 'y'), -1, 0},
      {"\\(y|z\\)*x", std::string(3000, 'y') + "x", 0, 3001},
      {"[^ ]*[^ ]*[^ ]* [a-z]*[a-z]*!", std::string(450, 'w') + " end" + " x!", 451, 6},
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(c.pattern, true);
    ASSERT_TRUE(r.pattern) << c.pattern;
    const int n = int(c.text.size());
    EXPECT_EQ(Search(*r.pattern, c.text.data(), n, 0, n), c.start) << c.pattern;
    if (c.start >= 0) {
      EXPECT_EQ(r.pattern->groupEnd[0] - r.pattern->groupStart[0], c.length) << c.pattern;
    }
  }
}

TEST(PatternTest, WorkGuardStillReportsGivingUp) {
  // The guard is per start position: a limit too small for one position
  // gives up instead of reporting "no match".
  CompileResult r = CompilePattern("[ab]*[ab]*c", false);
  ASSERT_TRUE(r.pattern);
  const std::string text = std::string(60, 'a') + "c";
  const int n = int(text.size());
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 0, n, -1, nullptr, 50), kMatchGaveUp);
  EXPECT_EQ(MatchAt(*r.pattern, text.data(), n, 0, -1, 50), kMatchGaveUp);
  // Enough for each position on its own, though not for all of them together.
  EXPECT_EQ(Search(*r.pattern, text.data(), n, 0, n, -1, nullptr, 2000), 0);
  // A loop that keeps one retry point runs over any length.
  CompileResult once = CompilePattern("y*x", false);
  ASSERT_TRUE(once.pattern);
  const std::string many = std::string(20000, 'y') + "x";
  EXPECT_EQ(MatchAt(*once.pattern, many.data(), int(many.size()), 0), 20001);
}

}  // namespace
}  // namespace qx
