/*
 * Tests the find dialog's helpers: option keys read from and written to storage, dialog text
 * turned into pattern text, the line scanner's scopes, replacement expansion, and ReplaceInLine's
 * handling of confirmations, a moving region end, empty matches and over-long lines. Walk renders
 * each ScanLines step as a string so a whole scan compares in one expectation. Recorder plays
 * scripted answers to ReplaceInLine's hooks and logs each question and each commit.
 */
#include "core/search/FindText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

TEST(FindTextTest, OptionsFromKeysAndChangedKeys) {
  std::map<std::string, int> stored = {{"MatchPattern", 3}, {"MatchCase", 2}, {"Wrap", 1}};
  // The reader gets each key's stored int and returns 0 for a missing key; only bit 0 of the value
  // turns an option on, so MatchPattern 3 counts and MatchCase 2 does not.
  unsigned options = ReadFindOptions([&](const char* key) {
    auto it = stored.find(key);
    return it == stored.end() ? 0 : it->second;
  });
  EXPECT_EQ(options, unsigned(kFindPattern | kFindWrap));  // 2 & 1 is 0
  // Only options whose state differs produce a key: pattern goes from on to off and whole word
  // from off to on, while wrap is unchanged.
  auto changed = ChangedFindOptionKeys(options, kFindWholeWord | kFindWrap | kFindInSelection);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_STREQ(changed[0].first, "MatchPattern");
  EXPECT_EQ(changed[0].second, 0);
  EXPECT_STREQ(changed[1].first, "MatchWord");
  EXPECT_EQ(changed[1].second, 1);
  // In-selection has no stored key, so changing it alone yields nothing.
  EXPECT_TRUE(ChangedFindOptionKeys(kFindWrap, kFindWrap | kFindInSelection).empty());
}

