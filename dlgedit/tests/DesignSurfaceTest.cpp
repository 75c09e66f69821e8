// The design surface in this process: the editor's application, frame and view are
// made as the program makes them, then driven with commands, keys and mouse messages;
// the clipboard is the real one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialog/DialogUnits.h"
#include "core/dialog/SurfaceGeometry.h"
#include "dlgedit/DlgEditorApp.h"
#include "dlgedit/QxDlgView.h"
#include "dlgedit/tests/DlgEditorInProcess.h"
#include "fw/Frame.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using qx::dlg::Box;

CQxDlgView* g_view = nullptr;
HWND g_frame = nullptr;
std::vector<std::string> g_asked;  // message box texts
int g_answer = IDNO;

using wintest::Pump;

void Command(UINT id) {
  dlgtest::Command(g_frame, id);
}

void SetClipboardText(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

void Key(UINT vk, bool shift = false) {
  dlgtest::Key(g_view->m_hWnd, vk, shift);
}

LPARAM At(int x, int y) {
  return MAKELPARAM(x, y);
}

void Click(int x, int y, bool shift = false) {
  SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), At(x, y));
  SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, shift ? MK_SHIFT : 0, At(x, y));
  Pump();
}

void DragMouse(int x0, int y0, int x1, int y1) {
  SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
  SendMessageA(g_view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At((x0 + x1) / 2, (y0 + y1) / 2));
  SendMessageA(g_view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
  SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, 0, At(x1, y1));
  Pump();
}

const qx::dlg::DlgControlData* Entry(size_t i) {
  return i < g_view->Model().controls.size() ? g_view->Model().controls[i].get() : nullptr;
}

// An element's window rectangle relative to the dialog box's client area.
Box Rel(const qx::dlg::DlgControlData* c) {
  Box client = g_view->DialogClientBox();
  return g_view->ElementBox(c).Offset(-client.left, -client.top);
}

std::string Str(const Box& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) +
         "," + std::to_string(b.bottom);
}

class DesignSurface : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_view = dlgtest::StartDialogEditor(&g_frame);
    ASSERT_NE(nullptr, g_view);
    fw::SetMessageBoxHandler([](const fw::MessageBoxCall& call) {
      g_asked.push_back(call.text);
      return g_answer;
    });
    Pump();
  }
  void SetUp() override {
    ASSERT_NE(nullptr, g_view);
    g_answer = IDNO;
    Command(ID_FILE_NEW);  // a fresh dialog box; a changed one is not copied (No)
    g_asked.clear();
    ASSERT_EQ(3u, g_view->Model().controls.size());
  }
  // Pastes a text and returns the message boxes it showed.
  std::vector<std::string> Paste(const std::string& text, int answer = IDNO) {
    SetClipboardText(text);
    g_asked.clear();
    g_answer = answer;
    Command(ID_EDIT_PASTE);
    return g_asked;
  }
  const qx::dlg::DialogUnits& U() const { return g_view->Units(); }
};

TEST_F(DesignSurface, NewDialogBoxHasOkAndCancelAndCopiesAsAWholeBlock) {
  const auto* ok = Entry(1);
  const auto* cancel = Entry(2);
  EXPECT_EQ(qx::dlg::kOkButton, ok->kind);
  EXPECT_EQ(qx::dlg::kCancelButton, cancel->kind);
  Box client = g_view->DialogClientBox();
  EXPECT_EQ(client.Width() - 8, Rel(ok).right);
  EXPECT_EQ(6, Rel(ok).top);
  EXPECT_EQ(Rel(ok).left, Rel(cancel).left);
  EXPECT_EQ(Rel(ok).bottom + 6, Rel(cancel).top);
  EXPECT_FALSE(g_view->Model().changed);
  // The dialog box is selected: Copy writes the whole block.
  ASSERT_EQ(1u, g_view->Model().selection.size());
  EXPECT_EQ(Entry(0), g_view->Model().selection.front());
  Command(ID_EDIT_COPY);
  std::string text = dlgtest::ClipboardText();
  EXPECT_EQ(0u, text.find("\tBegin Dialog UserDialog ")) << text;
  EXPECT_NE(std::string::npos, text.find("OKButton ")) << text;
  EXPECT_NE(std::string::npos, text.find("CancelButton ")) << text;
  EXPECT_NE(std::string::npos, text.find("End Dialog")) << text;
}

