// The dialog editor in this process, used as a new user would: property edits that
// would not come back from the text, default names after a paste, drop-down heights
// and pictures through the clipboard, the changed flag after rearranging, the help
// commands and the tool tips of the bars. The clipboard is the real one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dlgedit/DlgControl.h"
#include "dlgedit/DlgEditorApp.h"
#include "dlgedit/MainFrame.h"
#include "dlgedit/QxDlgView.h"
#include "dlgedit/tests/DlgEditorInProcess.h"
#include "fw/Ids.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/dlgedit_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using qx::dlg::DlgControlData;
using wintest::Pump;

// Set once in SetUpTestSuite: every test shares one running editor, its frame and its design
// surface.
CQxDlgView* g_view = nullptr;
HWND g_frame = nullptr;
// Filled by the message box recorder installed in SetUpTestSuite. Tests clear it before the step
// they check, so its size counts the boxes that step raised.
std::vector<std::string> g_asked;  // message box texts
// The answer every recorded message box returns. SetUp resets it to No so ID_FILE_NEW discards a
// changed dialog. The changed-flag test switches it to Cancel only around AllowClose.
int g_answer = IDNO;
// One call seen by the help recorder: the help command, and the keyword it passed, or "<null>"
// when the data pointer was null.
struct Help {
  UINT command;
  std::string keyword;
};
std::vector<Help> g_help;

void Command(UINT id) {
  dlgtest::Command(g_frame, id);
}

// Requires the application's main window to be a CMainFrame, since the cast's result is used
// directly.
CMainFrame& Frame() {
  return *dynamic_cast<CMainFrame*>(DlgEditorApp().MainWnd());
}

void Key(UINT vk, bool shift = false) {
  dlgtest::Key(g_view->m_hWnd, vk, shift);
}

// Puts text (and, when given, a bitmap) on the clipboard as one set of formats.
void SetClipboard(const std::string& text, HBITMAP bitmap = nullptr) {
  // An ASSERT in a void helper only returns from the helper, so the calling test carries on after
  // a failure here.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The block includes the terminating zero, so the CF_TEXT data is a complete C string.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  // After SetClipboardData the clipboard owns h. Text and the optional bitmap go in under one open
  // and empty, so a paste sees both formats together.
  SetClipboardData(CF_TEXT, h);
  if (bitmap) SetClipboardData(CF_BITMAP, bitmap);
  CloseClipboard();
}

// Returns the text of every message box the paste raised. An empty result means it went through
// without a complaint.
std::vector<std::string> Paste(const std::string& text, HBITMAP bitmap = nullptr) {
  SetClipboard(text, bitmap);
  g_asked.clear();
  Command(ID_EDIT_PASTE);
  return g_asked;
}

std::string Copied() {
  Command(ID_EDIT_COPY);
  return dlgtest::ClipboardText();
}

// Null unless exactly one element is selected, so a multiple selection reads as none.
const DlgControlData* Selected() {
  const auto& s = g_view->Model().selection;
  return s.size() == 1 ? s.front() : nullptr;
}

// Index into the model's controls in stored order; null past the end. After ID_FILE_NEW there are
// three entries, and pasted controls follow from index 3.
const DlgControlData* Entry(size_t i) {
  return i < g_view->Model().controls.size() ? g_view->Model().controls[i].get() : nullptr;
}

void SetText(HWND dlg, int id, const std::string& text) {
  SetWindowTextA(GetDlgItem(dlg, id), text.c_str());
}
std::string Text(HWND dlg, int id) {
  char text[512] = "";
  GetWindowTextA(GetDlgItem(dlg, id), text, sizeof text);
  return text;
}
// The window counts as still open only if it exists and does not carry the fw.ended property. A
// dialog that was ended but not yet destroyed therefore counts as closed.
bool PressOkStaysOpen(HWND dlg) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
  return IsWindow(dlg) && GetPropA(dlg, "fw.ended") == nullptr;
}

// Opens the selected element's dialog with Enter; `answer` runs inside it.
void OpenWithEnter(std::function<INT_PTR(HWND)> answer) {
  // The handler gets the open dialog's window, and answer's return value is handed back as the
  // dialog's result. It is removed afterwards so later dialogs are not intercepted.
  fw::SetDialogHandler([answer](const fw::DialogCall& call) { return answer(call.dialog); });
  Key(VK_RETURN);
  fw::SetDialogHandler(nullptr);
}

