/*
 * Checks the display side of the editor: the per-role colour table read from and written to a
 * comma-separated string, ASCII case folding, the control-message formatter, and how LeditModel
 * lays out lines, maps points to positions, scrolls and repaints. The model tests run on
 * ModelFixture, whose FakeHost records notifications and invalidated and scrolled rectangles. Each
 * test clears the host and then checks only what one step caused. The colour table is global
 * state, so the colour tests reset it before each case and again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ledit/Colours.h"
#include "core/ledit/LeditModel.h"
#include "core/ledit/MessageFormat.h"
#include "core/ledit/tests/FakeHost.h"

namespace qx {
namespace {

using test::ModelFixture;

// Each formatted string holds ten indices, a foreground then a background for each of roles 0 to
// 4. The cases show the parse rules. An empty or non-numeric field reads as 0, and absent trailing
// fields keep their defaults. A value such as 99, -1 or one too large for any integer becomes 8.
// Leading blanks and a plus sign are accepted, junk after the digits is ignored, and fields after
// the tenth are dropped.
struct ColourCase {
  const char* value;
  const char* after;  // FormatEditorColours() after reading
};

TEST(EditorColours, ReadingRules) {
  const ColourCase cases[] = {
      {"", "8,0,0,8,0,3,0,2,2,0"},
      {"8,0,0,8,0,3,0,2,2,0", "8,0,0,8,0,3,0,2,2,0"},
      {"1,2,3,4,5,6,7,9,10,11", "1,2,3,4,5,6,7,9,10,11"},
      // Role 1 reads 0 and 99: the out-of-range background becomes 8.
      {"3,15,0,99", "3,15,0,8,0,3,0,2,2,0"},
      {"99,-1", "8,8,0,8,0,3,0,2,2,0"},
      {"5", "5,0,0,8,0,3,0,2,2,0"},  // background missing after its foreground
      {" +4 , 7x,junk,3", "4,7,0,3,0,3,0,2,2,0"},
      {"1,2,,", "1,2,0,0,0,3,0,2,2,0"},
      {"99999999999999999999,3", "8,3,0,8,0,3,0,2,2,0"},
      {"0,0,0,0,0,0,0,0,0,0,1,1,1", "0,0,0,0,0,0,0,0,0,0"},
  };
  for (const ColourCase& c : cases) {
    // Each case starts from the defaults, so the expected string reflects only this input.
    ResetRoleColours();
    ParseEditorColours(c.value);
    EXPECT_EQ(c.after, FormatEditorColours()) << "value \"" << c.value << "\"";
  }
  // Leaves the shared table at its defaults for the tests that follow.
  ResetRoleColours();
}

TEST(EditorColours, TableAccessorsClampRolesAndIndices) {
  ResetRoleColours();
  // Role 7 is out of range and reads role 0's foreground, 8; role 2's default background is 3.
  EXPECT_EQ(8, RoleForegroundIndex(7)) << "a bad role reads as role 0";
  EXPECT_EQ(3, RoleBackgroundIndex(2));
  // None of these three writes lands: roles 5 and -1 are outside 0..4 and index 16 is outside the
  // palette, so the table still formats as the defaults.
  SetRoleForegroundIndex(5, 1);
  SetRoleForegroundIndex(0, 16);
  SetRoleBackgroundIndex(-1, 1);
  EXPECT_EQ("8,0,0,8,0,3,0,2,2,0", FormatEditorColours());
  SetRoleBackgroundIndex(4, 15);
  EXPECT_EQ(15, RoleBackgroundIndex(4));
  // The default table is kept apart from the current one, so setting role 4's background to 15
  // leaves its default at 0.
  EXPECT_EQ(0, RoleDefaultBackgroundIndex(4));
  EXPECT_EQ(255, PaletteColour(99).r) << "a bad index gives white";
  EXPECT_EQ(128, PaletteColour(15).r);
  EXPECT_EQ(nullptr, DefaultRoleName(5));
  EXPECT_STREQ("Traced Text", DefaultRoleName(2));
  ResetRoleColours();
}

// Only 'a'..'z' map to upper case; the neighbours '`' and '{' and the byte 0xE4 map to themselves.
TEST(CaseFold, OnlyAsciiLettersFold) {
  const uint8_t* t = CaseFoldTable();
  EXPECT_EQ('A', t['a']);
  EXPECT_EQ('Z', t['z']);
  EXPECT_EQ('A', t['A']);
  EXPECT_EQ('{', t['{']);
  EXPECT_EQ(0xE4, t[0xE4]);
  EXPECT_EQ('`', t['`']);
}

TEST(MessageFormat, Directives) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expect;
  } cases[] = {
      {"Line(s) longer than %d characters truncated",
       {FormatArg::Number(511)},
       "Line(s) longer than 511 characters truncated"},
      {"%d/%d", {FormatArg::Number(-7), FormatArg::Number(2147483647)}, "-7/2147483647"},
      {"[%s|%S]", {FormatArg::String("a"), FormatArg::String("b")}, "[a|b]"},
      {"100%% %x%", {}, "100% x"},
      {"%d %s", {}, "0 "},
  };
  // %d writes a signed int, and %s and %S both copy a string. %% gives one percent, an unknown
  // directive writes its letter, and a lone trailing % vanishes. A directive with no argument left
  // writes 0 for %d and nothing for %s.
  for (const Case& c : cases) EXPECT_EQ(c.expect, FormatControlMessage(c.format, c.args));
  // Near the end of the 256-byte result a number is left out, text is cut.
  std::string fill(245, 'a');
  // With 245 bytes before it the number is still written; with one byte more it is left out whole,
  // and a 300-byte %s argument comes back cut to 255 bytes.
  EXPECT_EQ(fill + "12", FormatControlMessage((fill + "%d").c_str(), {FormatArg::Number(12)}));
  std::string more(246, 'a');
  EXPECT_EQ(more, FormatControlMessage((more + "%d").c_str(), {FormatArg::Number(12)}));
  std::string big(300, 'b');
  EXPECT_EQ(255u, FormatControlMessage("%s", {FormatArg::String(big.c_str())}).size());
}

// Tab spans show as T and other spans as R, each with its pixel range x0-x1 and a "*" when
// selected, so a whole line's layout compares as one string.
std::string Describe(const std::vector<PaintSpan>& spans) {
  std::string out;
  for (const PaintSpan& s : spans) {
    out += (s.tab ? "T" : "R") + std::to_string(s.x0) + "-" + std::to_string(s.x1) +
           (s.selected ? "*" : "") + " ";
  }
  return out;
}

TEST(Display, LayoutTabsAndSelection) {
  ModelFixture f;
  f.model.SetTabSize(4);  // stops every 32 pixels from x = 4
  f.Load("\tab\nabc\tx\nnext");
  std::vector<PaintSpan> spans;
  // Text starts at x = 4 and stops are 32 pixels apart (4, 36, 68), so "\tab" ends at 36 + 2 * 8 =
  // 52 and "abc\tx" at 28 + 8 + 8 = 44.
  EXPECT_EQ(52, f.model.LayoutLine(0, &spans));
  EXPECT_EQ("T4-36 R36-52 ", Describe(spans)) << "a tab at column 0 spans 32 pixels";
  EXPECT_EQ(44, f.model.LayoutLine(1, &spans));
  EXPECT_EQ("R4-28 T28-36 R36-44 ", Describe(spans)) << "a tab after three characters spans 8";

  // Selection from (0, 2) to (2, 0): line 2 shows nothing selected.
  f.Select(0, 2, 2, 0);
  f.model.LayoutLine(0, &spans);
  EXPECT_EQ("T4-36 R36-44 R44-52* ", Describe(spans));
  f.model.LayoutLine(1, &spans);
  EXPECT_EQ("R4-28* T28-36* R36-44* ", Describe(spans));
  f.model.LayoutLine(2, &spans);
  EXPECT_EQ("R4-36 ", Describe(spans));
  EXPECT_EQ(4, f.model.LayoutLine(9, &spans)) << "past the last line: empty";
  EXPECT_TRUE(spans.empty());
}

TEST(Display, PointToPositionAndCaretX) {
  ModelFixture f;
  f.model.SetTabSize(4);
  f.Load("abc\tx\nshort");
  struct Case {
    int x, y;
    uint32_t line, column;
  } cases[] = {
      {4, 0, 0, 0},   {7, 0, 0, 0},   {8, 0, 0, 1},    // right half of 'a' gives column 1
      {11, 0, 0, 1},  {27, 0, 0, 3},  {28, 0, 0, 3},   // tab spans 28..36
      {31, 0, 0, 3},  {32, 0, 0, 4},  {100, 0, 0, 5},  // second half of the tab: after it
      {-50, 0, 0, 0}, {10, 17, 1, 1}, {10, 9999, 1, 1}, {10, -40, 0, 1},
  };
  // Columns round by halves. 'a' covers 4..12, so x = 7 gives column 0 and x = 8 column 1. The tab
  // covers 28..36, so 28..31 give column 3 and 32 gives 4. x past the end gives the line length
  // and a negative x column 0. y picks a 16-pixel row, clamped to the first or last line.
  for (const Case& c : cases) {
    LeditPos p = f.model.PointToPosition(c.x, c.y);
    EXPECT_EQ(c.line, p.line) << c.x << "," << c.y;
    EXPECT_EQ(c.column, p.column) << c.x << "," << c.y;
  }
  EXPECT_EQ(4, f.model.CaretX(0, 0));
  EXPECT_EQ(28, f.model.CaretX(0, 3));
  EXPECT_EQ(36, f.model.CaretX(0, 4));
  // Scrolling one column right moves every caret x left by 8, and x = 28 then maps to column 4
  // instead of 3.
  f.model.HScroll(kSbLineDown);
  EXPECT_EQ(28, f.model.CaretX(0, 4)) << "scrolled one column";
  EXPECT_EQ((LeditPos{0, 4}), f.model.PointToPosition(28, 0));
}

TEST(Display, ScrollCodes) {
  ModelFixture f;  // 30 rows, pageLines 29; 79 columns, pageColumns 79
  std::string text;
  for (int i = 0; i < 100; ++i) text += "x\n";
  f.Load(text);  // 101 lines
  struct Case {
    bool vertical;
    int code;
    uint32_t thumb;
    uint32_t expect;
  } cases[] = {
      {true, kSbLineDown, 0, 1},      {true, kSbPageDown, 0, 30},   {true, kSbLineUp, 0, 29},
      {true, kSbThumbTrack, 70, 70},  {true, kSbBottom, 0, 100},    {true, kSbPageDown, 0, 100},
      {true, kSbTop, 0, 0},           {true, kSbPageUp, 0, 0},      {true, kSbEndScroll, 0, 0},
      {true, kSbThumbPosition, 5, 5}, {false, kSbPageDown, 0, 79},  {false, kSbBottom, 0, 766},
      {false, kSbLineDown, 0, 766},   {false, kSbThumbTrack, 3, 3}, {false, kSbTop, 0, 0},
  };
  // Each case starts where the previous one left the view, so the table is a sequence. PageDown
  // from 1 moves 29 lines to 30, and Bottom reaches 100, the last of 101 lines. A code at a limit,
  // or kSbEndScroll, leaves the position as it was.
  for (const Case& c : cases) {
    f.host.Clear();
    uint32_t before = c.vertical ? f.model.TopLine() : f.model.LeftColumn();
    if (c.vertical) {
      f.model.VScroll(c.code, c.thumb);
    } else {
      f.model.HScroll(c.code, c.thumb);
    }
    uint32_t now = c.vertical ? f.model.TopLine() : f.model.LeftColumn();
    EXPECT_EQ(c.expect, now) << (c.vertical ? "V" : "H") << c.code;
    // EN_VSCROLL or EN_HSCROLL is expected exactly once when the position moved and never when it
    // stayed.
    EXPECT_EQ(now != before ? 1 : 0, f.host.Count(c.vertical ? kEnVScroll : kEnHScroll))
        << (c.vertical ? "V" : "H") << c.code;
  }
  EXPECT_TRUE(f.model.CheckInvariants());
}

TEST(Display, CaretMovesScrollTheView) {
  ModelFixture f;  // 640 wide: w = 632, margin (632 / 8) / 4 = 19
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(200, 'a') + "\n";
  f.Load(text);
  f.Caret(40, 0);
  EXPECT_EQ(11u, f.model.TopLine()) << "line 40 becomes the last fully visible line";
  f.Caret(5, 0);
  EXPECT_EQ(5u, f.model.TopLine());
  f.Caret(5, 100);  // x = 4 + 800 > 632: left = (804 - 632) / 8 + 19
  EXPECT_EQ(40u, f.model.LeftColumn());
  f.Caret(5, 0);  // x = 4 - 320 < 0: left = 40 + (-316 / 8) - 19, clamped at 0
  EXPECT_EQ(0u, f.model.LeftColumn());
}

// Collapsing a selection must repaint every line it covered, or the old
// selection colours stay on the screen.
TEST(Display, CollapsingASelectionRepaintsItsLines) {
  ModelFixture f;  // 16-pixel lines
  f.Load("a\nb\nc\nd\ne\nf\ng\nh");
  f.Select(0, 0, 5, 1);
  f.host.Clear();
  f.Key(kKeyHome, false, true);  // the caret lands on the anchor: the selection collapses
  // Takes the union of all invalidated rectangles; the start values fail both expectations if
  // nothing was invalidated. Rows 0 to 5 span y 0 to 96.
  int top = 1 << 30, bottom = -1;
  for (const PixelRect& r : f.host.invalidated) {
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom);
  }
  EXPECT_LE(top, 0);
  EXPECT_GE(bottom, 6 * 16);
}

// Small edits repaint little: a typed character its line from the caret on, a
// mark its line band, Enter and a join scroll the lines below instead of
// repainting them.
TEST(Display, EditsRepaintOnlyWhatChanged) {
  ModelFixture f;  // 640 x 480, 16-pixel lines, 8-pixel characters
  f.Load("abc\ndef\nghi");
  f.Caret(1, 2);
  f.host.Clear();
  f.Type("x");
  ASSERT_EQ(1u, f.host.invalidated.size());
  EXPECT_EQ(4 + 16, f.host.invalidated[0].left);
  EXPECT_EQ(16, f.host.invalidated[0].top);
  EXPECT_EQ(32, f.host.invalidated[0].bottom);
  EXPECT_TRUE(f.host.scrolled.empty());

  f.host.Clear();
  f.model.SetLineMark(2, 2);
  ASSERT_EQ(1u, f.host.invalidated.size());
  EXPECT_EQ(0, f.host.invalidated[0].left);
  EXPECT_EQ(32, f.host.invalidated[0].top);
  EXPECT_EQ(48, f.host.invalidated[0].bottom);

  f.host.Clear();
  // Enter at column 3 of "dexf" leaves "dex" and "f"; rows from y = 32 down move by one scroll,
  // and nothing repainted is taller than one row.
  f.Type("\r");
  ASSERT_EQ(1u, f.host.scrolled.size()) << "lines below the caret line move down";
  EXPECT_EQ(32, f.host.scrolled[0].top);
  for (const PixelRect& r : f.host.invalidated) EXPECT_LE(r.bottom - r.top, 16);

  f.Caret(1, 3);
  f.host.Clear();
  f.Key(kKeyDelete);  // joins line 2 into line 1
  ASSERT_EQ(1u, f.host.scrolled.size()) << "lines below move up";
  EXPECT_EQ(32, f.host.scrolled[0].top);
  // Delete at the end of "dex" pulls "f" back up, restoring three lines.
  EXPECT_EQ("dexf", f.Line(1));
  EXPECT_EQ(3u, f.model.LineCount());
}

TEST(Display, BadGeometryDoesNotDivideByZero) {
  ModelFixture f;
  // Zero line height and character width, a negative third metric and an empty client must not
  // make any later step divide by zero. The FakeHost still measures 8 pixels per byte, so 511 tabs
  // lay out as 511 spans.
  f.model.SetMetrics(0, 0, -3);
  f.model.SetClientSize(0, 0);
  f.model.UpdateScrollRanges(true);
  f.Load(std::string(511, '\t') + "\nx\ny");
  for (uint32_t size : {0u, 1u, 40u, 0xFFFFFFFFu}) {
    f.model.SetTabSize(size);
    // Every tab size, including 0 and 0xFFFFFFFF, ends up in 1..32; 0 itself gives 8 and 40 gives
    // 32.
    EXPECT_GE(f.model.TabSize(), 1u);
    EXPECT_LE(f.model.TabSize(), 32u);
    std::vector<PaintSpan> spans;
    int end = f.model.LayoutLine(0, &spans);
    EXPECT_EQ(511u, spans.size());
    EXPECT_GT(end, 4);
    f.model.PointToPosition(end / 2, 0);
  }
  f.model.SetTabSize(0);
  EXPECT_EQ(8u, f.model.TabSize());
  f.model.SetTabSize(40);
  EXPECT_EQ(32u, f.model.TabSize());
  // Moves and scrolls over the degenerate geometry, after which the model's own consistency check
  // must still pass.
  f.Caret(2, 1);
  f.Key(kKeyPageUp);
  f.Key(kKeyUp);
  f.Key(kKeyDown, false, true);
  f.model.ShowLine(true, 2);
  f.model.VScroll(kSbPageDown);
  EXPECT_TRUE(f.model.CheckInvariants());
}

}  // namespace
}  // namespace qx
