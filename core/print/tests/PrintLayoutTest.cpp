/*
 * Table-driven tests of the print layout functions and the page loop. FakeMeasurer gives fixed
 * character widths plus an optional skew per character, and Lines serves source text while
 * counting how often each line is fetched. The tests check format expansion and date detection,
 * the date text, the vertical layout and columns, tab-stop scaling, line fitting, and pagination:
 * continuation rows, numbering from 1, the bottom fit, bodies too small for any row, empty ranges
 * and the page limit.
 */
#include "core/print/PrintLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

// ---- header and footer ----

struct FormatCase {
  const char* format;
  const char* fileName;
  unsigned page;
  const char* expected;
};

TEST(ExpandPageFormat, ReplacesTheFirstOfEachCode) {
  // Only the first of each code is replaced. Adjacent codes in "&d&p&f" each expand, uppercase
  // codes, other letters and a trailing '&' are kept, and 65535 is the highest page number.
  const FormatCase cases[] = {
      {"", "a.qxs", 1, ""},
      {"plain text", "a.qxs", 1, "plain text"},
      {"&f", "C:\\s\\a.qxs", 1, "C:\\s\\a.qxs"},
      {"&f and &f", "a.qxs", 1, "a.qxs and &f"},
      {"Page &p", "a.qxs", 12, "Page 12"},
      {"&p/&p", "a.qxs", 3, "3/&p"},
      {"&d", "a.qxs", 1, "01/02/03 04:05:06"},
      {"&d &d", "a.qxs", 1, "01/02/03 04:05:06 &d"},
      {"&f - &p - &d", "x", 65535, "x - 65535 - 01/02/03 04:05:06"},
      {"&d&p&f", "x", 7, "01/02/03 04:05:067x"},
      {"&F &P &D &x &", "x", 7, "&F &P &D &x &"},
      {"&&f", "x", 7, "&x"},
      // Codes inside the file name are printed as they are.
      {"&f page &p", "r&p&d.qxs", 2, "r&p&d.qxs page 2"},
  };
  // The date is a fixed string, so every expected result is known in advance.
  for (const FormatCase& c : cases)
    EXPECT_EQ(ExpandPageFormat(c.format, c.fileName, c.page, "01/02/03 04:05:06"), c.expected)
        << "format " << c.format;
}

// Only the lowercase "&d" counts as the date code.
TEST(ExpandPageFormat, DateCodeIsDetected) {
  EXPECT_TRUE(FormatUsesDate("printed &d"));
  EXPECT_TRUE(FormatUsesDate("&d"));
  EXPECT_FALSE(FormatUsesDate("&D &f &p"));
  EXPECT_FALSE(FormatUsesDate(""));
}

