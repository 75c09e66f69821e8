/*
 * Checks the line differ and merger against known answers. CheckMatches and LcsLength judge
 * MatchLines on random texts against a brute-force longest-common-subsequence table. Fixed cases
 * pin down the exact unified-diff text and the edit-limit fallback. A parameterized table runs
 * MergeTexts on CR LF texts, with the marker lines also ending in CR LF.
 */
#include "core/textmerge/LineDiff.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Ends every line with "\r\n", so the merge cases are CR LF texts and their markers must use a
// lineEnd of "\r\n" to compare equal.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// Applies the matches to check they are a common subsequence and counts them.
size_t CheckMatches(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                    const std::vector<qx::LineMatch>& m) {
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_LT(m[i].a, a.size());
    EXPECT_LT(m[i].b, b.size());
    // Once an index is out of range, the EXPECTs above have already recorded the failure;
    // returning here avoids indexing past the end.
    if (m[i].a >= a.size() || m[i].b >= b.size()) return 0;
    EXPECT_EQ(a[m[i].a], b[m[i].b]);
    if (i > 0) {
      // The matched pairs must strictly increase in both texts; equal lines alone would not make
      // them a common subsequence.
      EXPECT_GT(m[i].a, m[i - 1].a);
      EXPECT_GT(m[i].b, m[i - 1].b);
    }
  }
  return m.size();
}

size_t LcsLength(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  // t[i][j] is the LCS length of the suffixes a[i..] and b[j..]. The table is filled from the ends
  // backwards, so t[0][0] covers both whole texts.
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  // `i-- > 0` counts down from size-1 to 0 without wrapping the unsigned index.
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
  return t[0][0];
}

TEST(LineDiff, SplitKeepsTerminatorsAndALastPartialLine) {
  auto l = qx::SplitLines("a\r\nb\n\nc");
  ASSERT_EQ(4u, l.size());
  EXPECT_EQ("a\r\n", l[0]);
  EXPECT_EQ("\n", l[2]);
  EXPECT_EQ("c", l[3]);
  EXPECT_TRUE(qx::SplitLines("").empty());
}

TEST(LineDiff, MatchesAreALongestCommonSubsequence) {
  // The fixed seed makes the 300 rounds repeat exactly. With four distinct lines and 0 to 11 lines
  // per text, many lines repeat, which is where a wrong greedy path would fall short of the LCS.
  std::mt19937 rng(7);
  const char* words[] = {"a\n", "b\n", "c\n", "d\n"};
  for (int round = 0; round < 300; ++round) {
    std::string x, y;
    for (int i = rng() % 12; i > 0; --i) x += words[rng() % 4];
    for (int i = rng() % 12; i > 0; --i) y += words[rng() % 4];
    auto a = qx::SplitLines(x), b = qx::SplitLines(y);
    auto m = qx::MatchLines(a, b);
    // On failure both texts are printed, separated by "--".
    EXPECT_EQ(LcsLength(a, b), CheckMatches(a, b, m)) << x << "--\n" << y;
  }
}

// Each text has 200 distinct lines and a shared "same" line every tenth line (20 in all), plus the
// common head and tail. With maxEdits 5 the differing middle is replaced whole. With the default
// limit, all 22 common lines must be found.
TEST(LineDiff, BeyondTheEditLimitTheResultIsStillACommonSubsequence) {
  std::string x, y;
  for (int i = 0; i < 200; ++i) {
    x += "x" + std::to_string(i) + "\n";
    y += "y" + std::to_string(i) + "\n";
    if (i % 10 == 0) x += "same\n", y += "same\n";
  }
  x = "head\n" + x + "tail\n";
  y = "head\n" + y + "tail\n";
  auto a = qx::SplitLines(x), b = qx::SplitLines(y);
  auto m = qx::MatchLines(a, b, 5);
  CheckMatches(a, b, m);
  EXPECT_EQ(2u, m.size());  // the common head and tail only
  EXPECT_EQ(LcsLength(a, b), CheckMatches(a, b, qx::MatchLines(a, b)));
}

