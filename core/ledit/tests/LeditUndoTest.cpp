/*
 * Tests the editor model's undo through a test fixture that loads text, places the caret or a
 * selection, types or presses keys, and then checks the text after each Undo. Only one step is
 * kept, and an Undo right after an Undo reapplies that step instead of going further back. A
 * table-driven test runs each kind of edit through undo and redo. The remaining tests cover where
 * the caret lands, a store filled to its line limit, and an allocation failure while the change is
 * being logged.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ledit/LeditModel.h"
#include "core/ledit/tests/FakeHost.h"

namespace qx {
namespace {

using test::ModelFixture;

// Drops each "\r" that is directly followed by "\n", so expectations can be written with "\n"
// alone; "a\r\nb" becomes "a\nb", while a lone "\r" is kept.
std::string Plain(LeditModel& m) {
  std::string t = m.Text(), out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    out.push_back(t[i]);
  }
  return out;
}

// The "\r" in the typed text makes a line break, yet the whole typing group is one step: Undo
// returns 1 and removes both lines' changes. The model stays Modified after undoing back to the
// loaded text, and the later Undo calls keep toggling between the two texts.
TEST(LeditUndo, TypingGroupIsOneStepAndUndoAgainRedoes) {
  ModelFixture f;
  f.Load("start");
  f.Caret(0, 5);
  f.Type(" one\rtwo");
  EXPECT_EQ("start one\ntwo", Plain(f.model));
  EXPECT_EQ(1, f.model.Undo());
  EXPECT_EQ("start", Plain(f.model));
  EXPECT_TRUE(f.model.Modified());
  EXPECT_EQ(1, f.model.Undo());
  EXPECT_EQ("start one\ntwo", Plain(f.model));
  EXPECT_EQ(1, f.model.Undo());
  EXPECT_EQ("start", Plain(f.model));
  EXPECT_TRUE(f.model.CheckInvariants());
}

// Pressing Home ends the "abc" group, so "X" becomes a separate step; only that step can be
// undone, and the second Undo puts "X" back rather than removing "abc".
TEST(LeditUndo, OnlyTheLastStepIsKept) {
  ModelFixture f;
  f.Load("");
  f.Type("abc");
  f.Key(kKeyHome);  // a caret move closes the typing group
  f.Type("X");
  f.model.Undo();
  EXPECT_EQ("abc", Plain(f.model));
  f.model.Undo();
  EXPECT_EQ("Xabc", Plain(f.model)) << "the second undo redoes, it does not go further back";
}

// With the caret after "hello", this key press with its third flag set removes " world" up to the
// line end, and one Undo restores it.
TEST(LeditUndo, CtrlDeleteIsLoggedAloneWhenFlushed) {
  ModelFixture f;
  f.Load("hello world\nnext");
  f.Caret(0, 5);
  f.Key(kKeyDelete, false, true);
  EXPECT_EQ("hello\nnext", Plain(f.model));
  f.model.Undo();
  EXPECT_EQ("hello world\nnext", Plain(f.model));
}

// CanUndo is false right after loading and becomes true as soon as one character is typed, while
// the edit is still held (Dirty) and before any flush.
TEST(LeditUndo, CanUndoRightAfterTypingBeforeAnyFlush) {
  ModelFixture f;
  f.Load("abc");
  EXPECT_FALSE(f.model.CanUndo());
  f.Type("x");
  EXPECT_TRUE(f.model.Dirty());
  EXPECT_TRUE(f.model.CanUndo());
}

// With nothing logged, Undo returns 0, beeps once through the host and leaves the text as it is.
TEST(LeditUndo, UndoAfterLoadingBeeps) {
  ModelFixture f;
  f.Load("a\nb");
  EXPECT_EQ(0, f.model.Undo());
  EXPECT_EQ(1, f.host.beeps);
  EXPECT_EQ("a\nb", Plain(f.model));
}

// The 600-character clipboard line is cut to 511 characters, and the host gets one message whose
// second value is 511. The three pasted lines split "XY" at column 1, and one Undo removes all of
// them.
TEST(LeditUndo, TruncatingPasteIsUndoneWhole) {
  ModelFixture f;
  f.Load("keep\nXY");
  f.Caret(1, 1);
  f.host.clipboard = "1\r\n" + std::string(600, 'p') + "\r\n3";
  f.host.clipboardHasText = true;
  f.model.Paste();
  ASSERT_EQ(1u, f.host.messages.size());
  EXPECT_EQ(511, f.host.messages[0].second);
  EXPECT_EQ("keep\nX1\n" + std::string(511, 'p') + "\n3Y", Plain(f.model));
  f.model.Undo();
  EXPECT_EQ("keep\nXY", Plain(f.model));
}

TEST(LeditUndo, DeletedBreakpointLineComesBackUnmarked) {
  ModelFixture f;
  f.Load("a\nbp\nc");
  f.model.SetLineMark(1, 4);
  uint8_t one = 1;
  f.model.SetLineData(1, &one);
  f.Select(0, 1, 2, 0);
  f.model.Clear();
  EXPECT_EQ("ac", Plain(f.model));
  f.model.Undo();
  EXPECT_EQ("a\nbp\nc", Plain(f.model));
  uint8_t data = 9;
  f.model.GetLineData(1, &data);
  EXPECT_EQ(0, f.model.GetLineMark(1));
  EXPECT_EQ(0, data);
}

// One table row: the case name (which becomes the test name), the starting text, a selection from
// (l1,c1) to (l2,c2), the action, and the expected text after the action.
struct UndoCase {
  const char* name;
  const char* text;
  uint32_t l1, c1, l2, c2;
  void (*act)(ModelFixture&);
  const char* after;
};

// For example, "clear across lines" selects from (0,1) to (2,2) of "abc\ndef\nghi" and leaves "a"
// joined to "i". "join by delete" at the end of "ab" removes the break and the next line's leading
// spaces down to one space.
const UndoCase kUndoCases[] = {
    {"clear across lines", "abc\ndef\nghi", 0, 1, 2, 2, [](ModelFixture& f) { f.model.Clear(); },
     "ai"},
    {"indent", "a\nb\nc", 0, 0, 2, 0, [](ModelFixture& f) { f.Key(kKeyTab); }, "\ta\n\tb\n\tc"},
    {"outdent", "\ta\n\tb", 0, 0, 1, 0, [](ModelFixture& f) { f.Key(kKeyTab, true); }, "a\nb"},
    {"replace selection", "abc\ndef", 0, 1, 1, 1,
     [](ModelFixture& f) { f.model.ReplaceSelection("1\r\n2\r\n3"); }, "a1\n2\n3ef"},
    {"join by delete", "ab\n  cd\nef", 0, 2, 0, 2, [](ModelFixture& f) { f.Key(kKeyDelete); },
     "ab cd\nef"},
    {"delete empty line", "ab\n\ncd", 1, 0, 1, 0, [](ModelFixture& f) { f.Key(kKeyDelete); },
     "ab\ncd"},
    {"cut", "one\ntwo\nthree", 1, 0, 2, 0, [](ModelFixture& f) { f.model.Cut(); }, "one\nthree"},
    {"enter in middle", "abcd", 0, 2, 0, 2, [](ModelFixture& f) { f.Type("\r\r"); }, "ab\n\ncd"},
};

class UndoTable : public ::testing::TestWithParam<UndoCase> {};

// FlushEditBuffer writes any held line edit back so that it is logged. The first Undo must then
// restore the starting text and the second must reapply the action, with the invariants checked
// after each.
TEST_P(UndoTable, UndoRestoresAndRedoReapplies) {
  const UndoCase& c = GetParam();
  ModelFixture f;
  f.Load(c.text);
  f.Select(c.l1, c.c1, c.l2, c.c2);
  c.act(f);
  f.model.FlushEditBuffer();
  ASSERT_EQ(c.after, Plain(f.model));
  ASSERT_EQ(1, f.model.Undo());
  EXPECT_EQ(c.text, Plain(f.model));
  EXPECT_TRUE(f.model.CheckInvariants());
  ASSERT_EQ(1, f.model.Undo());
  EXPECT_EQ(c.after, Plain(f.model));
  EXPECT_TRUE(f.model.CheckInvariants());
}

INSTANTIATE_TEST_SUITE_P(Ledit, UndoTable, ::testing::ValuesIn(kUndoCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) {
                           // Test parameter names may hold only letters, digits and underscores,
                           // so every other character becomes '_': "clear across lines" gives
                           // "clear_across_lines".
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += isalnum(*p) ? *p : '_';
                           return n;
                         });

TEST(LeditUndo, CaretGoesToTheLowestTouchedLineWhenOutsideTheRange) {
  ModelFixture f;
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line" + std::to_string(i) + "\n";
  f.Load(text);
  f.Caret(3, 2);
  f.Type("XX");
  f.Caret(15, 1);
  EXPECT_EQ(1, f.model.Undo());
  EXPECT_EQ((LeditPos{3, 0}), f.model.Caret());
  EXPECT_EQ("line3", f.Line(3));
}

TEST(LeditUndo, UndoNearTheEndOfAFullStoreKeepsTheCaretOnTheTouchedLine) {
  // Lines above 65 532 must be reachable as the lowest touched line.
  ModelFixture f;
  std::string text;
  // Each line is "x\n" and the last newline is removed, so the store holds exactly kMaxLines lines
  // and none is empty at the end.
  for (uint32_t i = 0; i < LineStore::kMaxLines; ++i) text += "x\n";
  text.pop_back();
  f.model.LoadText(text);
  ASSERT_EQ(LineStore::kMaxLines, f.model.Store().Count());
  f.Caret(65534, 1);
  f.Type("yz");
  f.Caret(0, 0);
  f.model.Undo();
  EXPECT_EQ("x", f.Line(65534));
  EXPECT_EQ((LeditPos{65534, 0}), f.model.Caret());
}

TEST(LeditUndo, MemoryFailureWhileLoggingRefusesTheChange) {
  ModelFixture f;
  f.Load("abc\ndef");
  f.Caret(0, 3);
  f.Type("X");
  f.host.Clear();
  f.model.Store().SetAllocationBudget(0);
  f.Key(kKeyDown);  // the write-back cannot be logged
  EXPECT_EQ(1, f.host.Count(kEnErrSpace));
  EXPECT_EQ(0u, f.model.Caret().line) << "the caret stays on the unsaved line";
  EXPECT_EQ("abcX", f.Line(0));
  f.model.Store().SetAllocationBudget(-1);
  f.Key(kKeyDown);
  EXPECT_EQ(1u, f.model.Caret().line);
  EXPECT_EQ("abcX\ndef", Plain(f.model));
}

}  // namespace
}  // namespace qx