class EditorRoundTrip : public ::testing::Test {
 protected:
  // Runs once before all tests: starts the editor, routes message boxes to a recorder that answers
  // with g_answer, and routes help calls to one that records them and reports success.
  static void SetUpTestSuite() {
    g_view = dlgtest::StartDialogEditor(&g_frame);
    ASSERT_NE(nullptr, g_view);
    fw::SetMessageBoxHandler([](const fw::MessageBoxCall& call) {
      g_asked.push_back(call.text);
      return g_answer;
    });
    fw::SetHelpHandler([](const fw::HelpCall& call) {
      // The help data is read as a keyword string. A null pointer is stored as "<null>", which
      // keeps it apart from a real empty keyword.
      const char* key = reinterpret_cast<const char*>(call.data);
      g_help.push_back({call.command, key ? key : "<null>"});
      return TRUE;
    });
    // Lets messages posted during start-up run before the first test.
    Pump();
  }
  void SetUp() override {
    ASSERT_NE(nullptr, g_view);
    // A test that changed the answer must not leave the next SetUp's ID_FILE_NEW facing a Cancel.
    g_answer = IDNO;
    Command(ID_FILE_NEW);  // a fresh dialog box; a changed one is not copied (No)
    g_asked.clear();
    g_help.clear();
    // A new dialog box holds three elements and starts unchanged; the tests rely on both.
    ASSERT_EQ(3u, g_view->Model().controls.size());
    ASSERT_FALSE(g_view->Model().changed);
  }
};

// ---- property dialogs: what OK takes comes back unchanged ----

TEST_F(EditorRoundTrip, PropertyEntriesThatWouldNotReadBackAreRefused) {
  // The exact refusal text, compared with the single box that OK must raise.
  const std::string refused = fw::LoadStr(IDS_PROP_NOT_READ_BACK);
  ASSERT_FALSE(refused.empty());
  const struct {
    const char* what;
    UINT command;  // adds the element; 0 = the dialog box
    int field;
    std::string bad;
    // When set, the Expression box is checked, so the caption is written unquoted, as in ",
    // Title$," below.
    bool expression;
    std::string good;
    std::string copied;  // part of what Copy then holds
  } cases[] = {
      {"underscore in a name", ID_CTRL_LABEL, IDC_PROP_NAME, "first_name", false, "firstName",
       ", \"Label\", .firstName\r\n"},
      {"underscore in the dialog function", 0, IDC_PROP_FUNCTION, "Dlg_Func", false, "DlgFunc",
       " ,.DlgFunc\r\n\t\tCaption \"Dialog Box\"\r\n"},
      {"underscore in a list's name", ID_CTRL_LISTBOX, IDC_PROP_NAME, "my_list", false, "myList",
       ", \"\", .myList\r\n"},
      {"comma in an expression caption", ID_CTRL_CHECKBOX, IDC_PROP_CAPTION, "Mid$(a, 1)", true,
       "Title$", ", Title$, .checkBox1\r\n"},
      {"apostrophe in an expression caption", 0, IDC_PROP_CAPTION, "T$ 'x", true, "T$",
       " \r\n\t\tCaption T$\r\n"},
      {"underscore in an expression caption", ID_CTRL_GROUPBOX, IDC_PROP_CAPTION, "my_title", true,
       "myTitle", ", myTitle, .group1\r\n"},
      {"underscore in a comment", ID_CTRL_TEXTBOX, IDC_PROP_COMMENT, "first_name", false,
       "first name", ", .textBox1   'first name\r\n"},
  };
  // Each case starts from a new dialog box. It then adds its element, which leaves that element
  // selected, or selects the dialog box itself when command is 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Command(ID_FILE_NEW);
    if (c.command) {
      Command(c.command);
    } else {
      Command(ID_EDIT_SELECTALL_DIALOG);
    }
    const DlgControlData* element = Selected();
    ASSERT_NE(nullptr, element);
    // Taken before the refused edit, to prove that Cancel after the refusal left the model as it
    // was.
    const std::string before = Copied();
    bool stayedOpen = false, focusOnField = false;
    std::string fieldAfterRefusal;
    g_asked.clear();
    OpenWithEnter([&](HWND dlg) {
      SetText(dlg, c.field, c.bad);
      if (c.expression) CheckDlgButton(dlg, IDC_PROP_EXPRESSION, BST_CHECKED);
      stayedOpen = PressOkStaysOpen(dlg);
      HWND field = GetDlgItem(dlg, c.field);
      HWND focus = GetFocus();
      // The focus may sit on the field itself or on a child window of it, and either counts as the
      // field.
      focusOnField = focus == field || GetParent(focus) == field;
      fieldAfterRefusal = Text(dlg, c.field);
      return IDCANCEL;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnField);
    EXPECT_EQ(c.bad, fieldAfterRefusal);
    ASSERT_EQ(1u, g_asked.size());
    EXPECT_EQ(refused, g_asked[0]);
    EXPECT_EQ(before, Copied());  // Cancel afterwards: nothing changed

    // A value that reads back goes through and is what Copy writes.
    g_asked.clear();
    OpenWithEnter([&](HWND dlg) {
      SetText(dlg, c.field, c.good);
      if (c.expression) CheckDlgButton(dlg, IDC_PROP_EXPRESSION, BST_CHECKED);
      // If OK is refused here too, the dialog is cancelled so the test goes on, and the check on
      // g_asked below shows the refusal text.
      return PressOkStaysOpen(dlg) ? IDCANCEL : IDOK;
    });
    EXPECT_TRUE(g_asked.empty()) << (g_asked.empty() ? "" : g_asked[0]);
    std::string after = Copied();
    EXPECT_NE(std::string::npos, after.find(c.copied)) << after;
    // And the copied text reads back to the same text.
    Paste(after);
    EXPECT_TRUE(g_asked.empty());
    if (c.command) Command(ID_EDIT_SELECTALL_DIALOG);
    // The check below looks for the good value in the text copied while the dialog box is
    // selected.
    Command(ID_EDIT_SELECTALL_DIALOG);
    std::string whole = Copied();
    EXPECT_NE(std::string::npos, whole.find(c.good)) << whole;
  }
}

