/*
 * Drives LeditModel through ModelFixture and checks the resulting text, caret, selection, beeps,
 * messages and notifications. Plain turns the model's CR LF text into "\n"-separated text so
 * expectations stay readable. Play turns a script of characters and {Key} names into the OnChar
 * and OnKeyDown calls a window would make. A parameterised table covers typing, joins, deletion,
 * indenting and caret moves. The other tests cover line and store limits, notification order,
 * line-buffer commit, read-only and refused edits, clipboard limits, marks, scrolling and file
 * actions.
 */
#include "core/ledit/LeditModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ledit/tests/FakeHost.h"

namespace qx {
namespace {

using test::FakeHost;
using test::ModelFixture;

// Text with "\n" between lines (the model's own text uses CR LF).
std::string Plain(LeditModel& m) {
  std::string t = m.Text(), out;
  for (size_t i = 0; i < t.size(); ++i) {
    // Only a CR followed by LF is dropped; a lone CR stays.
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    out.push_back(t[i]);
  }
  return out;
}

// Plays a script: plain characters are typed, {Name} is a key.
void Play(ModelFixture& f, const std::string& script) {
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      f.model.OnChar(static_cast<unsigned char>(script[i]));
      continue;
    }
    // The name runs to the next '}', and i moves onto it so the loop resumes after the braces.
    size_t close = script.find('}', i);
    std::string k = script.substr(i + 1, close - i - 1);
    i = close;
    bool shift = false, ctrl = false;
    // An S or C before a capital letter is a Shift or Ctrl prefix, so {SRight} is Shift+Right and
    // {CBack} is Ctrl+Back; "SDel" is taken apart below and also ends as Shift+Delete.
    if (k.size() > 1 && k[0] == 'S' && k != "SDel" && isupper(k[1])) {
      shift = true;
      k = k.substr(1);
    } else if (k.size() > 1 && k[0] == 'C' && isupper(k[1])) {
      ctrl = true;
      k = k.substr(1);
    }
    if (k == "SDel") {
      shift = true;
      k = "Del";
    }
    static const struct {
      const char* name;
      int key;
    } keys[] = {{"Del", kKeyDelete},    {"Back", kKeyBack},  {"Left", kKeyLeft},
                {"Right", kKeyRight},   {"Up", kKeyUp},      {"Down", kKeyDown},
                {"Home", kKeyHome},     {"End", kKeyEnd},    {"PgUp", kKeyPageUp},
                {"PgDn", kKeyPageDown}, {"Ins", kKeyInsert}, {"Tab", kKeyTab}};
    // Enter is sent as the character '\r' alone, with no key-down.
    if (k == "Enter") {
      f.model.OnChar('\r');
      continue;
    }
    bool found = false;
    for (const auto& e : keys) {
      if (k == e.name) {
        f.model.OnKeyDown(e.key, shift, ctrl);
        if (e.key == kKeyTab) f.model.OnChar('\t');  // as the message loop would add
        // Back is followed by character 8 in the same way.
        if (e.key == kKeyBack) f.model.OnChar(8);
        found = true;
      }
    }
    // An ASSERT in this void helper stops Play at the first unknown name and fails the test.
    ASSERT_TRUE(found) << "unknown key " << k;
  }
}

// One row of the table: starting text, a selection given as anchor then caret, the auto-indent
// setting, a Play script, and the expected text, caret and beep count.
struct EditCase {
  const char* name;
  const char* text;
  uint32_t l1, c1, l2, c2;  // selection: anchor, caret
  bool autoIndent;
  const char* script;
  const char* expect;
  uint32_t caretLine, caretColumn;
  int beeps;
};