TEST_F(DesignSurface, AddedControlsGoBelowOrInsideTheSelectedOne) {
  Key(VK_TAB);
  Key(VK_TAB);  // the Cancel button
  ASSERT_EQ(Entry(2), g_view->Model().selection.front());
  Box cancel = Rel(Entry(2));
  Command(ID_CTRL_CHECKBOX);
  ASSERT_EQ(4u, g_view->Model().controls.size());
  const auto* check = Entry(3);
  EXPECT_EQ(qx::dlg::kCheckBox, check->kind);
  EXPECT_EQ("checkBox1", check->name);
  EXPECT_EQ(cancel.left, Rel(check).left);
  EXPECT_EQ(cancel.bottom + 6, Rel(check).top);
  EXPECT_EQ(qx::dlg::MulDiv(45, U().baseX, 4), Rel(check).Width());
  EXPECT_EQ(check, g_view->Model().selection.front());
  EXPECT_TRUE(g_view->Model().changed);

  // A group box found a free place; a label added with it selected lands inside.
  Command(ID_CTRL_GROUPBOX);
  const auto* group = Entry(4);
  Command(ID_CTRL_LABEL);
  const auto* label = Entry(5);
  EXPECT_EQ(Rel(group).left + 8, Rel(label).left);
  EXPECT_EQ(Rel(group).top + 12, Rel(label).top);
  // A new control overlaps no other control when there is room.
  for (size_t i = 1; i + 1 < g_view->Model().controls.size(); ++i) {
    if (Entry(i) == group) continue;
    EXPECT_FALSE(Rel(Entry(i)).Overlaps(Rel(group))) << "entry " << i;
  }
}

TEST_F(DesignSurface, ArrowKeysMoveAndShiftArrowsSize) {
  Key(VK_TAB);  // OK
  const auto* ok = Entry(1);
  Box before = Rel(ok);
  const int sx = (U().baseX + 2) / 4, sy = (U().baseY + 4) / 8;
  Key(VK_LEFT);
  EXPECT_EQ(Str(before.Offset(-sx, 0)), Str(Rel(ok)));
  Key(VK_DOWN);
  EXPECT_EQ(Str(before.Offset(-sx, sy)), Str(Rel(ok)));
  Key(VK_RIGHT, true);
  EXPECT_EQ(before.Width() + sx, Rel(ok).Width());
  Key(VK_UP, true);
  EXPECT_EQ(before.Height() - sy, Rel(ok).Height());
  EXPECT_TRUE(g_view->Model().changed);
  // Far right: the selection stays inside the dialog box.
  for (int i = 0; i < 100; ++i) Key(VK_RIGHT);
  EXPECT_EQ(g_view->DialogClientBox().Width(), Rel(ok).right);
  // The dialog box itself is not moved by the arrows.
  Command(ID_EDIT_SELECTALL_DIALOG);
  Box boxBefore = g_view->ElementBox(Entry(0));
  Key(VK_LEFT);
  EXPECT_EQ(Str(boxBefore), Str(g_view->ElementBox(Entry(0))));
}