// ---- default names ----

TEST_F(EditorRoundTrip, AddedAndPastedControlsNeverRepeatAName) {
  // With label2 and label3 already in use, the next added label must become label4 rather than a
  // lower or repeated number.
  EXPECT_TRUE(Paste("Text 10, 10, 40, 12, \"A\", .label2\r\n"
                    "Text 10, 30, 40, 12, \"B\", .label3\r\n")
                  .empty());
  Command(ID_CTRL_LABEL);
  ASSERT_NE(nullptr, Selected());
  EXPECT_EQ("label4", Selected()->name);
  EXPECT_NE(std::string::npos, Copied().find(", .label4\r\n"));
  // In one paste, an unnamed label after a named one takes the next free name.
  EXPECT_TRUE(Paste("Text 60, 10, 40, 12, \"C\", .Label5\r\n"
                    "Text 60, 30, 40, 12, \"D\"\r\n")
                  .empty());
  // 3 new-dialog elements, 2 from the first paste, the added label4 and 2 from this paste make 8.
  // This paste's controls are entries 6 and 7.
  ASSERT_EQ(8u, g_view->Model().controls.size());
  // The capitalised Label5 still blocks label5, so the unnamed label takes label6.
  EXPECT_EQ("Label5", Entry(6)->name);
  EXPECT_EQ("label6", Entry(7)->name);
  // Names of other kinds count too: a button named like a label.
  Paste("Button 100, 10, 40, 14, \"E\", .label7\r\n");
  Command(ID_CTRL_LABEL);
  ASSERT_NE(nullptr, Selected());
  // label7 on a button blocks that name for labels too, so the added label becomes label8.
  EXPECT_EQ("label8", Selected()->name);
  // All names differ, in any case.
  std::vector<std::string> names;
  for (const auto& c : g_view->Model().controls) {
    std::string n = c->name;
    // Names are compared in lower case, so Label5 and label5 would count as a repeat.
    for (char& ch : n) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (const std::string& seen : names) EXPECT_NE(seen, n);
    names.push_back(n);
  }
}

// ---- drop-down heights ----