// The rows show these rules. With auto-indent, Enter gives the new line the old line's leading
// blanks and drops blanks at the split. Delete at a line end replaces the next line's leading
// blanks with one space, unless the first line already ends in one. Ctrl+Back removes a blank run,
// then the word or punctuation run before it. Tab and Shift+Tab over several lines add or remove
// one leading tab per line. Bytes 0x01, 0x1B and 0x7F are ignored without a beep.
const EditCase kEditCases[] = {
    {"type", "", 0, 0, 0, 0, true, "abc", "abc", 0, 3, 0},
    {"type tab", "ab", 0, 1, 0, 1, true, "\t", "a\tb", 0, 2, 0},
    {"enter auto-indent", "    foo  bar", 0, 7, 0, 7, true, "{Enter}", "    foo\n    bar", 1, 4, 0},
    {"enter no indent", "    foo  bar", 0, 7, 0, 7, false, "{Enter}", "    foo\n  bar", 1, 0, 0},
    {"enter in indent", "  ab", 0, 1, 0, 1, true, "{Enter}", " \n ab", 1, 1, 0},
    {"enter at end", "x", 0, 1, 0, 1, true, "{Enter}y", "x\ny", 1, 1, 0},
    {"join auto-indent", "x\n    y", 0, 1, 0, 1, true, "{Del}", "x y", 0, 1, 0},
    {"join no indent", "x\n    y", 0, 1, 0, 1, false, "{Del}", "x    y", 0, 1, 0},
    {"join blanks only", "x\n    ", 0, 1, 0, 1, true, "{Del}", "x", 0, 1, 0},
    {"join after blank", "x \n  y", 0, 2, 0, 2, true, "{Del}", "x y", 0, 2, 0},
    {"join empty line", "\nabc", 0, 0, 0, 0, true, "{Del}", "abc", 0, 0, 0},
    {"delete last", "abc", 0, 3, 0, 3, true, "{Del}", "abc", 0, 3, 1},
    {"delete char", "abc", 0, 1, 0, 1, true, "{Del}", "ac", 0, 1, 0},
    {"backspace join", "ab\ncd", 1, 0, 1, 0, true, "{Back}", "abcd", 0, 2, 0},
    {"backspace start", "abc", 0, 0, 0, 0, true, "{Back}", "abc", 0, 0, 1},
    {"backspace char", "abc", 0, 2, 0, 2, true, "{Back}{Back}", "c", 0, 0, 0},
    {"ctrl-back word", "foo bar", 0, 7, 0, 7, true, "{CBack}", "foo ", 0, 4, 0},
    {"ctrl-back blanks", "foo  bar", 0, 5, 0, 5, true, "{CBack}", "bar", 0, 0, 0},
    {"ctrl-back punct", "a+=b", 0, 3, 0, 3, true, "{CBack}", "ab", 0, 1, 0},
    {"ctrl-back join", "ab\ncd", 1, 0, 1, 0, true, "{CBack}", "abcd", 0, 2, 0},
    {"ctrl-back start", "ab", 0, 0, 0, 0, true, "{CBack}", "ab", 0, 0, 1},
    {"ctrl-del", "hello world", 0, 5, 0, 5, true, "{CDel}", "hello", 0, 5, 0},
    {"ctrl-del end", "hello", 0, 5, 0, 5, true, "{CDel}", "hello", 0, 5, 1},
    {"overwrite", "abc", 0, 1, 0, 1, true, "{Ins}X", "aXc", 0, 2, 0},
    {"overwrite end", "abc", 0, 3, 0, 3, true, "{Ins}X", "abcX", 0, 4, 0},
    {"type over selection", "hello world", 0, 0, 0, 6, true, "J", "Jworld", 0, 1, 0},
    {"back over lines", "abc\ndef\nghi", 0, 1, 2, 1, true, "{Back}", "ahi", 0, 1, 0},
    {"del whole lines", "a\nb\nc", 0, 0, 2, 0, true, "{Del}", "c", 0, 0, 0},
    {"del selection backwards", "abc\ndef", 1, 2, 0, 1, true, "{Del}", "af", 0, 1, 0},
    {"indent block", "a\nb\nc", 0, 0, 1, 1, true, "{Tab}", "\ta\n\tb\nc", 1, 2, 0},
    {"outdent block", "\ta\n  b\n\tc", 0, 1, 2, 2, true, "{STab}", "a\n  b\nc", 2, 1, 0},
    {"outdent keeps col 0", "\ta\n\tb", 0, 0, 1, 0, true, "{STab}", "a\nb", 1, 0, 0},
    {"tab same line types", "ab", 0, 0, 0, 2, true, "{Tab}", "\t", 0, 1, 0},
    {"ctrl-end", "abc\ndef", 0, 1, 0, 1, true, "{CEnd}", "abc\ndef", 1, 0, 0},
    {"ctrl-home", "abc\ndef", 1, 2, 1, 2, true, "{CHome}", "abc\ndef", 0, 0, 0},
    {"end home", "abc", 0, 1, 0, 1, true, "{End}X{Home}Y", "YabcX", 0, 1, 0},
    {"left wraps", "ab\ncd", 1, 0, 1, 0, true, "{Left}", "ab\ncd", 0, 2, 0},
    {"left at start", "ab", 0, 0, 0, 0, true, "{Left}", "ab", 0, 0, 1},
    {"right wraps", "ab\ncd", 0, 2, 0, 2, true, "{Right}", "ab\ncd", 1, 0, 0},
    {"right at end", "ab", 0, 2, 0, 2, true, "{Right}", "ab", 0, 2, 1},
    {"word right", "foo  bar+baz", 0, 0, 0, 0, true, "{CRight}", "foo  bar+baz", 0, 5, 0},
    {"word right x3", "foo  bar+baz", 0, 0, 0, 0, true, "{CRight}{CRight}{CRight}", "foo  bar+baz",
     0, 9, 0},
    {"word right eol", "ab\ncd", 0, 2, 0, 2, true, "{CRight}", "ab\ncd", 1, 0, 0},
    {"word right last", "ab", 0, 2, 0, 2, true, "{CRight}", "ab", 0, 2, 1},
    {"word left", "foo  bar+baz", 0, 12, 0, 12, true, "{CLeft}{CLeft}{CLeft}", "foo  bar+baz", 0, 5,
     0},
    {"word left high bytes", "x \xC0\xE9z", 0, 5, 0, 5, true, "{CLeft}", "x \xC0\xE9z", 0, 2, 0},
    {"word chars", "a %&!#@$_b", 0, 10, 0, 10, true, "{CLeft}", "a %&!#@$_b", 0, 2, 0},
    {"word left bol", "ab\ncd", 1, 0, 1, 0, true, "{CLeft}", "ab\ncd", 0, 2, 0},
    {"ignored controls", "ab", 0, 1, 0, 1, true, "\x01\x1b\x7f", "ab", 0, 1, 0},
};

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, GivesTextCaretAndBeeps) {
  const EditCase& c = GetParam();
  ModelFixture f;
  f.model.SetAutoIndent(c.autoIndent);
  f.Load(c.text);
  f.Select(c.l1, c.c1, c.l2, c.c2);
  // Clearing after Select leaves only the script's own beeps to count.
  f.host.Clear();
  Play(f, c.script);
  EXPECT_EQ(c.expect, Plain(f.model));
  EXPECT_EQ(c.caretLine, f.model.Caret().line);
  EXPECT_EQ(c.caretColumn, f.model.Caret().column);
  EXPECT_EQ(c.beeps, f.host.beeps);
  EXPECT_TRUE(f.model.CheckInvariants());
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Ledit, EditTable, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) {
                             n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

TEST(LeditModel, NewControlHoldsOneEmptyLine) {
  ModelFixture f;
  EXPECT_EQ(1u, f.model.LineCount());
  EXPECT_EQ("", f.Line(0));
  f.Load("a\nb\nc");
  EXPECT_EQ(3u, f.model.LineCount());
  // Deleting from (0, 0) to kLastLine/kLineEnd brings the model back to one empty line, not to
  // zero lines.
  f.Select(0, 0, LeditModel::kLastLine, LeditModel::kLineEnd);
  f.Key(kKeyDelete);
  EXPECT_EQ(1u, f.model.LineCount());
  EXPECT_EQ("", Plain(f.model));
}

TEST(LeditModel, FullLineBeepsInBothModes) {
  // 511 characters is the line limit. On a full line a typed character beeps in both insert and
  // overwrite mode, leaves the text alone and sends no EN_CHANGE.
  for (bool overwrite : {false, true}) {
    ModelFixture f;
    std::string full(511, 'a');
    f.Load(full);
    f.Caret(0, 100);
    if (overwrite) f.Key(kKeyInsert);
    f.host.Clear();
    f.Type("b");
    EXPECT_EQ(full, Plain(f.model)) << "overwrite " << overwrite;
    EXPECT_EQ(1, f.host.beeps);
    EXPECT_EQ(0, f.host.Count(kEnChange));
  }
  // A 510-character line takes one more character, then beeps on the next.
  ModelFixture f;
  f.Load(std::string(510, 'a'));
  f.Caret(0, 510);
  f.Type("bc");
  EXPECT_EQ(std::string(510, 'a') + "b", Plain(f.model));
  EXPECT_EQ(1, f.host.beeps);
}

TEST(LeditModel, JoinThatWouldReachTheMaximumBeeps) {
  struct Case {
    size_t first, second;
    bool joins;
  } cases[] = {{300, 210, true}, {300, 211, false}, {511, 0, false}, {0, 511, true}};
  // Joins are checked against the combined length. 300 + 210 = 510 joins, while 300 + 211 = 511
  // beeps and stays two lines. A full 511-character line before an empty one also refuses, yet an
  // empty line before 511 characters still joins.
  for (const Case& c : cases) {
    ModelFixture f;
    f.Load(std::string(c.first, 'a') + "\n" + std::string(c.second, 'b'));
    f.Caret(0, uint32_t(c.first));
    f.Key(kKeyDelete);
    EXPECT_EQ(c.joins ? 1u : 2u, f.model.Store().Count()) << c.first << "+" << c.second;
    EXPECT_EQ(c.joins ? 0 : 1, f.host.beeps) << c.first << "+" << c.second;
  }
}

TEST(LeditModel, NotificationsOfTypingAndDeleting) {
  ModelFixture f;
  f.Load("ab\ncd");
  f.Caret(0, 1);
  f.host.Clear();
  // A typed character first asks the parent with a sent kLenQueryEdit, then sends EN_CHANGE;
  // Delete instead posts EN_CHANGE.
  f.Type("x");
  ASSERT_EQ(2u, f.host.events.size());
  EXPECT_EQ(kLenQueryEdit, f.host.events[0].code);
  EXPECT_EQ(kEnChange, f.host.events[1].code);
  EXPECT_EQ(Delivery::kSent, f.host.events[1].how);
  EXPECT_TRUE(f.model.Modified());

  f.host.Clear();
  f.Key(kKeyDelete);
  ASSERT_EQ(1, f.host.Count(kEnChange));
  EXPECT_EQ(Delivery::kPosted, f.host.events.back().how) << "Delete posts EN_CHANGE";

  // Enter: scroll-range update (posted), commit, caret line (sent), change (sent).
  f.host.Clear();
  f.Type("\r");
  std::vector<std::pair<uint16_t, Delivery>> got;
  for (auto& e : f.host.events) got.push_back({e.code, e.how});
  std::vector<std::pair<uint16_t, Delivery>> want = {
      {kLenQueryEdit, Delivery::kSent},   {kEnHScroll, Delivery::kPosted},
      {kEnVScroll, Delivery::kPosted},    {kLenCaretLine, Delivery::kPosted},
      {kLenLineCount, Delivery::kPosted}, {kLenLineCommit, Delivery::kSent},
      {kLenCaretLine, Delivery::kSent},   {kEnChange, Delivery::kSent}};
  EXPECT_EQ(want, got);
}

TEST(LeditModel, CaretLineChangeCommitsTheBuffer) {
  ModelFixture f;
  f.Load("ab\ncd");
  f.Caret(0, 2);
  f.Type("X");
  EXPECT_TRUE(f.model.Dirty());
  EXPECT_EQ("ab", std::string(f.model.Store().LineText(0, nullptr), 2)) << "store not yet written";
  f.host.Clear();
  // Moving down writes the buffer back, with one kLenLineCommit and one kLenCaretLine.
  f.Key(kKeyDown);
  EXPECT_FALSE(f.model.Dirty());
  EXPECT_EQ(1, f.host.Count(kLenLineCommit));
  EXPECT_EQ(1, f.host.Count(kLenCaretLine));
  uint32_t n = 0;
  EXPECT_EQ("abX", std::string(f.model.Store().LineText(0, &n), 3));
}

TEST(LeditModel, ReadOnlyBeepsOnEditsButMovesAndCopies) {
  ModelFixture f;
  f.Load("abc\ndef");
  f.model.EnableEdit(false);
  f.Caret(0, 1);
  const char* edits[] = {"x", "{Enter}", "{Del}", "{Back}", "{CDel}", "{CBack}", "\t"};
  // Every edit beeps once in read-only mode, and queries stays 0 because the parent is never
  // asked; Clear does not reset that count.
  for (const char* e : edits) {
    f.host.Clear();
    Play(f, e);
    EXPECT_EQ(1, f.host.beeps) << e;
    EXPECT_EQ(0, f.host.queries) << e;
  }
  f.host.Clear();
  // Undo with nothing to undo returns 0 and beeps once; the refused paste is the second beep.
  EXPECT_EQ(0, f.model.Undo()) << "nothing to undo: a beep";
  f.host.clipboard = "zz";
  f.host.clipboardHasText = true;
  f.model.Paste();
  EXPECT_EQ(2, f.host.beeps);
  EXPECT_EQ("abc\ndef", Plain(f.model));
  f.host.Clear();
  // Moves and shift-selection still work: the selection runs from (0, 2) to (1, 3), so Copy gives
  // "c", CR LF and "def", and Cut then beeps and deletes nothing.
  Play(f, "{Right}{SRight}{SDown}");
  EXPECT_EQ(0, f.host.beeps);
  f.model.Copy();
  EXPECT_EQ("c\r\ndef", f.host.clipboard);
  f.model.Cut();
  EXPECT_EQ("abc\ndef", Plain(f.model));
  EXPECT_EQ(1, f.host.beeps);
}

TEST(LeditModel, ParentCanRefuseEditsSilently) {
  ModelFixture f;
  f.Load("abc");
  f.host.queryRefuse = 1;
  f.host.Clear();
  // Typing, Delete, Backspace and Paste each ask once; a refusal changes nothing, does not beep
  // and leaves the model unmodified.
  Play(f, "x{Del}{Back}");
  f.host.clipboard = "zz";
  f.host.clipboardHasText = true;
  f.model.Paste();
  EXPECT_EQ("abc", Plain(f.model));
  EXPECT_EQ(0, f.host.beeps);
  EXPECT_EQ(4, f.host.queries);
  EXPECT_FALSE(f.model.Modified());
}

// expect is null where only line lengths and the caret are checked; truncated cases must report
// kStrTruncated with the line limit and beep once.
struct PasteCase {
  const char* name;
  std::string text;
  uint32_t line, column;
  std::string clip;
  const char* expect;
  uint32_t caretLine, caretColumn;
  bool truncated;
};

TEST(LeditModel, PasteTable) {
  const std::string six(600, 'p');
  // A CR LF or a lone LF ends a line, and a lone CR is dropped. 600 bytes on an empty line keep
  // 511, with the caret at 511. 300 bytes pasted at column 1 of "X" plus 300 'Y' make a 301-byte
  // head, and the 'Y' tail pushes the line past 511, so it is reported. With 210 'Y' the line is
  // exactly 301 + 210 = 511 and nothing is reported.
  const PasteCase cases[] = {
      {"crlf split", "XY", 0, 1, "a\r\nb", "Xa\nbY", 1, 1, false},
      {"cr skipped", "", 0, 0, "a\rb", "ab", 0, 2, false},
      {"lf alone", "", 0, 0, "a\nb\n", "a\nb\n", 2, 0, false},
      {"nul ends text", "", 0, 0, std::string("ab\0cd", 5), "ab", 0, 2, false},
      {"high bytes", "", 0, 0, "\xE4\xF6\xFF", "\xE4\xF6\xFF", 0, 3, false},
      {"long line cut", "", 0, 0, six, nullptr, 0, 511, true},
      {"tail over max", "X" + std::string(300, 'Y'), 0, 1, std::string(300, 'p'), nullptr, 0, 301,
       true},
      {"tail exactly max", "X" + std::string(210, 'Y'), 0, 1, std::string(300, 'p'), nullptr, 0,
       301, false},
  };
  for (const PasteCase& c : cases) {
    ModelFixture f;
    f.Load(c.text);
    f.Caret(c.line, c.column);
    f.host.clipboard = c.clip;
    f.host.clipboardHasText = true;
    f.host.Clear();
    EXPECT_EQ(1, f.model.Paste());
    if (c.expect) {
      EXPECT_EQ(c.expect, Plain(f.model)) << c.name;
    }
    // Whatever is pasted, no line may exceed 511 bytes.
    for (uint32_t l = 0; l < f.model.Store().Count(); ++l) {
      EXPECT_LE(f.model.LineView(l).size(), 511u) << c.name;
    }
    EXPECT_EQ(c.caretLine, f.model.Caret().line) << c.name;
    EXPECT_EQ(c.caretColumn, f.model.Caret().column) << c.name;
    if (c.truncated) {
      ASSERT_EQ(1u, f.host.messages.size()) << c.name;
      EXPECT_EQ(kStrTruncated, f.host.messages[0].first);
      EXPECT_EQ(511, f.host.messages[0].second);
      EXPECT_EQ(1, f.host.beeps);
    } else {
      EXPECT_TRUE(f.host.messages.empty()) << c.name;
    }
    EXPECT_TRUE(f.model.CheckInvariants()) << c.name;
  }
}

TEST(LeditModel, PasteLimitIsTheClipboardBlockSize) {
  // The limit goes by the block size the clipboard reports, not the text. A 65535-byte block
  // pastes "abc"; a 65536-byte one is refused with kStrPasteTooLarge and inserts nothing.
  for (size_t block : {size_t(65535), size_t(65536)}) {
    ModelFixture f;
    f.host.clipboard = "abc";
    f.host.clipboardHasText = true;
    f.host.clipboardBlock = block;
    f.model.Paste();
    bool refused = block >= 65536;
    EXPECT_EQ(refused ? "" : "abc", Plain(f.model)) << block;
    EXPECT_EQ(refused ? 1u : 0u, f.host.messages.size()) << block;
    if (refused) {
      EXPECT_EQ(kStrPasteTooLarge, f.host.messages[0].first);
    }
  }
  ModelFixture f;
  f.model.Paste();  // no text on the clipboard: nothing happens
  EXPECT_EQ("", Plain(f.model));
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(LeditModel, CopyBuildsCrLfTextAndEndsWithCrLfAtColumnZero) {
  ModelFixture f;
  f.Load("l0\nl1\nl2\nl3\nl4\nl5");
  f.Select(2, 0, 4, 0);
  f.model.Copy();
  EXPECT_EQ("l2\r\nl3\r\n", f.host.clipboard);
  f.Select(1, 1, 1, 2);
  f.model.Copy();
  EXPECT_EQ("1", f.host.clipboard);
  f.Select(3, 1, 3, 1);
  f.model.Copy();
  EXPECT_EQ("", f.host.clipboard) << "an empty selection copies an empty text";
  EXPECT_TRUE(f.host.clipboardHasText);
}

TEST(LeditModel, CopyLimitIs65535BytesAndCutOfRefusedCopyDeletesNothing) {
  // 128 lines of 508 need 128 * 511 = 65408 bytes; the end column adds c2 + 3.
  std::string text;
  for (int i = 0; i < 129; ++i) text += std::string(508, char('a' + i % 26)) + "\n";
  for (uint32_t c2 : {124u, 125u}) {
    ModelFixture f;
    f.Load(text);
    f.Select(0, 0, 128, c2);
    f.host.Clear();
    f.model.Cut();
    // c2 = 124 makes 65408 + 127 = 65535, the most allowed; 125 goes one over, though the copied
    // text itself is 128 * 510 + c2 bytes.
    bool refused = c2 == 125;
    EXPECT_EQ(refused ? 1u : 0u, f.host.messages.size()) << c2;
    if (refused) {
      EXPECT_EQ(kStrCopyTooLarge, f.host.messages[0].first);
      // The 129 lines plus the empty line after the final newline make 130; a refused Cut keeps
      // them all and never sets the clipboard.
      EXPECT_EQ(130u, f.model.Store().Count()) << "nothing deleted";
      EXPECT_FALSE(f.host.clipboardHasText);
    } else {
      EXPECT_EQ(size_t(128 * 510 + 124), f.host.clipboard.size());
      EXPECT_EQ(2u, f.model.Store().Count());
    }
  }
}

TEST(LeditModel, CutKeepsTextWhenTheClipboardRefuses) {
  ModelFixture f;
  f.Load("abc");
  f.Select(0, 0, 0, 2);
  f.host.clipboardRefuses = true;
  // When SetClipboardText fails, Cut deletes nothing.
  f.model.Cut();
  EXPECT_EQ("abc", Plain(f.model));
}

TEST(LeditModel, SetSelectionResolvesLastLineAndLineEnd) {
  ModelFixture f;
  f.Load("abc\ndefgh\nij");
  LeditPos s{0, 1}, e{LeditModel::kLastLine, LeditModel::kLineEnd};
  f.model.SetSelection(&s, &e);
  EXPECT_EQ(2u, e.line);
  EXPECT_EQ(2u, e.column);
  EXPECT_EQ((LeditPos{0, 1}), f.model.Anchor());
  EXPECT_EQ((LeditPos{2, 2}), f.model.Caret());
  f.model.Copy();
  EXPECT_EQ("bc\r\ndefgh\r\nij", f.host.clipboard);
  // Reversed ends: the anchor is the first given position.
  LeditPos a{2, 1}, b{0, 0};
  f.model.SetSelection(&a, &b);
  LeditPos gs, ge;
  // GetSelection returns the ends in text order, whichever of them is the anchor.
  f.model.GetSelection(&gs, &ge);
  EXPECT_EQ((LeditPos{0, 0}), gs);
  EXPECT_EQ((LeditPos{2, 1}), ge);
}

TEST(LeditModel, GetLineReadsDirtyBufferAndCutsToSize) {
  ModelFixture f;
  f.Load("abc\ndef");
  f.Caret(0, 3);
  f.Type("XYZ");
  char buf[5];
  EXPECT_EQ(6u, f.model.LineLengthOf(0));
  // The unsaved buffer "abcXYZ" is read, not the store; a 5-byte buffer takes 4 characters and a
  // NUL, and a line past the end gives 0.
  EXPECT_EQ(4u, f.model.GetLine(0, buf, 5));
  EXPECT_STREQ("abcX", buf);
  EXPECT_EQ(3u, f.model.GetLine(1, buf, 5));
  EXPECT_STREQ("def", buf);
  EXPECT_EQ(0u, f.model.GetLine(2, buf, 5));
  EXPECT_EQ(0u, f.model.LineLengthOf(7));
}

TEST(LeditModel, MarksAndDataBytes) {
  ModelFixture f;
  f.Load("a\nb\nc");
  EXPECT_TRUE(f.model.SetLineMark(1, 4));
  EXPECT_FALSE(f.model.SetLineMark(3, 4));
  EXPECT_EQ(4, f.model.GetLineMark(1));
  EXPECT_EQ(0, f.model.GetLineMark(9));
  f.Caret(2, 0);
  // kCaretLine stands for the caret's line, 2 here.
  EXPECT_TRUE(f.model.SetLineMark(LeditModel::kCaretLine, 3));
  EXPECT_EQ(3, f.model.GetLineMark(2));
  uint8_t one = 1, got = 0;
  EXPECT_TRUE(f.model.SetLineData(0, &one));
  EXPECT_TRUE(f.model.GetLineData(0, &got));
  EXPECT_EQ(1, got);
  EXPECT_FALSE(f.model.GetLineData(5, &got));
  // Editing the line keeps its mark and data.
  f.Caret(1, 1);
  f.Type("zz");
  f.Key(kKeyUp);
  EXPECT_EQ(4, f.model.GetLineMark(1));
}

TEST(LeditModel, UpDownKeepTheGoalColumn) {
  ModelFixture f;
  f.Load("abcdefgh\nab\nabcdefgh\n\tx");
  f.Caret(0, 6);
  // From column 6, Down lands at column 2, the end of "ab", yet the next Down returns to column 6;
  // the goal column is kept across short lines.
  f.Key(kKeyDown);
  EXPECT_EQ((LeditPos{1, 2}), f.model.Caret());
  f.Key(kKeyDown);
  EXPECT_EQ((LeditPos{2, 6}), f.model.Caret());
  // Goal x 48: the tab spans 0..64 pixels; 48 is in its second half.
  f.Key(kKeyDown);
  EXPECT_EQ((LeditPos{3, 1}), f.model.Caret());
  f.Key(kKeyDown);
  EXPECT_EQ(1, f.host.beeps) << "down on the last line";
  // Home drops the goal, so Up then keeps column 0.
  f.Key(kKeyHome);
  f.Key(kKeyUp);
  EXPECT_EQ((LeditPos{2, 0}), f.model.Caret()) << "Home clears the goal";
}

TEST(LeditModel, ClickAndSetSelectionResetTheGoalColumn) {
  // Down sets the goal at column 6; the caret is then put at column 2 by a
  // click or by a selection from outside, and Down goes on from column 2.
  const struct {
    const char* how;
    bool click;
  } cases[] = {{"click", true}, {"SetSelection", false}};
  for (const auto& c : cases) {
    ModelFixture f;
    f.Load("abcdefgh\nabcdefgh\nabcdefgh");
    f.Caret(0, 6);
    f.Key(kKeyDown);
    ASSERT_EQ((LeditPos{1, 6}), f.model.Caret());
    if (c.click) {
      // Column 2 of line 1: x inside its cell, y inside the line's row.
      f.model.MoveCaretToPoint(LeditModel::kTextOrigin + 2 * 8 + 1, f.model.LineHeight() + 2,
                               false);
    } else {
      LeditPos s{1, 2}, e{1, 2};
      f.model.SetSelection(&s, &e);
    }
    ASSERT_EQ((LeditPos{1, 2}), f.model.Caret()) << c.how;
    f.Key(kKeyDown);
    EXPECT_EQ((LeditPos{2, 2}), f.model.Caret()) << c.how;
  }
}

TEST(LeditModel, PageDownKeepsTheCaretRow) {
  ModelFixture f;  // 480 / 16 = 30 rows, pageLines 29
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  f.Load(text);
  f.Caret(5, 3);
  // PageDown moves the top and the caret by the same 29 lines, so the caret keeps its row; PageUp
  // undoes both.
  f.Key(kKeyPageDown);
  EXPECT_EQ(29u, f.model.TopLine());
  EXPECT_EQ((LeditPos{34, 3}), f.model.Caret());
  f.Key(kKeyPageUp);
  EXPECT_EQ(0u, f.model.TopLine());
  EXPECT_EQ((LeditPos{5, 3}), f.model.Caret());
}

TEST(LeditModel, DoubleClickSelectsTheWordUnderTheCaret) {
  struct Case {
    uint32_t col;
    uint32_t start, end;
  } cases[] = {{5, 4, 7}, {4, 4, 7}, {7, 7, 8}, {0, 0, 3}, {11, 8, 11}, {3, 0, 3}};
  // In "foo bar+baz", columns 4 and 5 select "bar" (4..7), and column 7 selects the punctuation
  // run 7..8. Column 3, just after "foo", selects "foo". Column 11, the line end, selects "baz".
  for (const Case& c : cases) {
    ModelFixture f;
    f.Load("foo bar+baz");
    f.Caret(0, c.col);
    f.model.OnDoubleClick(false);
    EXPECT_EQ((LeditPos{0, c.start}), f.model.Anchor()) << c.col;
    EXPECT_EQ((LeditPos{0, c.end}), f.model.Caret()) << c.col;
  }
}

TEST(LeditModel, MaxLineLengthCanBeChanged) {
  ModelFixture f;
  f.Load("0123456789");
  f.Caret(0, 10);
  // 0 is refused, and 12 is taken with a horizontal scroll range of 18. Typing "abc" at column 10
  // keeps "ab" and beeps. The 20-byte paste into a new line keeps 12 bytes, and the message
  // reports 12.
  EXPECT_FALSE(f.model.SetMaxLine(0));
  ASSERT_TRUE(f.model.SetMaxLine(12));
  EXPECT_EQ(18u, f.model.HScrollMax());
  f.Type("abc");
  EXPECT_EQ("0123456789ab", Plain(f.model));
  EXPECT_EQ(1, f.host.beeps);
  f.host.clipboard = std::string(20, 'z');
  f.host.clipboardHasText = true;
  f.Key(kKeyEnd, false, true);
  f.Type("\r");
  f.model.Paste();
  EXPECT_EQ(std::string(12, 'z'), f.Line(1));
  ASSERT_EQ(1u, f.host.messages.size());
  EXPECT_EQ(12, f.host.messages[0].second);
}

TEST(LeditModel, CtrlPageScrollsSidewaysAndLeavesTheCaret) {
  ModelFixture f;
  f.Load("abc");
  f.Caret(0, 2);
  // Ctrl+PageDown moves the view right by one page of columns and leaves the caret where it was.
  f.Key(kKeyPageDown, false, true);
  EXPECT_EQ(f.model.PageColumns(), f.model.LeftColumn());
  EXPECT_EQ((LeditPos{0, 2}), f.model.Caret());
  f.Key(kKeyPageUp, false, true);
  EXPECT_EQ(0u, f.model.LeftColumn());
}

TEST(LeditModel, ShiftDoubleClickExtendsToTheWordEdge) {
  ModelFixture f;
  f.Load("alpha beta gamma");
  f.Select(0, 0, 0, 8);  // anchor before the caret: extend to the end of "beta"
  f.model.OnDoubleClick(true);
  EXPECT_EQ((LeditPos{0, 0}), f.model.Anchor());
  EXPECT_EQ((LeditPos{0, 10}), f.model.Caret());
  f.Select(0, 16, 0, 8);  // anchor after the caret: extend to the start of "beta"
  f.model.OnDoubleClick(true);
  EXPECT_EQ((LeditPos{0, 16}), f.model.Anchor());
  EXPECT_EQ((LeditPos{0, 6}), f.model.Caret());
}

// A file in gtest's temporary directory, removed on construction and on destruction; reads and
// writes are binary so CR and LF bytes pass through unchanged.
class TempFile {
 public:
  explicit TempFile(const std::string& tag) {
    path_ = ::testing::TempDir() + "ledit_" + tag + ".txt";
    std::remove(path_.c_str());
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& s) const {
    std::ofstream out(path_, std::ios::binary);
    out << s;
  }

 private:
  std::string path_;
};

TEST(LeditModel, FileActions) {
  ModelFixture f;
  f.Load("first\nsecond");
  TempFile out("write");
  // Action 4 writes the text with CR LF between lines and none after the last.
  EXPECT_EQ(1, f.model.FileAction(4, out.path()));
  EXPECT_EQ("first\r\nsecond", out.Read());

  // Replace by a file: CR-only and LF-only line ends, an over-long line, NUL.
  TempFile in("read");
  in.Write("a\rb\nc\r\n" + std::string(600, 'z') + "\r\n" + std::string("n\0l", 3));
  f.host.Clear();
  // Action 3 replaces the text. A lone CR is dropped ("a\rb" reads as "ab"), and LF and CR LF end
  // lines. The 600-byte line is cut to 511 with one message, and the NUL stays in the text. The
  // loaded text counts as unmodified and leaves nothing to undo.
  EXPECT_EQ(1, f.model.FileAction(3, in.path()));
  EXPECT_EQ("ab\nc\n" + std::string(511, 'z') + "\n" + std::string("n\0l", 3), Plain(f.model));
  EXPECT_FALSE(f.model.Modified());
  EXPECT_FALSE(f.model.CanUndo()) << "loading leaves nothing to undo";
  ASSERT_EQ(1u, f.host.messages.size());
  EXPECT_EQ(511, f.host.messages[0].second);

  // Insert a file at the caret, as one undoable step.
  TempFile ins("insert");
  ins.Write("X\r\nY");
  f.Caret(0, 1);
  EXPECT_EQ(1, f.model.FileAction(1, ins.path()));
  EXPECT_EQ("aX", f.Line(0));
  EXPECT_EQ("Yb", f.Line(1));
  f.model.Undo();
  EXPECT_EQ("ab", f.Line(0));
  EXPECT_EQ("c", f.Line(1));

  // A missing file: 0, and the text is kept.
  std::string before = Plain(f.model);
  // A file that cannot be opened gives 0 for replace, insert and write alike and leaves the text
  // as it was.
  EXPECT_EQ(0, f.model.FileAction(3, "/nonexistent/dir/none.txt"));
  EXPECT_EQ(0, f.model.FileAction(1, "/nonexistent/dir/none.txt"));
  EXPECT_EQ(0, f.model.FileAction(4, "/nonexistent/dir/none.txt"));
  EXPECT_EQ(before, Plain(f.model));

  // Clear all.
  f.host.Clear();
  // Action 2 takes no path, leaves one empty line and reports the caret line once.
  EXPECT_EQ(1, f.model.FileAction(2, nullptr));
  EXPECT_EQ("", Plain(f.model));
  EXPECT_EQ(1u, f.model.LineCount());
  EXPECT_EQ(1, f.host.Count(kLenCaretLine));
}

TEST(LeditModel, FullStoreReportsErrSpaceOncePerOperation) {
  ModelFixture f;
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "x\n";
  // LoadText is called directly, not through Load, so the notification is not cleared; 70000 lines
  // are cut to kMaxLines with a single report.
  f.model.LoadText(text);
  EXPECT_EQ(LineStore::kMaxLines, f.model.Store().Count());
  EXPECT_EQ(1, f.host.Count(kEnErrSpace)) << "one report for the whole load";
  EXPECT_TRUE(f.model.CheckInvariants());

  f.Caret(100, 1);
  f.host.Clear();
  // With the store full, Enter is refused with one report and no split.
  f.Type("\r");
  EXPECT_EQ(1, f.host.Count(kEnErrSpace));
  EXPECT_EQ("x", f.Line(100)) << "a refused Enter keeps the line whole";
  EXPECT_EQ((LeditPos{100, 1}), f.model.Caret());

  f.host.clipboard = "1\r\n2\r\n3\r\n4";
  f.host.clipboardHasText = true;
  f.host.Clear();
  // Pasting four lines into the full store reports once, and the count stays at the maximum.
  f.model.Paste();
  EXPECT_EQ(1, f.host.Count(kEnErrSpace));
  EXPECT_EQ(LineStore::kMaxLines, f.model.Store().Count());
  EXPECT_TRUE(f.model.CheckInvariants());
}

TEST(LeditModel, ShowLineScrolling) {
  ModelFixture f;  // 30 rows
  std::string text;
  for (int i = 0; i < 300; ++i) text += "l\n";
  f.Load(text);
  // ShowLine(true, n) puts line n 15 rows down, half of 30, so 100 gives a top of 85 and 2 clamps
  // to 0.
  f.model.ShowLine(true, 2);
  EXPECT_EQ(0u, f.model.TopLine());
  f.model.ShowLine(true, 100);
  EXPECT_EQ(85u, f.model.TopLine());
  // ShowLine(false, n) scrolls only when line n is outside the 30 visible rows: a line above
  // becomes the top and a line below becomes the last row.
  f.model.ShowLine(false, 90);
  EXPECT_EQ(85u, f.model.TopLine()) << "visible: no scrolling";
  f.model.ShowLine(false, 50);
  EXPECT_EQ(50u, f.model.TopLine());
  f.model.ShowLine(false, 200);  // bottomLine 80: scroll by 200 - 80 + 1
  EXPECT_EQ(171u, f.model.TopLine());
  f.model.ShowLine(false, 100000);
  EXPECT_EQ(271u, f.model.TopLine()) << "clamped to the last line";
  EXPECT_EQ((LeditPos{0, 0}), f.model.Caret()) << "the caret does not move";
}

}  // namespace
}  // namespace qx
