// The "ledit" window under Wine: messages, notifications (sent or posted),
// keys with modifiers, the real clipboard, message boxes and files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ledit/LeditModel.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/LeditInternal.h"
#include "editor/ledit/tests/LeditClipboardSupport.h"
#include "editor/ledit/tests/LeditTestSupport.h"

namespace qx::test {
namespace {

// The trailing underscores keep these local codes from clashing with the EN_ macros of windows.h.
constexpr WORD EN_SETFOCUS_ = 0x0100, EN_KILLFOCUS_ = 0x0200, EN_CHANGE_ = 0x0300,
               EN_HSCROLL_ = 0x0601, EN_VSCROLL_ = 0x0602;

class LeditWindow : public ::testing::Test, public LeditTest {
 protected:
  void SetUp() override {
    Create();
    ClearNotes();
  }
  void TearDown() override { Destroy(); }
};

// Each note becomes four hex digits followed by s (sent) or p (posted) and a space, for example
// "0705s 0300p ".
std::string Describe(const std::vector<Note>& notes) {
  std::string out;
  char buf[32];
  for (const Note& n : notes) {
    std::snprintf(buf, sizeof buf, "%04X%s ", n.code, n.sent ? "s" : "p");
    out += buf;
  }
  return out;
}

TEST(LeditCreation, NewControlPostsItsResetNotifications) {
  LeditTest t;
  t.Create();
  EXPECT_EQ("0601p 0602p 0701p ", Describe(t.Notes()));
  EXPECT_EQ(1, SendMessageA(t.edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_EQ(GetStockObject(SYSTEM_FONT),
            reinterpret_cast<HGDIOBJ>(SendMessageA(t.edit, WM_GETFONT, 0, 0)));
  EXPECT_EQ(0, SendMessageA(t.edit, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(0, SendMessageA(t.edit, EM_CANUNDO, 0, 0));
  char name[16];
  GetClassNameA(t.edit, name, sizeof name);
  EXPECT_STREQ("ledit", name);
  // The class name is not case-sensitive: the view creates "LEDIT".
  HWND upper = CreateWindowA("LEDIT", "", WS_CHILD, 0, 0, 50, 50, t.parent, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(nullptr, upper);
  EXPECT_NE(nullptr, GetLeditModel(upper));
  t.Destroy();
}

TEST_F(LeditWindow, TypingSendsChangeAndAsksFirst) {
  Type("ab");
  EXPECT_EQ("ab", Text());
  // Each character gets a sent 0x0705 that asks the parent first, then a sent EN_CHANGE.
  EXPECT_EQ("0705s 0300s 0705s 0300s ", Describe(Notes()));
  EXPECT_EQ(1, SendMessageA(edit, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(1, SendMessageA(edit, EM_CANUNDO, 0, 0)) << "dirty buffer, nothing flushed yet";
  SendMessageA(edit, EM_SETMODIFY, 0, 0);
  EXPECT_EQ(0, SendMessageA(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(LeditWindow, DeletePostsChangeAndEnterSendsItsSequence) {
  Load("abc\ndef");
  Select(0, 1, 0, 1);
  ClearNotes();
  Key(VK_DELETE);
  EXPECT_EQ("ac\ndef", Text());
  // Delete asks the parent with a send, as typing does, but posts its EN_CHANGE.
  EXPECT_EQ("0705s 0300p ", Describe(Notes()));
  ClearNotes();
  Type("\r");
  EXPECT_EQ("a\nc\ndef", Text());
  EXPECT_EQ("0705s 0702s 0701s 0300s 0601p 0602p 0701p 0704p ", Describe(Notes()))
      << "sent ones arrive at once, the posted ones after the pump";
}

TEST_F(LeditWindow, ParentRefusalAndReadOnly) {
  Load("abc");
  // An answer of 1 refuses the edit, so typing, Delete and Backspace all leave "abc".
  Parent().queryAnswer = 1;
  Type("x");
  Key(VK_DELETE);
  Key(VK_BACK);
  EXPECT_EQ("abc", Text());
  Parent().queryAnswer = 0;
  // wParam 0 makes the control read-only.
  SendMessageA(edit, LEM_ENABLEEDIT, 0, 0);
  ClearNotes();
  Type("x");
  Key(VK_DELETE);
  EXPECT_EQ("abc", Text());
  EXPECT_EQ("", Describe(Notes())) << "read-only: a beep, the parent is not asked";
  // Movement and copy still work.
  Key(VK_RIGHT, true);
  SendMessageA(edit, WM_COPY, 0, 0);
  EXPECT_EQ("a", ReadClipboard(parent));
  SendMessageA(edit, LEM_ENABLEEDIT, 1, 0);
  Type("Z");
  EXPECT_EQ("Zbc", Text());
}

TEST_F(LeditWindow, ModifierKeysComeFromTheKeyboardState) {
  Load("foo bar\nbaz");
  Key(VK_RIGHT, false, true);  // Ctrl+Right: word right
  EXPECT_EQ(4, Selection().startColumn);
  Key(VK_END, true, false);  // Shift+End extends
  LeditRange r = Selection();
  EXPECT_EQ(4, r.startColumn);
  EXPECT_EQ(7, r.endColumn);
  Key(VK_INSERT, false, true);  // Ctrl+Insert copies
  EXPECT_EQ("bar", ReadClipboard(parent));
  Key(VK_DELETE, true, false);  // Shift+Delete cuts
  EXPECT_EQ("foo \nbaz", Text());
  Key(VK_END, false, true);  // Ctrl+End: last line, column 0
  r = Selection();
  EXPECT_EQ(1u, r.endLine);
  EXPECT_EQ(0, r.endColumn);
  Key(VK_INSERT, true, false);  // Shift+Insert pastes
  EXPECT_EQ("foo \nbarbaz", Text());
}

TEST_F(LeditWindow, LineMessages) {
  Load("first\nsecond\nthird");
  // LEM_GETLINE: the size is the buffer's first word; at most size - 1 characters.
  char buf[8];
  WORD size = 4;
  std::memcpy(buf, &size, 2);
  // With size 4, at most 3 characters are copied and they are followed by a terminator.
  EXPECT_EQ(3, SendMessageA(edit, LEM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)));
  EXPECT_STREQ("sec", buf);
  EXPECT_EQ(6, SendMessageA(edit, LEM_GETLINELENGTH, 1, 0));
  EXPECT_EQ(0, SendMessageA(edit, LEM_GETLINELENGTH, 3, 0));
  // The dirty caret line is read from the edit buffer.
  Select(2, 5, 2, 5);
  // Typing on the caret line goes into an edit buffer; the line messages read that buffer, while
  // the store sees the typing only after FlushEditBuffer.
  Type("!!");
  EXPECT_EQ(7, SendMessageA(edit, LEM_GETLINELENGTH, 2, 0));
  EXPECT_EQ("third!!", Line(2));
  EXPECT_EQ("third", [&] {
    char b[32];
    GetLineText(GetLeditStore(edit), 2, b, sizeof b);
    return std::string(b);
  }()) << "the store alone has not seen the typing";
  FlushEditBuffer(edit);
  char b2[32];
  GetLineText(GetLeditStore(edit), 2, b2, sizeof b2);
  EXPECT_STREQ("third!!", b2);

  // Marks and data bytes.
  BYTE data = 1;
  EXPECT_EQ(1, SendMessageA(edit, LEM_SETLINEDATA, 1, reinterpret_cast<LPARAM>(&data)));
  BYTE got = 7;
  EXPECT_EQ(reinterpret_cast<LPARAM>(&got),
            SendMessageA(edit, LEM_GETLINEDATA, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(1, got);
  EXPECT_EQ(0, SendMessageA(edit, LEM_GETLINEDATA, 9, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(1, SendMessageA(edit, LEM_SETLINEMARK, 0, 2));
  EXPECT_EQ(1, SendMessageA(edit, LEM_SETLINEMARK, WPARAM(-1), 4)) << "caret line";
  EXPECT_EQ(0, SendMessageA(edit, LEM_SETLINEMARK, 9, 4));
  EXPECT_EQ(2, SendMessageA(edit, LEM_GETLINEMARK, 0, 0));
  EXPECT_EQ(4, SendMessageA(edit, LEM_GETLINEMARK, 2, 0));
  EXPECT_EQ(4, SendMessageA(edit, LEM_GETLINEMARK, WPARAM(-1), 0));
  EXPECT_EQ(0, SendMessageA(edit, WM_USER + 1011, 5, 5)) << "+1011 is not handled";
}

TEST_F(LeditWindow, SetSelResolvesEndOfText) {
  Load("abc\ndefgh\nij");
  LeditRange r = Select(0, 1, 0xFFFFFFFF, 0xFFFF);
  EXPECT_EQ(2u, r.endLine);
  EXPECT_EQ(2, r.endColumn);
  SendMessageA(edit, WM_COPY, 0, 0);
  // The copy joins lines with CR LF.
  EXPECT_EQ("bc\r\ndefgh\r\nij", ReadClipboard(parent));
  // A range given backwards is returned in order, start before end.
  Select(2, 1, 0, 0);
  LeditRange g = Selection();
  EXPECT_EQ(0u, g.startLine);
  EXPECT_EQ(0, g.startColumn);
  EXPECT_EQ(2u, g.endLine);
  EXPECT_EQ(1, g.endColumn);
}

TEST_F(LeditWindow, ClipboardPasteCutAndLimits) {
  Load("XY");
  Select(0, 1, 0, 1);
  ASSERT_TRUE(PutClipboard(parent, "a\r\nb"));
  EXPECT_EQ(1, SendMessageA(edit, WM_PASTE, 0, 0));
  EXPECT_EQ("Xa\nbY", Text());
  EXPECT_TRUE(boxes.empty());

  // 65 536 bytes or more: refused with message 1019.
  ASSERT_TRUE(PutClipboard(parent, "zz", 65536));
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ("Xa\nbY", Text());
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Clipboard contents too large to paste", boxes[0].text);
  EXPECT_EQ("Parent Title", boxes[0].caption);
  EXPECT_EQ(edit, boxes[0].owner);
  EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), boxes[0].type);
  ASSERT_TRUE(PutClipboard(parent, "zz", 65535));
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ("Xa\nbzzY", Text());

  // An over-long pasted line is cut at 511 and reported after the paste.
  boxes.clear();
  Load("");
  ASSERT_TRUE(PutClipboard(parent, std::string(600, 'q')));
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(std::string(511, 'q'), Text());
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Line(s) longer than 511 characters truncated", boxes[0].text);
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ("", Text()) << "undo removes the whole paste";

  // A selection needing more than 65 535 bytes is not copied, and a cut deletes nothing.
  boxes.clear();
  std::string big;
  for (int i = 0; i < 129; ++i) big += std::string(508, 'b') + "\r\n";
  Load(big);
  ASSERT_TRUE(PutClipboard(parent, "before"));
  Select(0, 0, 128, 125);
  SendMessageA(edit, WM_CUT, 0, 0);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Selection too large to copy to clipboard", boxes[0].text);
  EXPECT_EQ("before", ReadClipboard(parent));
  // The refused cut deletes nothing: there are still 129 lines plus the empty last line.
  EXPECT_EQ(130, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  Select(0, 0, 128, 124);
  SendMessageA(edit, WM_CUT, 0, 0);
  EXPECT_EQ(size_t(128 * 510 + 124), ReadClipboard(parent).size());
  EXPECT_EQ(2, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
}

TEST_F(LeditWindow, ReplaceSelAndClear) {
  Load("hello world");
  Select(0, 0, 0, 5);
  EXPECT_EQ(1, SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("bye\r\nnew")));
  EXPECT_EQ("bye\nnew world", Text());
  Select(0, 1, 1, 3);
  ClearNotes();
  EXPECT_EQ(1, SendMessageA(edit, WM_CLEAR, 0, 0));
  EXPECT_EQ("b world", Text());
  std::vector<Note> n = Notes();
  // WM_CLEAR sends its EN_CHANGE but posts the line-count notification.
  EXPECT_NE(n.end(), std::find(n.begin(), n.end(), Note{EN_CHANGE_, true}));
  EXPECT_NE(n.end(), std::find(n.begin(), n.end(), Note{LEN_LINECOUNT, false}));
}

TEST_F(LeditWindow, UndoTypingEnterTyping) {
  Load("start");
  Select(0, 5, 0, 5);
  Type(" one\rtwo");
  EXPECT_EQ("start one\ntwo", Text());
  // The typing, the Enter and more typing all undo as one group; a second EM_UNDO undoes the undo.
  EXPECT_EQ(1, SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ("start", Text());
  EXPECT_EQ(1, SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ("start one\ntwo", Text());
  // Loading leaves nothing to undo.
  LoadLeditText(edit, "fresh", 5);
  EXPECT_EQ(0, SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_EQ(0, SendMessageA(edit, EM_UNDO, 0, 0));
  EXPECT_EQ("fresh", Text());
}

TEST_F(LeditWindow, FocusNotificationsArePosted) {
  SetFocus(edit);
  ClearNotes();
  SetFocus(parent);
  SetFocus(edit);
  std::vector<Note> n = Notes();
  EXPECT_NE(n.end(), std::find(n.begin(), n.end(), Note{EN_KILLFOCUS_, false}));
  EXPECT_NE(n.end(), std::find(n.begin(), n.end(), Note{EN_SETFOCUS_, false}));
  // Focus loss closes the typing group and flushes the buffer.
  Type("abc");
  // Losing focus flushes the edit buffer, so the store itself now holds "abc".
  SetFocus(parent);
  char b[16];
  GetLineText(GetLeditStore(edit), 0, b, sizeof b);
  EXPECT_STREQ("abc", b);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(LeditWindow, FileActions) {
  const char* path = "ledit_win_test.txt";
  Load("one\ntwo");
  EXPECT_EQ(1, SendMessageA(edit, LEM_FILE, LEDIT_FILE_WRITE, reinterpret_cast<LPARAM>(path)));
  EXPECT_EQ("one\r\ntwo", ReadFile(path));
  {
    std::ofstream out(path, std::ios::binary);
    // CR LF and a lone LF both end a line, a lone CR is dropped ("B\rC" reads as "BC"), and the
    // 600-character line is cut to 511 with one message box.
    out << "A\r\nB\rC\n" << std::string(600, 'w');
  }
  // The unsaved typing is thrown away by the replace, and the modified flag ends cleared.
  Type("dirty");
  ClearNotes();
  EXPECT_EQ(1, SendMessageA(edit, LEM_FILE, LEDIT_FILE_REPLACE, reinterpret_cast<LPARAM>(path)));
  EXPECT_EQ("A\nBC\n" + std::string(511, 'w'), Text());
  EXPECT_EQ(0, SendMessageA(edit, EM_GETMODIFY, 0, 0));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Line(s) longer than 511 characters truncated", boxes[0].text);
  // The replace fails because the directory does not exist; it returns 0 and the three lines stay.
  EXPECT_EQ(0, SendMessageA(edit, LEM_FILE, LEDIT_FILE_REPLACE,
                            reinterpret_cast<LPARAM>("no_such_dir\\none.txt")));
  EXPECT_EQ(3, SendMessageA(edit, EM_GETLINECOUNT, 0, 0)) << "a failed replace keeps the text";
  ClearNotes();
  EXPECT_EQ(1, SendMessageA(edit, LEM_FILE, LEDIT_FILE_CLEAR, 0));
  EXPECT_EQ(1, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  std::vector<Note> n = Notes();
  EXPECT_NE(n.end(), std::find(n.begin(), n.end(), Note{LEN_CARETLINE, false}));
  std::remove(path);
}

TEST_F(LeditWindow, DirectLoadingAsTheViewDoes) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
  SendMessageA(edit, LEM_FILE, LEDIT_FILE_CLEAR, 0);
  // The steps follow a fixed order: recording off while inserting, then scroll ranges, caret
  // reset, clean flag and the truncation report, and only then recording back on, so the load
  // leaves nothing to undo.
  SetRecording(GetLeditStore(edit), false);
  ClearTruncation();
  // Chunks of 1 000 bytes split CR LF pairs.
  for (size_t at = 0; at < text.size(); at += 1000) {
    // The 1000-byte chunks split some CR LF pairs, yet the count still comes to 3001 lines, so a
    // pair split across two inserts still ends just one line.
    ASSERT_TRUE(InsertText(edit, text.data() + at, std::min<size_t>(1000, text.size() - at)));
  }
  UpdateScrollRanges(edit, true);
  ResetCaretAfterLoad(edit);
  SendMessageA(edit, EM_SETMODIFY, 0, 0);
  ReportTruncation(edit);
  SetRecording(GetLeditStore(edit), true);
  EXPECT_EQ(3001, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_EQ("line 1234", Line(1234));
  EXPECT_EQ(0, SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(boxes.empty());
  LeditRange r = Selection();
  EXPECT_EQ(0u, r.endLine);
  EXPECT_EQ(0, GetScrollPos(edit, SB_VERT));
}

TEST_F(LeditWindow, FullStorePostsErrSpaceOncePerOperation) {
  std::string text;
  for (int i = 0; i < 66000; ++i) text += "x\r\n";
  ClearNotes();
  LoadLeditText(edit, text.data(), text.size());
  // The store stops at 65535 lines, and the rest of the 66000 lines are dropped.
  EXPECT_EQ(65535, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  auto errSpace = [&] {
    std::vector<Note> n = Notes();
    return std::count(n.begin(), n.end(), Note{0x0500, false});
  };
  EXPECT_EQ(1, errSpace()) << "one posted EN_ERRSPACE for the whole load";
  Select(10, 1, 10, 1);
  ClearNotes();
  Type("\r");
  EXPECT_EQ(1, errSpace());
  EXPECT_EQ("x", Line(10));
  ASSERT_TRUE(PutClipboard(parent, "1\r\n2\r\n3\r\n4"));
  ClearNotes();
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(1, errSpace());
  EXPECT_EQ(65535, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
}

TEST_F(LeditWindow, TabKeyIndentsABlockAndPostsTheChange) {
  Load("a\nb\nc");
  Select(0, 0, 1, 1);
  ClearNotes();
  Key(VK_TAB);
  // The WM_CHAR that follows the Tab key is ignored, so the block gets a single tab per line and
  // one posted change.
  SendMessageA(edit, WM_CHAR, '\t', 1);  // the character that follows the key is ignored
  EXPECT_EQ("\ta\n\tb\nc", Text());
  std::vector<Note> n = Notes();
  EXPECT_EQ(1, std::count(n.begin(), n.end(), Note{EN_CHANGE_, false}));
  // Shift+Tab removes the indent, and one undo brings it back.
  Key(VK_TAB, true);
  EXPECT_EQ("a\nb\nc", Text());
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ("\ta\n\tb\nc", Text());
}

TEST_F(LeditWindow, FinishingALoadLeavesNothingToUndo) {
  // A loader that forgot to switch recording off still ends with a clean state.
  SendMessageA(edit, LEM_FILE, LEDIT_FILE_CLEAR, 0);
  Type("typed");
  // Recording is left on here, yet ResetCaretAfterLoad below still clears the undo history and the
  // modified flag and puts the caret at 0,0.
  ASSERT_TRUE(InsertText(edit, "one\r\ntwo\r\nthree"));
  SendMessageA(edit, LEM_SHOWLINE, 0, 2);
  ResetCaretAfterLoad(edit);
  EXPECT_EQ(0, SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_EQ(0, SendMessageA(edit, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(3, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  // The inserted text went in at the caret, after "typed", so the first line joins the two.
  EXPECT_EQ("typedone\ntwo\nthree", Text());
  LeditRange r = Selection();
  EXPECT_EQ(0u, r.endLine);
  EXPECT_EQ(0, r.endColumn);
}

}  // namespace
}  // namespace qx::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