TEST_F(EditorRoundTrip, DropDownHeightsSurviveTwoRoundTrips) {
  // "\\t" in the source is a backslash and a t in the pasted text.
  const std::string lines =
      "DropListBox 110, 80, 100, 40, \"a\\tb\", .pick\r\n"
      "DropComboBox 10, 80, 90, 50, items$, .combo\r\n";
  Paste(lines);
  // The three new-dialog elements plus the two pasted ones.
  ASSERT_EQ(5u, g_view->Model().controls.size());
  // Copy right after the paste must give back exactly the pasted lines, heights 40 and 50
  // included.
  EXPECT_EQ(lines, Copied());
  Paste(Copied());  // the copy goes in again, as two more controls
  ASSERT_EQ(7u, g_view->Model().controls.size());
  EXPECT_EQ(lines, Copied());
  // A whole block likewise.
  const std::string block =
      "\tBegin Dialog UserDialog 240, 160 \r\n"
      "\t\tCaption \"Lists\"\r\n"
      "\t\t'$CStrings Save\r\n"
      "\t\tDropListBox 110, 80, 100, 40, \"a\\tb\", .pick\r\n"
      "\t\tDropComboBox 10, 80, 90, 50, items$, .combo\r\n"
      "\t\t'$CStrings Restore\r\n"
      "\tEnd Dialog\r\n";
  Paste(block);
  // With the dialog box selected, Copy writes the whole block, which must match the pasted one
  // character for character.
  Command(ID_EDIT_SELECTALL_DIALOG);
  EXPECT_EQ(block, Copied());
  Paste(Copied());
  Command(ID_EDIT_SELECTALL_DIALOG);
  EXPECT_EQ(block, Copied());
  // Shift+Down makes the list higher; that height travels too.
  Command(ID_EDIT_SELECTALL_DIALOG);
  Key(VK_TAB);
  ASSERT_EQ(Entry(1), Selected());
  // Each Shift+Down grows the selected list. After two presses the stored 40 must have risen.
  Key(VK_DOWN, true);
  Key(VK_DOWN, true);
  const std::string higher = Copied();
  int height = 0;
  // Position and width are matched literally, so only the height may differ from the original
  // line.
  ASSERT_EQ(1, sscanf(higher.c_str(), "DropListBox 110, 80, 100, %d,", &height)) << higher;
  EXPECT_GT(height, 40);
  Paste(higher);
  EXPECT_EQ(higher, Copied());
}

// ---- pictures ----

// A 24-bit bottom-up .bmp file of w x h pixels in one colour.
std::string BmpFile(int w, int h, COLORREF colour) {
  // Rows are padded to a multiple of 4 bytes. For w = 8: 24 bytes, already aligned. For w = 5: 15
  // rounds up to 16.
  const int row = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  ih.biSizeImage = static_cast<DWORD>(row * h);
  fh.bfType = 0x4D42;
  // Pixels start right after the two headers, because a 24-bit bitmap has no palette.
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + ih.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  std::string pixels(static_cast<size_t>(row * h), '\0');
  // Bytes go blue, green, red per pixel. Every row has one colour, so the bottom-up row order does
  // not matter.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y * row + x * 3)] = static_cast<char>(GetBValue(colour));
      pixels[static_cast<size_t>(y * row + x * 3 + 1)] = static_cast<char>(GetGValue(colour));
      pixels[static_cast<size_t>(y * row + x * 3 + 2)] = static_cast<char>(GetRValue(colour));
    }
  return bytes + pixels;
}

// The colour in the middle of what a picture control draws.
COLORREF DrawnCentre(const DlgControlData* c) {
  // The control paints its client area into a memory bitmap through WM_PRINTCLIENT, so windows
  // covering it on screen do not affect the pixel read.
  HWND hwnd = CQxDlgView::WindowOf(c);
  RECT r{};
  GetClientRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
  // The screen DC is only needed to make the compatible DC and bitmap, so it is released at once.
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  COLORREF centre = GetPixel(mem, r.right / 2, r.bottom / 2);
  // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a DC.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return centre;
}