// Plain text escapes the pattern's special characters but not parentheses, which group only as
// "\(" and "\)"; whole word wraps the text in "\<" and "\>"; pattern mode keeps escapes, turns
// "\t" into a tab and keeps a trailing backslash.
TEST(FindTextTest, PatternTextFromDialogText) {
  const struct {
    std::string find;
    unsigned options;
    std::string pattern;
  } cases[] = {
      {"a.b", 0, "a\\.b"},
      {"$*+.?[\\]^|x", 0, "\\$\\*\\+\\.\\?\\[\\\\\\]\\^\\|x"},
      {"(a)", 0, "(a)"},
      {"ab", kFindWholeWord, "\\<ab\\>"},
      {"a\\tb\\.c", kFindPattern, "a\tb\\.c"},
      {"a.b", kFindPattern | kFindWholeWord, "\\<a.b\\>"},
      {"x\\", kFindPattern, "x\\"},
      {std::string(200, 'q'), 0, std::string(127, 'q')},
      // 127 escaped characters do not fit: whole pairs are cut, the markers stay.
      {std::string(127, '.'), kFindWholeWord,
       "\\<" +
           [] {
             // The numbers: 127 escaped dots take 254 bytes, and the four marker bytes make 258;
             // 126 pairs would still give 256, so 125 pairs give 254.
             std::string s;
             for (int i = 0; i < 125; ++i) s += "\\.";
             return s;
           }() +
           "\\>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildPatternText(c.find, c.options), c.pattern) << c.find;
    // Every built text fits in 255 bytes, the same bound the fuzzer checks.
    EXPECT_LE(BuildPatternText(c.find, c.options).size(), 255u);
  }
}

TEST(FindTextTest, PlainTextFindsOnlyItself) {
  // Escaping makes the dot literal, so "axb" at 0 is passed over and the match is found at 4.
  CompileResult r = CompilePattern(BuildPatternText("a.b", 0), true);
  ASSERT_TRUE(r.pattern);
  const std::string text = "axb a.b";
  EXPECT_EQ(Search(*r.pattern, text.data(), int(text.size()), 0, int(text.size())), 4);
}

// The "\<" and "\>" markers need a word character on their own side, so a find text that begins or
// ends with another character cannot match at all; "hWndPalette" holds "hWnd" but not as a whole
// word.
TEST(FindTextTest, WholeWords) {
  const struct {
    const char* find;
    const char* text;
    int at;
  } cases[] = {
      {"hWnd", "hWndPalette = hWnd", 14},
      {"x", "xx x1 (x)", 7},
      {"(x", "a (x b", -1},  // begins with a character that is not a word character
      {"x)", "a x) b", -1},
      {"a$", "a$ b", 0},  // "$" is a word character of the pattern language
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(BuildPatternText(c.find, kFindWholeWord), true);
    ASSERT_TRUE(r.pattern) << c.find;
    const std::string text = c.text;
    EXPECT_EQ(Search(*r.pattern, text.data(), int(text.size()), 0, int(text.size())), c.at)
        << c.find;
  }
}

// "&" stands for the whole match only when usePattern is set; a group that took no part gives
// nothing, a missing group gives its digit, and "\q" gives "q".
TEST(FindTextTest, ReplacementText) {
  const struct {
    const char* pattern;
    const char* line;
    const char* replacement;
    bool usePattern;
    const char* expected;
  } cases[] = {
      {"b+", "abbc", "&&", true, "bbbb"},
      {"b+", "abbc", "&&", false, "&&"},
      {"\\(a\\)\\(x\\)*b", "ab", "[\\2|\\1]", true, "[|a]"},  // group 2 took no part
      {"\\(a\\)b", "ab", "\\5\\1", true, "5a"},               // no group 5: the digit
      {"a", "a", "\\t\\&\\\\\\q", true, "\t&\\q"},
      {"a", "a", "x\\", true, "x\\"},
      {"a", "a", "\\1", false, "\\1"},
  };
  for (const auto& c : cases) {
    CompileResult r = CompilePattern(c.pattern, false);
    ASSERT_TRUE(r.pattern) << c.pattern;
    const std::string line = c.line;
    ASSERT_GE(Search(*r.pattern, line.data(), int(line.size()), 0, int(line.size())), 0);
    EXPECT_EQ(ExpandReplacement(c.replacement, *r.pattern, line, c.usePattern), c.expected)
        << c.pattern << " / " << c.replacement;
  }
}

// stopAfter -1 never stops, because visits is already 1 at the first comparison; a false return
// from the visitor makes ScanLines report the scan as not completed.
std::string Walk(const std::vector<int>& lengths, ScanScope scope, int stopAfter = -1) {
  std::string steps;
  int visits = 0;
  bool completed = ScanLines(
      uint32_t(lengths.size()), scope, [&](uint32_t line) { return lengths[line]; },
      [&](const ScanStep& s) {
        steps += std::to_string(s.line) + ":" + std::to_string(s.first) + "-" +
                 std::to_string(s.last) + (s.limit >= 0 ? "/" + std::to_string(s.limit) : "") + " ";
        return ++visits != stopAfter;
      });
  return steps + (completed ? "done" : "stopped");
}

// Lengths 10, 5 and 8; a step prints "/limit" only when the scan gives it a limit at or above
// zero.
TEST(FindTextTest, LineScannerScopes) {
  const std::vector<int> lengths = {10, 5, 8};
  ScanScope s;
  s.startLine = 1;
  s.startColumn = 2;
  s.kind = ScanScope::kFromCaret;
  EXPECT_EQ(Walk(lengths, s), "1:2-5 2:0-8 done");
  s.kind = ScanScope::kWrap;
  EXPECT_EQ(Walk(lengths, s), "1:2-5 2:0-8 0:0-10 1:0-1 done");
  EXPECT_EQ(Walk(lengths, s, 4), "1:2-5 2:0-8 0:0-10 1:0-1 stopped");  // the last step counts
  EXPECT_EQ(Walk(lengths, s, 2), "1:2-5 2:0-8 stopped");
  s.startColumn = 0;
  EXPECT_EQ(Walk(lengths, s), "1:0-5 2:0-8 0:0-10 done");
  s.kind = ScanScope::kRegion;
  s.startLine = 0;
  s.startColumn = 3;
  s.endLine = 2;
  s.endColumn = 4;
  // In a region only the last line gets a limit, equal to endColumn, so a match cannot run past
  // the region's end.
  EXPECT_EQ(Walk(lengths, s), "0:3-10 1:0-5 2:0-4/4 done");
  s.endLine = 0;
  s.endColumn = 7;
  EXPECT_EQ(Walk(lengths, s), "0:3-7/7 done");
  s.kind = ScanScope::kFromCaret;
  s.startLine = 9;  // beyond the text: the last line
  s.startColumn = 0;
  EXPECT_EQ(Walk(lengths, s), "2:0-8 done");
}

// Each hook takes the first scripted answer and removes it, so answers are used in the order the
// questions come.
struct Recorder {
  std::vector<ReplaceAnswer> answers;
  std::vector<TruncateAnswer> truncations;
  std::vector<std::string> asked;  // "start-end" of each confirmation
  std::vector<std::string> commits;
  int truncateQuestions = 0;
  ReplaceHooks Hooks() {
    ReplaceHooks h;
    h.confirm = [this](int s, int e) {
      asked.push_back(std::to_string(s) + "-" + std::to_string(e));
      ReplaceAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    h.truncate = [this] {
      ++truncateQuestions;
      TruncateAnswer a = truncations.front();
      truncations.erase(truncations.begin());
      return a;
    };
    h.commit = [this](const std::string& text, int caret) {
      commits.push_back(text + "@" + std::to_string(caret));
      return true;
    };
    return h;
  }
};

// Answers: change the "o" at 1, skip the one at 3 in the changed text, then change all from 6 on,
// which also turns confirming off so no more questions come; five of the six "o" are changed, and
// the last commit puts the caret at 16, after the last replacement.
TEST(FindTextTest, ReplaceWithConfirmationAnswers) {
  CompileResult r = CompilePattern("o", false);
  ASSERT_TRUE(r.pattern);
  std::string text = "foo boo zoo";
  Recorder rec;
  rec.answers = {ReplaceAnswer::kChange, ReplaceAnswer::kSkip, ReplaceAnswer::kChangeAll};
  ReplaceSettings settings;
  settings.replacement = "00";
  settings.confirming = true;
  LineReplaceResult res = ReplaceInLine(*r.pattern, &text, {0, 0, 11, -1}, settings, rec.Hooks());
  EXPECT_TRUE(res.found);
  EXPECT_FALSE(res.stop);
  EXPECT_FALSE(settings.confirming);
  EXPECT_EQ(text, "f00o b0000 z0000");
  EXPECT_EQ(rec.asked, (std::vector<std::string>{"1-2", "3-4", "6-7"}));
  EXPECT_EQ(rec.commits.size(), 5u);
  EXPECT_EQ(rec.commits.back(), "f00o b0000 z0000@16");

  // "Done" ends the run and leaves the line as it is.
  text = "foo";
  Recorder done;
  done.answers = {ReplaceAnswer::kDone};
  settings.confirming = true;
  res = ReplaceInLine(*r.pattern, &text, {0, 0, 3, -1}, settings, done.Hooks());
  EXPECT_TRUE(res.found);
  EXPECT_TRUE(res.stop);
  EXPECT_EQ(text, "foo");
  EXPECT_TRUE(done.commits.empty());
}

// Each replacement turns two characters into three, so the region's end moves from 8 to 11 over
// three replacements and "d4" stays outside it.
TEST(FindTextTest, ReplaceGroupsInRegionWithMovingEnd) {
  CompileResult r = CompilePattern("\\([a-z]\\)\\([0-9]\\)", false);
  ASSERT_TRUE(r.pattern);
  std::string text = "a1 b2 c3 d4";
  Recorder rec;
  ReplaceSettings settings;
  settings.replacement = "\\2\\1\\1";
  settings.usePattern = true;
  // The region ends at column 8 of this line: "d4" lies outside it.
  ReplaceInLine(*r.pattern, &text, {0, 0, 8, 8}, settings, rec.Hooks());
  EXPECT_EQ(text, "1aa 2bb 3cc d4");
  ASSERT_EQ(rec.commits.size(), 3u);
  EXPECT_EQ(rec.commits.back(), "1aa 2bb 3cc d4@11");  // the region's end, moved
}

// "\<" matches empty at columns 0 and 3; the search must step past each inserted "-" or it would
// match again at the same word start.
TEST(FindTextTest, EmptyMatchesMoveOn) {
  CompileResult r = CompilePattern("\\<", false);
  ASSERT_TRUE(r.pattern);
  std::string text = "ab cd";
  Recorder rec;
  ReplaceSettings settings;
  settings.replacement = "-";
  ReplaceInLine(*r.pattern, &text, {0, 0, 5, -1}, settings, rec.Hooks());
  EXPECT_EQ(text, "-ab -cd");
}

TEST(FindTextTest, TruncationQuestion) {
  CompileResult r = CompilePattern("x", false);
  ASSERT_TRUE(r.pattern);
  // Replacing the "x" with 20 characters makes a 519-byte line, over 511, so the truncate hook is
  // asked exactly once: yes cuts the line to 511, no leaves it, cancel leaves it and stops.
  const std::string line = std::string(499, 'a') + "x";
  const struct {
    TruncateAnswer answer;
    bool stop;
    std::string text;
  } cases[] = {
      {TruncateAnswer::kYes, false, (std::string(499, 'a') + std::string(20, 'y')).substr(0, 511)},
      {TruncateAnswer::kNo, false, line},
      {TruncateAnswer::kCancel, true, line},
  };
  for (const auto& c : cases) {
    std::string text = line;
    Recorder rec;
    rec.truncations = {c.answer};
    const std::string replacement(20, 'y');
    ReplaceSettings settings;
    settings.replacement = replacement;
    LineReplaceResult res =
        ReplaceInLine(*r.pattern, &text, {3, 0, 500, -1}, settings, rec.Hooks());
    EXPECT_EQ(rec.truncateQuestions, 1);
    EXPECT_EQ(res.stop, c.stop);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size() <= 511, true);
  }
}

}  // namespace
}  // namespace qx