TEST_F(DesignSurface, MouseDragMovesAndHandleResizes) {
  const auto* ok = Entry(1);
  Box b = g_view->ElementBox(ok);
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // A press and release without moving selects only.
  Click(cx, cy);
  ASSERT_EQ(ok, g_view->Model().selection.front());
  Box before = Rel(ok);
  DragMouse(cx, cy, cx - 40, cy + 30);
  Box client = g_view->DialogClientBox();
  qx::dlg::Point step = qx::dlg::SnapStep(false, {}, U().baseX, U().baseY);
  int left =
      qx::dlg::SnapCoordinate(before.left - 40 + client.left, client.left, step.x) - client.left;
  int top = qx::dlg::SnapCoordinate(before.top + 30 + client.top, client.top, step.y) - client.top;
  EXPECT_EQ(Str(Box{left, top, left + before.Width(), top + before.Height()}), Str(Rel(ok)));
  // Moves of 3 pixels or less do nothing.
  before = Rel(ok);
  b = g_view->ElementBox(ok);
  cx = (b.left + b.right) / 2;
  cy = (b.top + b.bottom) / 2;
  DragMouse(cx, cy, cx + 3, cy - 3);
  EXPECT_EQ(Str(before), Str(Rel(ok)));
  // The bottom-right handle sits in the frame's corner; the dragged edges go to the mouse.
  qx::dlg::Point t{GetSystemMetrics(SM_CXFRAME) + 1, GetSystemMetrics(SM_CYFRAME) + 1};
  Box frame = b.Grown(t.x, t.y);
  int hx = frame.right - 1, hy = frame.bottom - 1;
  DragMouse(hx, hy, hx + 20, hy + 10);
  EXPECT_EQ(before.left, Rel(ok).left);
  EXPECT_EQ(before.top, Rel(ok).top);
  EXPECT_EQ(qx::dlg::SnapCoordinate(hx + 20, client.left, step.x) - client.left, Rel(ok).right);
  EXPECT_EQ(qx::dlg::SnapCoordinate(hy + 10, client.top, step.y) - client.top, Rel(ok).bottom);
  // A resize keeps the minimum size.
  b = g_view->ElementBox(ok);
  frame = b.Grown(t.x, t.y);
  DragMouse(frame.right - 1, frame.bottom - 1, b.left - 50, b.top - 50);
  EXPECT_EQ(ok->minWidth, Rel(ok).Width());
  EXPECT_EQ(ok->minHeight, Rel(ok).Height());
  // The dialog box cannot be dragged.
  Command(ID_EDIT_SELECTALL_DIALOG);
  Box boxBefore = g_view->ElementBox(Entry(0));
  Box cl = g_view->DialogClientBox();
  DragMouse(cl.left + 5, cl.bottom - 5, cl.left + 60, cl.bottom + 40);
  EXPECT_EQ(Str(boxBefore), Str(g_view->ElementBox(Entry(0))));
}

TEST_F(DesignSurface, PastedControlsLandWhereTheTextSaysAndCopyBack) {
  const std::string text =
      "Text 10, 10, 40, 12, \"A\", .a\r\n"
      "Text 60, 30, 40, 12, \"B\", .b\r\n";
  EXPECT_TRUE(Paste(text).empty());
  ASSERT_EQ(5u, g_view->Model().controls.size());
  const auto* a = Entry(3);
  const auto* b = Entry(4);
  EXPECT_EQ(Str(Box{U().ToPixelsX(10), U().ToPixelsY(10), U().ToPixelsX(10) + U().ToPixelsX(40),
                    U().ToPixelsY(10) + U().ToPixelsY(12)}),
            Str(Rel(a)));
  EXPECT_EQ(U().ToPixelsX(60), Rel(b).left);
  EXPECT_EQ(U().ToPixelsY(30), Rel(b).top);
  EXPECT_TRUE(g_view->Model().changed);
  // Both pasted controls are selected; Copy gives their statements back.
  EXPECT_EQ(2u, g_view->Model().selection.size());
  Command(ID_EDIT_COPY);
  EXPECT_EQ(text, dlgtest::ClipboardText());

  // Shift+click A, then B: B (clicked last) is the reference of Align Left.
  Box ra = g_view->ElementBox(a), rb = g_view->ElementBox(b);
  Click((ra.left + ra.right) / 2, (ra.top + ra.bottom) / 2);
  Click((rb.left + rb.right) / 2, (rb.top + rb.bottom) / 2, true);
  ASSERT_EQ(2u, g_view->Model().selection.size());
  EXPECT_EQ(b, g_view->Model().selection.front());
  Command(ID_LAYOUT_ALIGNLEFT);
  EXPECT_EQ(Rel(b).left, Rel(a).left);
  Command(ID_EDIT_COPY);
  EXPECT_EQ(
      "Text 60, 10, 40, 12, \"A\", .a\r\n"
      "Text 60, 30, 40, 12, \"B\", .b\r\n",
      dlgtest::ClipboardText());
  // Only a label selected: one line.
  Click((rb.left + rb.right) / 2, (rb.top + rb.bottom) / 2);
  Command(ID_EDIT_COPY);
  EXPECT_EQ("Text 60, 30, 40, 12, \"B\", .b\r\n", dlgtest::ClipboardText());
}