TEST_F(EditorRoundTrip, PicturesLoadFromAFileAndFromTheClipboard) {
  const std::string path = wintest::TempPath("qxdlg-picture") + ".bmp";
  ASSERT_TRUE(wintest::WriteFile(path, BmpFile(8, 6, RGB(255, 0, 0))));
  std::string quoted;
  // Each backslash in the path is doubled inside the quoted name: C:\a becomes C:\\a.
  for (char ch : path) quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  Paste("Picture 10, 10, 40, 30, \"" + quoted + "\", 0, .fromFile\r\n");
  // Pasted controls follow the three new-dialog elements, so this one is entry 3.
  const auto* fromFile = dynamic_cast<const CDlgControl*>(Entry(3));
  ASSERT_NE(nullptr, fromFile);
  EXPECT_TRUE(fromFile->HasPicture());
  EXPECT_EQ(RGB(255, 0, 0), DrawnCentre(fromFile));
  DeleteFileA(path.c_str());

  // A clipboard bitmap in a format other than the screen's (a 24-bit DIB section)
  // is copied and drawn in its colour.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 8;
  bi.bmiHeader.biHeight = 6;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, dib);
  auto* p = static_cast<unsigned char*>(bits);
  // 8 pixels of 3 bytes give 24-byte rows with no padding, so 6 rows fill 144 bytes. Each pixel is
  // 255,0,0 in blue-green-red order, which draws blue.
  for (int i = 0; i < 6 * 24; i += 3) {  // rows of 24 bytes: blue
    p[i] = 255;
    p[i + 1] = 0;
    p[i + 2] = 0;
  }
  // The DIB handle goes onto the clipboard together with the text and is not deleted here.
  Paste("Picture 60, 10, 40, 30, \"\", 3, .fromClipboard\r\n", dib);
  const auto* fromClipboard = dynamic_cast<const CDlgControl*>(Entry(4));
  ASSERT_NE(nullptr, fromClipboard);
  EXPECT_TRUE(fromClipboard->HasPicture());
  EXPECT_EQ(RGB(0, 0, 255), DrawnCentre(fromClipboard));

  // No bitmap on the clipboard: "No Picture!" on the button face.
  Paste("Picture 110, 10, 40, 30, \"\", 3, .none\r\n");
  const auto* none = dynamic_cast<const CDlgControl*>(Entry(5));
  ASSERT_NE(nullptr, none);
  // Entry 5 is the third paste; with only text on the clipboard it holds no picture.
  EXPECT_FALSE(none->HasPicture());
}

// ---- the changed flag ----

TEST_F(EditorRoundTrip, RearrangingSetsTheChangedFlagAndClosingAsks) {
  const auto* ok = Entry(1);
  const auto* cancel = Entry(2);
  auto centre = [](const DlgControlData* c) {
    // ElementBox gives the box in the view's client coordinates, which is what the mouse messages
    // below expect.
    qx::dlg::Box b = g_view->ElementBox(c);
    return MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  };
  auto click = [&](const DlgControlData* c, bool shift) {
    // Shift adds the second click to the selection, which the align and size cases use to select
    // both buttons.
    SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), centre(c));
    SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, shift ? MK_SHIFT : 0, centre(c));
    Pump();
  };
  const struct {
    const char* what;
    std::function<void()> act;
    bool changes;
  } cases[] = {
      {"a click that moves nothing", [&] { click(ok, false); }, false},
      {"Align Left of two buttons already aligned",
       [&] {
         // A new dialog's OK and Cancel already share a left edge and a size, so Align Left here
         // and Size Both below move nothing and must leave the flag clear.
         click(ok, false);
         click(cancel, true);
         Command(ID_LAYOUT_ALIGNLEFT);
       },
       false},
      {"a mouse move",
       [&] {
         qx::dlg::Box b = g_view->ElementBox(ok);
         int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
         SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
         SendMessageA(g_view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 20, y + 20));
         SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x - 20, y + 20));
         Pump();
       },
       true},
      {"Align Top",
       [&] {
         click(ok, false);
         click(cancel, true);
         Command(ID_LAYOUT_ALIGNTOP);
       },
       true},
      {"a resize at the bottom-right handle",
       [&] {
         click(ok, false);
         qx::dlg::Box b = g_view->ElementBox(ok);
         // The press lands half a frame width beyond the bottom-right corner of the selected box,
         // where the test expects the resize handle.
         int t = GetSystemMetrics(SM_CXFRAME) + 1;
         int x = b.right + t / 2, y = b.bottom + t / 2;
         SendMessageA(g_view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
         SendMessageA(g_view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 15, y + 15));
         SendMessageA(g_view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x - 15, y + 15));
         Pump();
       },
       true},
      {"Size Both of two buttons of one size",
       [&] {
         click(ok, false);
         click(cancel, true);
         Command(ID_LAYOUT_SIZEBOTH);
       },
       false},
      {"a tab-order change",
       [&] {
         click(ok, false);
         // ID_LAYOUT_TABORDER is sent before and after the click, so the click in between is taken
         // as a tab-order choice.
         Command(ID_LAYOUT_TABORDER);
         click(cancel, false);  // Cancel becomes the first control
         Command(ID_LAYOUT_TABORDER);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Command(ID_FILE_NEW);
    // The lambdas capture ok and cancel by reference, so they are taken again from each new dialog
    // before the action runs.
    ok = Entry(1);
    cancel = Entry(2);
    ASSERT_FALSE(g_view->Model().changed);
    c.act();
    EXPECT_EQ(c.changes, g_view->Model().changed);
    g_asked.clear();
    // Answering Cancel to the save question keeps the window open. AllowClose must refuse exactly
    // when the model changed, and ask exactly once.
    g_answer = IDCANCEL;
    EXPECT_EQ(!c.changes, g_view->AllowClose());
    EXPECT_EQ(c.changes ? 1u : 0u, g_asked.size());
    g_answer = IDNO;
  }
}