TEST(FormatPrintDateTime, TwoDigitFields) {
  struct Case {
    PrintClock clock;
    const char* expected;
  };
  // The year is printed mod 100 (1997, 2005 and 2000 give 97, 05 and 00), and every field is
  // padded to two digits.
  const Case cases[] = {
      {{1997, 3, 7, 9, 5, 2}, "03/07/97 09:05:02"},
      {{2005, 12, 31, 23, 59, 59}, "12/31/05 23:59:59"},
      {{2000, 1, 1, 0, 0, 0}, "01/01/00 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPrintDateTime(c.clock), c.expected);
}

// ---- page layout ----

TEST(ComputePageLayout, HeaderAndFooterPlaces) {
  // With h 40 and g 10, the header rule is at 100+40+10 = 150, the body top at 160, the footer top
  // at 1060, its rule at 1050 and the body bottom at 1040. With h 3, g is 0, so the rule and the
  // body top meet at 103 and all footer places sit at 1097.
  struct Case {
    int h;
    bool header, footer;
    int headerRule, bodyTop, bodyBottom, footerTop, footerRule;
  };
  // Area from 100 to 1100.
  const Case cases[] = {
      {40, true, true, 150, 160, 1040, 1060, 1050}, {40, false, false, 0, 100, 1100, 0, 0},
      {40, true, false, 150, 160, 1100, 0, 0},      {40, false, true, 0, 100, 1040, 1060, 1050},
      {7, true, true, 108, 109, 1091, 1093, 1092},  // g = 7 / 4 = 1
      {3, true, true, 103, 103, 1097, 1097, 1097},  // g = 0
  };
  for (const Case& c : cases) {
    PageLayout l = ComputePageLayout(100, 1100, c.h, c.header, c.footer);
    SCOPED_TRACE(testing::Message()
                 << "h " << c.h << " header " << c.header << " footer " << c.footer);
    EXPECT_EQ(l.lineHeight, c.h);
    EXPECT_EQ(l.gap, c.h / 4);
    EXPECT_EQ(l.header, c.header);
    EXPECT_EQ(l.footer, c.footer);
    // The header and footer places are checked only when those parts are drawn.
    if (c.header) {
      EXPECT_EQ(l.headerTop, 100);
      EXPECT_EQ(l.headerRule, c.headerRule);
    }
    if (c.footer) {
      EXPECT_EQ(l.footerTop, c.footerTop);
      EXPECT_EQ(l.footerRule, c.footerRule);
    }
    EXPECT_EQ(l.bodyTop, c.bodyTop);
    EXPECT_EQ(l.bodyBottom, c.bodyBottom);
  }
}

TEST(ComputeBodyColumns, NumbersEndWhereFiveDigitsWould) {
  // numberRight is 30 + 50 = 80, and textLeft adds two average characters: 30 + 16 + 50 = 96.
  BodyColumns with = ComputeBodyColumns(30, true, 8, 50);
  EXPECT_EQ(with.numberRight, 80);
  EXPECT_EQ(with.textLeft, 30 + 16 + 50);
  BodyColumns without = ComputeBodyColumns(30, false, 8, 50);
  EXPECT_EQ(without.textLeft, 30);
}

TEST(PrintTabStop, ScalesTheDefaultTabWidth) {
  struct Case {
    int tabSize, defaultTab, expected;
  };
  // 4 × 64 / 8 = 32; 3 × 20 / 8 truncates to 7; 1 × 3 / 8 is 0 and is raised to 1; 0 and -3 count
  // as 8, giving 64.
  const Case cases[] = {{4, 64, 32}, {8, 64, 64}, {0, 64, 64},  {-3, 64, 64},
                        {3, 20, 7},  {1, 3, 1},   {24, 80, 240}};
  for (const Case& c : cases)
    EXPECT_EQ(PrintTabStop(c.tabSize, c.defaultTab), c.expected)
        << c.tabSize << " x " << c.defaultTab;
}

// ---- line breaking ----

// Widths: 'W' 20, 'i' 5, any other character 10. The measured extent adds
// `skew` per character to what the widths give, as a font with overhang
// (positive) or kerning (negative) would.
class FakeMeasurer : public TextMeasurer {
 public:
  explicit FakeMeasurer(int skew = 0) : skew_(skew) {}
  int CharWidth(unsigned char c) const override { return c == 'W' ? 20 : c == 'i' ? 5 : 10; }
  // Uses the same tab rule as the estimate in FitCharacters, so with zero skew the estimate and
  // the measured extent agree; calls is mutable so this const method can count.
  int TabbedExtent(std::string_view text, int tabStop) const override {
    ++calls;
    int x = 0;
    for (unsigned char c : text) x = c == '\t' ? (x / tabStop + 1) * tabStop : x + CharWidth(c);
    return x + skew_ * static_cast<int>(text.size());
  }
  mutable int calls = 0;

 private:
  int skew_;
};

TEST(FitCharacters, Table) {
  struct Case {
    const char* text;
    int width, tabStop, skew;
    size_t expected;
  };
  // "WWWWWW": five W reach exactly 100 and a sixth would reach 120. Twenty 'i' make 100. In
  // "a\tb\tc" the characters end at 10, 40, 50 and 80, and c would end at 90, past 85.
  const Case cases[] = {
      {"", 100, 40, 0, 0},
      {"abc", 100, 40, 0, 3},            // all of it
      {"abcdefghjkmn", 100, 40, 0, 10},  // exactly ten characters of 10
      {"abcdefghjkmn", 99, 40, 0, 9},
      {"WWWWWW", 100, 40, 0, 5},
      {"iiiiiiiiiiiiiiiiiiiiiiiiii", 100, 40, 0, 20},
      {"a\tb", 100, 40, 0, 3},            // tab to 40, b to 50
      {"a\tb\tc", 85, 40, 0, 4},          // c would go to 90
      {"\t\t\tx", 100, 40, 0, 2},         // third tab ends at 120
      {"abcdefghjkmn", 5, 40, 0, 1},      // narrower than one character: one anyway
      {"abcdefghjkmn", 100, 40, 2, 8},    // overhang: 8 x 12 = 96 fits, 9 x 12 does not
      {"abcdefghjkmn", 100, 40, -2, 12},  // kerning: 12 x 8 = 96 fits all
  };
  for (const Case& c : cases) {
    FakeMeasurer m(c.skew);
    EXPECT_EQ(FitCharacters(c.text, c.width, c.tabStop, m), c.expected)
        << "\"" << c.text << "\" in " << c.width << " skew " << c.skew;
  }
}

TEST(FitCharacters, EstimateIsCheckedByMeasuring) {
  FakeMeasurer m(0);
  // At least one call shows the estimate went through the measured check.
  EXPECT_EQ(FitCharacters("abcdefghjkmn", 100, 40, m), 10u);
  EXPECT_GE(m.calls, 1);
}

// ---- the page loop ----

class Lines : public LineSource {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // A fetch past the list returns "<beyond>", so such a fetch would show in the printed text, and
  // fetches records every request per line.
  std::string LineText(uint32_t line) override {
    ++fetches[line];
    return line < lines_.size() ? lines_[line] : "<beyond>";
  }
  std::map<uint32_t, int> fetches;

 private:
  std::vector<std::string> lines_;
};

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

// A body of `rows` printed lines of height 10, 100 wide (ten characters).
BodyGeometry Body(int rows) {
  BodyGeometry b;
  b.top = 50;
  // The bottom is top + rows × 10, so exactly `rows` rows fit: Body(4) holds rows at 50, 60, 70
  // and 80.
  b.bottom = 50 + rows * 10;
  b.lineHeight = 10;
  b.textWidth = 100;
  b.tabStop = 40;
  return b;
}

TEST(ScriptPaginator, BreaksNumbersAndContinues) {
  // The 33-character line splits into pieces of 10 at offsets 0, 10, 20 and 30. Only the first
  // piece is numbered (2), and page 2 begins with "UVW", then the empty line numbered 3 and "end"
  // numbered 4.
  Lines source({"short", "0123456789ABCDEFGHIJKLMNOPQRSTUVW", "", "end"});
  FakeMeasurer m;
  ScriptPaginator p(source, m, 0, 4);
  std::vector<PrintedLine> lines;
  ASSERT_TRUE(p.NextPage(Body(4), &lines));
  EXPECT_EQ(p.PageNumber(), 1u);
  struct Row {
    int top;
    uint32_t source;
    unsigned number;
    size_t offset;
    const char* text;
  };
  const Row page1[] = {{50, 0, 1, 0, "short"},
                       {60, 1, 2, 0, "0123456789"},
                       {70, 1, 0, 10, "ABCDEFGHIJ"},
                       {80, 1, 0, 20, "KLMNOPQRST"}};
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].top, page1[i].top) << i;
    EXPECT_EQ(lines[i].sourceLine, page1[i].source) << i;
    EXPECT_EQ(lines[i].number, page1[i].number) << i;
    EXPECT_EQ(lines[i].offset, page1[i].offset) << i;
    EXPECT_EQ(lines[i].text, page1[i].text) << i;
  }
  EXPECT_FALSE(p.Done());
  ASSERT_TRUE(p.NextPage(Body(4), &lines));
  EXPECT_EQ(p.PageNumber(), 2u);
  const Row page2[] = {{50, 1, 0, 30, "UVW"}, {60, 2, 3, 0, ""}, {70, 3, 4, 0, "end"}};
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].top, page2[i].top) << i;
    EXPECT_EQ(lines[i].sourceLine, page2[i].source) << i;
    EXPECT_EQ(lines[i].number, page2[i].number) << i;
    EXPECT_EQ(lines[i].text, page2[i].text) << i;
  }
  EXPECT_TRUE(p.Done());
  EXPECT_FALSE(p.NextPage(Body(4), &lines));
  EXPECT_TRUE(lines.empty());
  // Each source line is fetched once, however many printed lines it takes.
  EXPECT_EQ(source.fetches[1], 1);
}