TEST_F(DesignSurface, TextThatDoesNotParseGivesTheSyntaxQuestion) {
  struct Case {
    std::string text;
    int answer;
    std::vector<std::string> asked;
    size_t controls;  // entries afterwards
  } cases[] = {
      {"Bogus stuff here\r\nText 1, 2, 30, 10, \"x\"\r\n",
       IDNO,
       {"Syntax error while parsing this line:\n\nBogus stuff here\n\nDo you wish to continue?"},
       3},
      {"Bogus stuff here\r\nText 1, 2, 30, 10, \"x\"\r\n",
       IDYES,
       {"Syntax error while parsing this line:\n\nBogus stuff here\n\nDo you wish to continue?"},
       4},
      {"Text 1, 2\r\n",
       IDNO,
       {"Syntax error while parsing this line:\n\nText 1, 2\n\nDo you wish to continue?"},
       3},
      {std::string("\tBegin Dialog D 100, 50\r\n\tBegin Dialog E 10, 10\r\n"),
       IDOK,
       {"Syntax error. Dialog definitions cannot be nested."},
       1},
      // Binary bytes; the "_" lies inside the quotes, so it does not join lines.
      {std::string("\x01\xff\"\"\"_\r\n_", 9),
       IDNO,
       {"Syntax error while parsing this line:\n\n\x01\xff\"\"\"_ \n\nDo you wish to continue?"},
       3},
  };
  for (const Case& c : cases) {
    Command(ID_FILE_NEW);
    std::vector<std::string> asked = Paste(c.text, c.answer);
    EXPECT_EQ(c.asked, asked) << c.text;
    EXPECT_EQ(c.controls, g_view->Model().controls.size()) << c.text;
    EXPECT_NE(nullptr, g_view->Model().dialogBox()) << c.text;
  }
}

TEST_F(DesignSurface, CutOfTheDialogBoxEmptiesTheSurfaceAndPasteBringsItBack) {
  Command(ID_CTRL_LISTBOX);
  Command(ID_EDIT_SELECTALL_DIALOG);
  Command(ID_EDIT_COPY);
  const std::string whole = dlgtest::ClipboardText();
  const Box okBefore = Rel(Entry(1));
  Command(ID_EDIT_CUT);
  EXPECT_TRUE(g_view->Model().controls.empty());
  EXPECT_EQ(whole, dlgtest::ClipboardText());
  EXPECT_TRUE(Paste(whole).empty());
  ASSERT_EQ(4u, g_view->Model().controls.size());
  EXPECT_EQ(qx::dlg::kListBox, Entry(3)->kind);
  // Back in the same place, to the dialog unit.
  EXPECT_EQ(U().ToUnitsX(okBefore.left), U().ToUnitsX(Rel(Entry(1)).left));
  EXPECT_EQ(U().ToUnitsY(okBefore.top), U().ToUnitsY(Rel(Entry(1)).top));
  Command(ID_EDIT_SELECTALL_DIALOG);
  Command(ID_EDIT_COPY);
  EXPECT_EQ(whole, dlgtest::ClipboardText());
}

TEST_F(DesignSurface, DeleteBeepsOnTheDialogBoxAndSelectsTheNextControl) {
  Command(ID_EDIT_DELETE);  // the dialog box is selected: nothing goes
  EXPECT_EQ(3u, g_view->Model().controls.size());
  Key(VK_TAB);  // OK
  Key(VK_DELETE);
  ASSERT_EQ(2u, g_view->Model().controls.size());
  EXPECT_EQ(qx::dlg::kCancelButton, Entry(1)->kind);
  EXPECT_EQ(Entry(1), g_view->Model().selection.front());
  Key(VK_DELETE);  // the last control: the selection wraps to the dialog box
  EXPECT_EQ(1u, g_view->Model().controls.size());
  EXPECT_EQ(Entry(0), g_view->Model().selection.front());
  // Numbering reuses a freed number.
  Command(ID_CTRL_TEXTBOX);
  Command(ID_CTRL_TEXTBOX);
  EXPECT_EQ("textBox2", Entry(2)->name);
  Key(VK_TAB, true);  // back to textBox1
  Key(VK_DELETE);
  Command(ID_CTRL_TEXTBOX);
  EXPECT_EQ("textBox1", Entry(2)->name);
}