TEST(LineDiff, UnifiedDiffHunks) {
  std::string a, b;
  for (int i = 1; i <= 20; ++i) {
    a += "line " + std::to_string(i) + "\n";
    b += (i == 5 ? std::string("changed 5") : "line " + std::to_string(i)) + "\n";
    if (i == 18) b += "added\n";
  }
  EXPECT_EQ(
      "--- A\n+++ B\n"
      "@@ -2,7 +2,7 @@\n line 2\n line 3\n line 4\n-line 5\n+changed 5\n line 6\n line 7\n line 8\n"
      "@@ -16,5 +16,6 @@\n line 16\n line 17\n line 18\n+added\n line 19\n line 20\n",
      qx::UnifiedDiff(a, b, "A", "B"));
  EXPECT_EQ("", qx::UnifiedDiff(a, a, "A", "B"));
  // An empty old text gives the range "-0,0", and a one-line range leaves out its count ("+1").
  EXPECT_EQ("--- A\n+++ B\n@@ -0,0 +1 @@\n+x\n", qx::UnifiedDiff("", "x\n", "A", "B"));
  // "x" without LF and "x\n" are different lines, so the line is removed and added again, with the
  // marker right after the removed line.
  EXPECT_EQ("--- A\n+++ B\n@@ -1 +1 @@\n-x\n\\ No newline at end of file\n+x\n",
            qx::UnifiedDiff("x", "x\n", "A", "B"));
}

// `what` names the case in failure messages, and `conflicts` is the expected count.
struct MergeCase {
  const char* what;
  std::string base, ours, theirs, merged;
  size_t conflicts;
};

class Merges : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merges, Merge) {
  const MergeCase& c = GetParam();
  qx::MergeLabels labels;
  // Matches the "\r\n" endings that Lines gives to the expected texts.
  labels.lineEnd = "\r\n";
  qx::MergeResult r = qx::MergeTexts(c.base, c.ours, c.theirs, labels);
  EXPECT_EQ(c.merged, r.text) << c.what;
  EXPECT_EQ(c.conflicts, r.conflicts) << c.what;
}

// In this table, deletions separated by an unchanged line merge cleanly, while two insertions at
// the same point count as a conflict. The case without a last LF expects each side's conflicting
// last line to get lineEnd before the next marker.
INSTANTIATE_TEST_SUITE_P(
    Table, Merges,
    ::testing::Values(
        MergeCase{"changes in different places", Lines({"1", "2", "3", "4", "5", "6", "7"}),
                  Lines({"one", "2", "3", "4", "5", "6", "7"}),
                  Lines({"1", "2", "3", "4", "5", "6", "seven", "eight"}),
                  Lines({"one", "2", "3", "4", "5", "6", "seven", "eight"}), 0},
        MergeCase{"only ours changed", Lines({"a", "b"}), Lines({"a", "B", "c"}), Lines({"a", "b"}),
                  Lines({"a", "B", "c"}), 0},
        MergeCase{"the same change on both sides", Lines({"a", "b", "c"}), Lines({"a", "x", "c"}),
                  Lines({"a", "x", "c"}), Lines({"a", "x", "c"}), 0},
        MergeCase{"both delete different lines", Lines({"a", "b", "c", "d", "e"}),
                  Lines({"a", "c", "d", "e"}), Lines({"a", "b", "c", "e"}), Lines({"a", "c", "e"}),
                  0},
        MergeCase{"a conflict", Lines({"a", "b", "c"}), Lines({"a", "ours", "c"}),
                  Lines({"a", "theirs", "c"}),
                  Lines({"a", "<<<<<<< ours", "ours", "=======", "theirs", ">>>>>>> theirs", "c"}),
                  1},
        MergeCase{"insertions at the same place", Lines({"a"}), Lines({"a", "x"}),
                  Lines({"a", "y"}),
                  Lines({"a", "<<<<<<< ours", "x", "=======", "y", ">>>>>>> theirs"}), 1},
        MergeCase{"a conflict after a last line without LF", "a\r\nb", "a\r\nc", "a\r\nd",
                  "a\r\n<<<<<<< ours\r\nc\r\n=======\r\nd\r\n>>>>>>> theirs\r\n", 1},
        MergeCase{"empty base, both add the same", "", Lines({"x"}), Lines({"x"}), Lines({"x"}),
                  0}));

}  // namespace
