/*
 * Tests that TextBlockSplitter turns a text block into LF-separated lines while recording each
 * line's original break, and that LineBreakLayout restores those breaks. SplitInPieces feeds the
 * block in chunks, calls Finish, splits the output on LF and takes Breaks. Join rebuilds the block
 * using a layout loaded with those breaks, so every case must come back byte for byte at any chunk
 * size. Further tests cover CR LF pairs cut between Feed calls, the CR LF default for new text and
 * the breaks an edited layout chooses.
 */
#include "core/storage/TextBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::LineBreak;

// The control's text of `block` fed in pieces of `piece` bytes (0: at once),
// split into lines, with the breaks the splitter recorded.
struct Split {
  std::vector<std::string> lines;
  // One break per line, the same count as lines. The last one is the block's final break, or None
  // when the block ends without one.
  std::vector<LineBreak> breaks;
};
Split SplitInPieces(const std::string& block, size_t piece) {
  qx::TextBlockSplitter splitter;
  splitter.Reset();
  std::string text;
  // A piece of 0 means the whole block at once. An empty block gets a step of 1 so the loop step
  // is never zero, and that loop then feeds nothing.
  if (piece == 0) piece = block.size() ? block.size() : 1;
  for (size_t at = 0; at < block.size(); at += piece)
    splitter.Feed(block.data() + at, std::min(piece, block.size() - at), &text);
  splitter.Finish();
  Split s;
  size_t start = 0;
  // The splitter's text has no LF after the last line, so n lines give n-1 LFs and this loop
  // yields exactly n pieces. An empty text still gives one empty line.
  for (;;) {
    size_t lf = text.find('\n', start);
    s.lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  s.breaks = splitter.Breaks();
  return s;
}

// The layout's break is appended after every line, the last included, which restores the block's
// final break or its absence.
std::string Join(const Split& s, const qx::LineBreakLayout& layout) {
  std::string out;
  for (size_t i = 0; i < s.lines.size(); ++i)
    out += s.lines[i] + qx::LineBreakBytes(layout.BreakAfter(i, s.lines.size()));
  return out;
}

struct Case {
  const char* name;
  std::string block;
  size_t lines;  // lines the control gets
};

// "only a break" is one line ending in CR LF, not two lines. "lf cr" is two breaks because only CR
// followed by LF pairs. NUL, tab and other control bytes pass through as text.
const Case kCases[] = {
    {"empty", "", 1},
    {"one line without a break", "abc", 1},
    {"crlf ended", "Sub Main\r\nEnd Sub\r\n", 2},
    {"crlf, last line open", "Sub Main\r\nEnd Sub", 2},
    {"lf ended", "a\nb\n", 2},
    {"lone cr ended", "a\rb\r", 2},
    {"lone cr, last line open", "a\rb", 2},
    {"mixed", "a\r\nb\nc\rd\r\n", 4},
    {"lf cr is two breaks", "a\n\rb", 3},
    {"empty lines", "\r\n\r\n\n\r", 4},
    {"only a break", "\r\n", 1},
    {"only a cr", "\r", 1},
    {"cr cr lf", "a\r\r\nb", 3},
    {"other control bytes stay", std::string("a\tb\0c\x1a\r\n\xff", 9), 2},
};

TEST(TextBlockSplitter, EveryBlockComesBackByteForByteInAnyPieces) {
  for (const Case& c : kCases) {
    for (size_t piece : {size_t(0), size_t(1), size_t(2), size_t(3)}) {
      Split s = SplitInPieces(c.block, piece);
      ASSERT_EQ(s.lines.size(), s.breaks.size()) << c.name;
      EXPECT_EQ(c.lines, s.lines.size()) << c.name << ", pieces of " << piece;
      for (const std::string& line : s.lines)
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << c.name;
      qx::LineBreakLayout layout;
      layout.Loaded(s.breaks);
      EXPECT_EQ(c.block, Join(s, layout)) << c.name << ", pieces of " << piece;
    }
  }
}

// Every cut, from 0 to the full length, must give the same text and breaks. A CR at the end of one
// Feed is therefore not settled until the next byte or Finish.
TEST(TextBlockSplitter, ACrLfPairSplitBetweenPiecesIsOneBreak) {
  // Every split point of a block, in two pieces.
  const std::string block = "ab\r\ncd\r\n\r\nef\rg\n";
  for (size_t cut = 0; cut <= block.size(); ++cut) {
    qx::TextBlockSplitter splitter;
    std::string text;
    splitter.Feed(block.data(), cut, &text);
    splitter.Feed(block.data() + cut, block.size() - cut, &text);
    splitter.Finish();
    EXPECT_EQ("ab\ncd\n\nef\ng", text) << "cut at " << cut;
    const std::vector<LineBreak> expected = {LineBreak::CrLf, LineBreak::CrLf, LineBreak::CrLf,
                                             LineBreak::Cr, LineBreak::Lf};
    EXPECT_EQ(expected, splitter.Breaks()) << "cut at " << cut;
  }
}

// With nothing loaded, every line, the last included, gets CR LF.
TEST(LineBreakLayout, ANewTextEndsEveryLineWithCrLf) {
  qx::LineBreakLayout layout;
  EXPECT_EQ(LineBreak::CrLf, layout.BreakAfter(0, 2));
  EXPECT_EQ(LineBreak::CrLf, layout.BreakAfter(1, 2));
}

// After Edited, usual is the most frequent loaded break: a tie goes to CR LF, as does a text with
// no breaks. last keeps the loaded last line's break and is used for the final line at any count.
TEST(LineBreakLayout, AnEditedTextUsesTheUsualBreakAndKeepsTheLastLinesEnd) {
  struct EditCase {
    std::string block;
    LineBreak usual, last;
  } cases[] = {
      {"a\nb\nc", LineBreak::Lf, LineBreak::None},
      {"a\rb\r", LineBreak::Cr, LineBreak::Cr},
      {"a\r\nb\nc\n", LineBreak::Lf, LineBreak::Lf},
      {"a\nb\r\n", LineBreak::CrLf, LineBreak::CrLf},  // a tie goes to CR LF
      {"abc", LineBreak::CrLf, LineBreak::None},
  };
  for (const EditCase& c : cases) {
    std::vector<std::string> lines;
    std::vector<LineBreak> breaks;
    qx::SplitTextBlock(c.block, &lines, &breaks);
    qx::LineBreakLayout layout;
    layout.Loaded(breaks);
    layout.Edited();
    EXPECT_EQ(c.usual, layout.usual()) << c.block;
    EXPECT_EQ(c.last, layout.last()) << c.block;
    // One line more than was loaded: the usual break between, the kept end last.
    const size_t count = lines.size() + 1;
    EXPECT_EQ(c.usual, layout.BreakAfter(0, count));
    EXPECT_EQ(c.last, layout.BreakAfter(count - 1, count));
  }
}

// Loaded breaks apply only while the line count equals the loaded count. With another count and no
// Edited call, every line gets CR LF.
TEST(LineBreakLayout, LinesThatNoLongerMatchTheLoadedCountFallBackToTheRule) {
  std::vector<std::string> lines;
  std::vector<LineBreak> breaks;
  qx::SplitTextBlock("a\rb\nc\r\n", &lines, &breaks);
  qx::LineBreakLayout layout;
  layout.Loaded(breaks);
  EXPECT_EQ(LineBreak::Cr, layout.BreakAfter(0, 3));
  EXPECT_EQ(LineBreak::Lf, layout.BreakAfter(1, 3));
  // Two lines (one was joined without the control telling): the rule.
  EXPECT_EQ(LineBreak::CrLf, layout.BreakAfter(0, 2));
  EXPECT_EQ(LineBreak::CrLf, layout.BreakAfter(1, 2));
}

}  // namespace