// ---- help ----

TEST_F(EditorRoundTrip, HelpCommandsKeysAndGridSettingsHelp) {
  // The Help menu's items are enabled.
  HMENU menu = GetMenu(g_frame);
  // Takes the Help menu as the last top-level item. WM_INITMENUPOPUP lets the frame update item
  // states before they are read.
  HMENU helpMenu = GetSubMenu(menu, GetMenuItemCount(menu) - 1);
  SendMessageA(g_frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(helpMenu),
               MAKELPARAM(GetMenuItemCount(menu) - 1, FALSE));
  for (UINT id : {ID_HELP_INDEX, ID_HELP_SEARCH, ID_HELP_USING, ID_APP_ABOUT})
    EXPECT_EQ(0u, GetMenuState(helpMenu, id, MF_BYCOMMAND) & MF_GRAYED) << id;

  Command(ID_HELP_INDEX);
  Command(ID_HELP_SEARCH);
  // F1 and Shift+F1 go through the program's accelerators.
  for (bool shift : {false, true}) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    MSG msg{g_view->m_hWnd, WM_KEYDOWN, VK_F1, 0x003B0001, GetTickCount(), {}};
    // The key goes straight to PreTranslateMessage, which must report it handled, so F1 is served
    // by the program's accelerators rather than the view's key handler.
    EXPECT_TRUE(DlgEditorApp().PreTranslateMessage(msg));
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    Pump();
  }
  // Index, Search, then F1 and Shift+F1 make four calls in that order. Search asks a partial-key
  // lookup with an empty keyword, and the other three ask for the editor's own topic.
  ASSERT_EQ(4u, g_help.size());
  EXPECT_EQ(static_cast<UINT>(HELP_KEY), g_help[0].command);
  EXPECT_EQ("Dialog Editor", g_help[0].keyword);
  EXPECT_EQ(static_cast<UINT>(HELP_PARTIALKEY), g_help[1].command);
  EXPECT_EQ("", g_help[1].keyword);
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(static_cast<UINT>(HELP_KEY), g_help[i].command) << i;
    EXPECT_EQ("Dialog Editor", g_help[i].keyword) << i;
  }

  // Grid Settings: Help and F1 open its own topic.
  g_help.clear();
  // The Grid Settings dialog gets a click on control 100 and a WM_HELP. Each must open the Grid
  // Settings topic, and the dialog is then cancelled.
  fw::SetDialogHandler([](const fw::DialogCall& call) -> INT_PTR {
    HWND help = GetDlgItem(call.dialog, 100);
    SendMessageA(call.dialog, WM_COMMAND, MAKEWPARAM(100, BN_CLICKED),
                 reinterpret_cast<LPARAM>(help));
    HELPINFO info{};
    info.cbSize = sizeof info;
    SendMessageA(call.dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return IDCANCEL;
  });
  Command(ID_LAYOUT_GRIDSETTINGS);
  fw::SetDialogHandler(nullptr);
  ASSERT_EQ(2u, g_help.size());
  for (const Help& h : g_help) {
    EXPECT_EQ(static_cast<UINT>(HELP_KEY), h.command);
    EXPECT_EQ("Grid Settings", h.keyword);
  }
}