TEST(ScriptPaginator, SelectionFromLine40IsNumberedFrom1) {
  Lines source(Numbered(60));
  FakeMeasurer m;
  ScriptPaginator p(source, m, 40, 43);
  std::vector<PrintedLine> lines;
  ASSERT_TRUE(p.NextPage(Body(10), &lines));
  ASSERT_EQ(lines.size(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].sourceLine, 40 + i);
    EXPECT_EQ(lines[i].number, 1 + i);
    EXPECT_EQ(lines[i].text, "line " + std::to_string(40 + i));
  }
  EXPECT_TRUE(p.Done());
  EXPECT_EQ(source.fetches.count(39), 0u);
  EXPECT_EQ(source.fetches.count(43), 0u);
}

TEST(ScriptPaginator, LineMustEndWithinTheBody) {
  Lines source(Numbered(10));
  FakeMeasurer m;
  ScriptPaginator p(source, m, 0, 10);
  BodyGeometry body = Body(3);
  body.bottom += 9;  // room for three lines and nine tenths of a fourth
  std::vector<PrintedLine> lines;
  ASSERT_TRUE(p.NextPage(body, &lines));
  EXPECT_EQ(lines.size(), 3u);
  body.bottom += 1;  // now the fourth ends exactly at the bottom
  ASSERT_TRUE(p.NextPage(body, &lines));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].number, 4u);
  EXPECT_EQ(lines.back().top + 10, body.bottom);
}