TEST_F(DesignSurface, TabOrderClicksReorderTheWrittenStatements) {
  Paste(
      "Text 10, 60, 30, 10, \"A\", .a\r\nText 50, 60, 30, 10, \"B\", .b\r\n"
      "Text 90, 60, 30, 10, \"C\", .c\r\n");
  ASSERT_EQ(6u, g_view->Model().controls.size());
  auto centre = [](const qx::dlg::DlgControlData* c) {
    Box b = g_view->ElementBox(c);
    return std::make_pair((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  };
  const auto *a = Entry(3), *b = Entry(4), *c = Entry(5);
  Command(ID_LAYOUT_TABORDER);
  ASSERT_TRUE(g_view->TabOrderMode());
  for (const auto* e : {c, a, b}) {
    auto p = centre(e);
    Click(p.first, p.second);
  }
  ASSERT_TRUE(g_view->TabOrderMode());
  EXPECT_EQ(c, Entry(1));
  EXPECT_EQ(a, Entry(2));
  EXPECT_EQ(b, Entry(3));
  // Commands other than Set Tab Order are off while the mode is on.
  fw::CCmdUI ui(ID_EDIT_COPY);
  ASSERT_TRUE(static_cast<fw::CCmdTarget*>(g_view)->OnUpdateCmdUI(ui));
  EXPECT_FALSE(ui.m_enabled);
  Key(VK_ESCAPE);  // any key leaves the mode
  EXPECT_FALSE(g_view->TabOrderMode());
  Command(ID_EDIT_SELECTALL_DIALOG);
  Command(ID_EDIT_COPY);
  std::string text = dlgtest::ClipboardText();
  size_t pc = text.find("\"C\""), pa = text.find("\"A\""), pb = text.find("\"B\"");
  size_t pok = text.find("OKButton");
  ASSERT_NE(std::string::npos, pb) << text;
  EXPECT_LT(pc, pa);
  EXPECT_LT(pa, pb);
  EXPECT_LT(pb, pok);
}

TEST_F(DesignSurface, GridSnapsArrowMoves) {
  Command(ID_LAYOUT_SNAPTOGRID);
  ASSERT_TRUE(g_view->GridOn());
  Key(VK_TAB);
  const auto* ok = Entry(1);
  qx::dlg::Point g = g_view->GridStepPixels();
  EXPECT_EQ(qx::dlg::MulDiv(U().baseX, 5, 4), g.x);
  Key(VK_LEFT);
  EXPECT_EQ(0, Rel(ok).left % g.x) << Rel(ok).left;
  Box before = Rel(ok);
  Key(VK_LEFT);
  EXPECT_EQ(before.left - g.x, Rel(ok).left);
  Command(ID_LAYOUT_SNAPTOGRID);
  EXPECT_FALSE(g_view->GridOn());
}

TEST_F(DesignSurface, ChangedFlagDecidesTheQuestions) {
  // Fresh: closing asks nothing.
  EXPECT_TRUE(g_view->AllowClose());
  EXPECT_TRUE(g_asked.empty());
  // After a paste it asks, even after a copy; Cancel keeps the editor open.
  Paste("Text 1, 2, 30, 10, \"x\"\r\n");
  Command(ID_EDIT_COPY);
  g_answer = IDCANCEL;
  g_asked.clear();
  EXPECT_FALSE(g_view->AllowClose());
  ASSERT_EQ(1u, g_asked.size());
  EXPECT_EQ("Save dialog definition to clipboard?", g_asked[0]);
  // File New answered Cancel changes nothing.
  g_asked.clear();
  Command(ID_FILE_NEW);
  ASSERT_EQ(1u, g_asked.size());
  EXPECT_EQ(fw::LoadStr(61232), g_asked[0]);
  EXPECT_EQ(4u, g_view->Model().controls.size());
  EXPECT_TRUE(g_view->Model().changed);
  // Yes copies the whole definition, then the new dialog box is clean.
  g_answer = IDYES;
  Command(ID_FILE_NEW);
  EXPECT_EQ(0u, dlgtest::ClipboardText().find("\tBegin Dialog")) << dlgtest::ClipboardText();
  EXPECT_NE(std::string::npos, dlgtest::ClipboardText().find("Text ")) << dlgtest::ClipboardText();
  EXPECT_EQ(3u, g_view->Model().controls.size());
  EXPECT_FALSE(g_view->Model().changed);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();
  fw::SetMessageBoxHandler(fw::MessageBoxHandler());
  if (g_frame && IsWindow(g_frame)) DestroyWindow(g_frame);
  DlgEditorApp().ExitInstance();
  return r;
}