// ---- tool tips ----

TEST_F(EditorRoundTrip, ShowToolTipsIsCheckedAndSwitchesTheTipWindow) {
  HMENU menu = GetMenu(g_frame);
  HMENU windowMenu = nullptr;
  int position = -1;
  // Finds the menu by the item it holds rather than by position. GetMenuState returns -1 for an
  // item the menu lacks.
  for (int i = 0; i < GetMenuItemCount(menu) && !windowMenu; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (sub && GetMenuState(sub, ID_WINDOW_TOOLTIPS, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
      windowMenu = sub;
      position = i;
    }
  }
  ASSERT_NE(nullptr, windowMenu);
  // WM_INITMENUPOPUP is sent before each read so the check mark shows the frame's current state.
  // The item must never be greyed.
  auto checked = [&] {
    SendMessageA(g_frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(windowMenu),
                 MAKELPARAM(position, FALSE));
    UINT state = GetMenuState(windowMenu, ID_WINDOW_TOOLTIPS, MF_BYCOMMAND);
    EXPECT_EQ(0u, state & MF_GRAYED);
    return (state & MF_CHECKED) != 0;
  };
  HWND tip = Frame().ToolTips().m_hWnd;
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ("Cue", wintest::ClassName(tip));
  // The tip window belongs to the frame, not to either bar, so one window serves both bars.
  EXPECT_EQ(g_frame, GetWindow(tip, GW_OWNER));
  EXPECT_TRUE(checked());
  EXPECT_TRUE(IsWindowEnabled(tip));
  // Each switch must flip the menu check, the tip window's enabled state and ToolTipsEnabled
  // together.
  Command(ID_WINDOW_TOOLTIPS);
  EXPECT_FALSE(checked());
  EXPECT_FALSE(IsWindowEnabled(tip));
  EXPECT_FALSE(Frame().ToolTipsEnabled());
  Command(ID_WINDOW_TOOLTIPS);
  EXPECT_TRUE(checked());
  EXPECT_TRUE(Frame().ToolTipsEnabled());
}

TEST_F(EditorRoundTrip, TipOfTheButtonUnderTheRestingMouse) {
  // The mouse rests on the Cut button of the toolbar, then on Align Left of the
  // layout bar: each tip shows its own text.
  const struct {
    fw::CTipToolBar* bar;
    int index;
    const char* tip;
  } cases[] = {{&Frame().ToolBar(), 2, "Cut"}, {&Frame().LayoutBar(), 0, "Align Left"}};
  fw::CToolTipWindow& tips = Frame().ToolTips();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip);
    RECT button{};
    ASSERT_TRUE(SendMessageA(c.bar->m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(c.index),
                             reinterpret_cast<LPARAM>(&button)));
    POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(c.bar->m_hWnd, &at);
    // SetCursorPos moves the real cursor, and WM_SETCURSOR reports a mouse move over the bar's
    // client area. The wait pumps messages until the tip shows or 3 seconds pass.
    SetCursorPos(at.x, at.y);
    SendMessageA(c.bar->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.bar->m_hWnd),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(wintest::WaitFor(
        [&] {
          Pump();
          return IsWindowVisible(tips.m_hWnd) != FALSE;
        },
        3000));
    EXPECT_EQ(c.tip, tips.tipText);
  }
  // The mouse leaves the bars: the tip goes.
  RECT view{};
  GetWindowRect(g_view->m_hWnd, &view);
  // A point inside the design surface, away from both bars.
  SetCursorPos(view.right - 5, view.bottom - 5);
  EXPECT_TRUE(wintest::WaitFor(
      [&] {
        Pump();
        return IsWindowVisible(tips.m_hWnd) == FALSE;
      },
      3000));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int r = RUN_ALL_TESTS();
  // Empty handlers replace the recorders before shutdown, because the recorders write into this
  // file's globals.
  fw::SetMessageBoxHandler(fw::MessageBoxHandler());
  fw::SetHelpHandler(fw::HelpHandler());
  // The frame is destroyed before ExitInstance, and only if it still exists.
  if (g_frame && IsWindow(g_frame)) DestroyWindow(g_frame);
  DlgEditorApp().ExitInstance();
  return r;
}