TEST(ScriptPaginator, NoPageWhenNothingFitsOrNothingToPrint) {
  Lines source(Numbered(3));
  FakeMeasurer m;
  std::vector<PrintedLine> lines;
  ScriptPaginator tooSmall(source, m, 0, 3);
  // Body(0) cannot hold even one row, so NextPage returns false and the page count stays 0; a
  // range whose first line equals its end is done at once.
  EXPECT_FALSE(tooSmall.NextPage(Body(0), &lines));
  EXPECT_EQ(tooSmall.PageNumber(), 0u);
  ScriptPaginator empty(source, m, 2, 2);
  EXPECT_TRUE(empty.Done());
  EXPECT_FALSE(empty.NextPage(Body(5), &lines));
}

TEST(ScriptPaginator, StopsAfterTheLastPossiblePage) {
  Lines source(std::vector<std::string>(kMaxPrintPages + 10, "x"));
  FakeMeasurer m;
  ScriptPaginator p(source, m, 0, kMaxPrintPages + 10);
  std::vector<PrintedLine> lines;
  unsigned pages = 0;
  while (p.NextPage(Body(1), &lines)) ++pages;
  EXPECT_EQ(pages, kMaxPrintPages);
  EXPECT_EQ(p.PageNumber(), kMaxPrintPages);
  EXPECT_TRUE(p.Done());
}

}  // namespace
}  // namespace qx
