// The Color, General, Compiler and Runtime dialogs run for real from their
// templates; the framework's dialog seam hands each one to the test while it is
// up, and the message-box and help seams record what was asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ledit/Colours.h"
#include "editor/ledit/Ledit.h"
#include "editor/options/ColourDialog.h"
#include "editor/options/OptionDialogs.h"
#include "editor/options/OptionsCommon.h"
#include "fw/Seams.h"
#include "resources/options_ids.h"

namespace qx {
namespace {

// One recorded help request: the help file, the WinHelp command and the keyword passed as the
// call's data.
struct HelpRecord {
  std::string file;
  UINT command;
  std::string keyword;
};

// Runs `inside` on the live dialog and answers with its result; records message
// boxes (answered OK) and help calls.
class Seams {
 public:
  // The lambdas capture this, so the object must outlive every dialog call. dialogs counts the
  // calls and templateId keeps the last one's template; the destructor clears all three seams.
  explicit Seams(std::function<INT_PTR(HWND)> inside) {
    fw::SetDialogHandler([this, inside](const fw::DialogCall& call) {
      ++dialogs;
      templateId = call.templateId;
      return inside(call.dialog);
    });
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      messages.push_back(call.text);
      return IDOK;
    });
    fw::SetHelpHandler([this](const fw::HelpCall& call) {
      // For the partial-key command the data is the keyword string, copied here before the call
      // returns.
      help.push_back({call.file, call.command, reinterpret_cast<const char*>(call.data)});
      return TRUE;
    });
  }
  ~Seams() {
    fw::SetDialogHandler(nullptr);
    fw::SetMessageBoxHandler(nullptr);
    fw::SetHelpHandler(nullptr);
  }
  int dialogs = 0;
  int templateId = 0;
  std::vector<std::string> messages;
  std::vector<HelpRecord> help;
};

// Sends WM_COMMAND as the control would: id in the low word, notification code in the high word
// and the control's handle in lParam. The default BN_CLICKED suits buttons, IDOK included.
void Command(HWND dialog, int id, WORD code = BN_CLICKED) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Text of a dialog control, cut to 1023 characters by the buffer.
std::string Text(HWND dialog, int id) {
  char buffer[1024] = "";
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// Sends characters one at a time as typing does, so an edit control's EM_LIMITTEXT applies;
// SetWindowText would bypass that limit.
void TypeChars(HWND control, char c, int count) {
  for (int i = 0; i < count; ++i) SendMessageA(control, WM_CHAR, WPARAM(c), 0);
}

// ---- Color

class ColorDialog : public ::testing::Test {
 protected:
  // The role colour table is global, so each test starts from the defaults and leaves them behind.
  void SetUp() override { ResetRoleColours(); }
  void TearDown() override { ResetRoleColours(); }
};

// Each list entry's item data points to the dialog's ColourItem for that role, which holds the
// edited indices until OK.
const ColourItem* ItemOf(HWND dialog, int index) {
  return reinterpret_cast<const ColourItem*>(
      SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, LB_GETITEMDATA, WPARAM(index), 0));
}
// Index of the list's current selection, or -1 (LB_ERR) when there is none.
int Selected(HWND dialog) {
  return int(SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, LB_GETCURSEL, 0, 0));
}
// As the user picking an entry with the mouse.
void Pick(HWND dialog, int index) {
  // LB_SETCURSEL sends no notification of its own, so the LBN_SELCHANGE that a mouse pick would
  // send is sent by hand to update the grids.
  SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, LB_SETCURSEL, WPARAM(index), 0);
  Command(dialog, IDC_COLOR_ITEMS, LBN_SELCHANGE);
}
// Keys go to the grid control itself, which reports each committed key to the dialog.
void GridKey(HWND dialog, int grid, WPARAM key) {
  SendDlgItemMessageA(dialog, grid, WM_KEYDOWN, key, 0);
}

// Role 0 keeps its default foreground 8 while its background becomes 6, so the two grids show 8
// and 6 for the first item. Role 2's foreground 5 shows that the items read the table. The sample
// starts hidden, and the owner-drawn rows are at least 18 pixels and one font line tall.
TEST_F(ColorDialog, OpensWithTheTableAndTheFirstItemSelected) {
  SetRoleForegroundIndex(2, 5);
  SetRoleBackgroundIndex(0, 6);
  Seams seams([](HWND dialog) {
    char caption[32] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ("Color", caption);
    EXPECT_EQ(5, SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, LB_GETCOUNT, 0, 0));
    const char* names[] = {"Normal Text (Default)", "Selected Text", "Traced Text", "Error Text",
                           "Breakpoint Text"};
    for (int i = 0; i < 5; ++i) {
      const ColourItem* item = ItemOf(dialog, i);
      EXPECT_EQ(i, item->role);
      EXPECT_STREQ(names[i], item->name);
      EXPECT_EQ(RoleForegroundIndex(i), item->foreground);
      EXPECT_EQ(RoleBackgroundIndex(i), item->background);
    }
    EXPECT_EQ(5, ItemOf(dialog, 2)->foreground);
    EXPECT_EQ(0, Selected(dialog));
    EXPECT_EQ(8, GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_FOREGROUND)));
    EXPECT_EQ(6, GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_BACKGROUND)));
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, IDC_COLOR_SAMPLE), GWL_STYLE) & WS_VISIBLE);
    int height = int(SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_GE(height, 18);
    HDC dc = GetDC(dialog);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    ReleaseDC(dialog, dc);
    EXPECT_GE(height, tm.tmHeight);
    return INT_PTR(IDCANCEL);
  });
  EXPECT_EQ(0, ShowColourDialog(nullptr));
  EXPECT_EQ(1, seams.dialogs);
  EXPECT_EQ(IDD_OPTIONS_COLOR, seams.templateId);
}

// A typed letter selects the next role name starting with it, ignoring case. The search begins
// after the current entry and wraps, so the entry itself is found last: 'S' from "Selected Text"
// stays. Role 4's foreground is set to 9 so the grids can be seen following the selection to a
// non-default item.
TEST_F(ColorDialog, TypedCharacterSelectsTheNextRoleByItsFirstLetter) {
  SetRoleForegroundIndex(4, 9);
  Seams seams([](HWND dialog) {
    struct Case {
      int from;
      char typed;
      int to;
    } cases[] = {
        {0, 'B', 4}, {0, 'b', 4}, {1, 'S', 1},  // from "Selected Text" it stays
        {2, 'S', 1},                            // from "Traced Text" it wraps
        {1, 's', 1}, {3, 'e', 3}, {4, 'n', 0}, {0, 'T', 2}, {2, 'x', 2},  // no match: no move
    };
    HWND list = GetDlgItem(dialog, IDC_COLOR_ITEMS);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.from << " " << c.typed);
      Pick(dialog, c.from);
      SendMessageA(list, WM_CHAR, WPARAM(c.typed), 0);
      EXPECT_EQ(c.to, Selected(dialog));
      EXPECT_EQ(RoleForegroundIndex(c.to),
                GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_FOREGROUND)));
      EXPECT_EQ(RoleBackgroundIndex(c.to),
                GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_BACKGROUND)));
    }
    return INT_PTR(IDCANCEL);
  });
  ShowColourDialog(nullptr);
  EXPECT_EQ(1, seams.dialogs);
}

// 'S' selects Selected Text, role 1. Defaults resets every item and reselects the first, but only
// in the dialog; Cancel leaves the table as FormatEditorColours showed it before.
TEST_F(ColorDialog, GridsEditTheItemAndDefaultsThenCancelLeavesTheTable) {
  SetRoleForegroundIndex(2, 5);
  SetRoleBackgroundIndex(4, 14);
  std::string before = FormatEditorColours();
  Seams seams([](HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, WM_CHAR, 'S', 0);
    GridKey(dialog, IDC_COLOR_FOREGROUND, VK_RIGHT);  // white 0 -> 1
    GridKey(dialog, IDC_COLOR_BACKGROUND, VK_UP);     // black 8 -> 4
    EXPECT_EQ(1, ItemOf(dialog, 1)->foreground);
    EXPECT_EQ(4, ItemOf(dialog, 1)->background);
    EXPECT_EQ(0, RoleForegroundIndex(1)) << "nothing is stored before OK";

    Command(dialog, IDC_COLOR_DEFAULTS);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(RoleDefaultForegroundIndex(i), ItemOf(dialog, i)->foreground) << i;
      EXPECT_EQ(RoleDefaultBackgroundIndex(i), ItemOf(dialog, i)->background) << i;
    }
    EXPECT_EQ(0, Selected(dialog));
    EXPECT_EQ(8, GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_FOREGROUND)));
    EXPECT_EQ(0, GetColourGridSelection(GetDlgItem(dialog, IDC_COLOR_BACKGROUND)));
    return INT_PTR(IDCANCEL);
  });
  EXPECT_EQ(0, ShowColourDialog(nullptr));
  EXPECT_EQ(before, FormatEditorColours());
}

// Counts the WM_PAINT messages the owner receives, to see that the dialog repaints it after OK.
int g_ownerPaints = 0;
LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) ++g_ownerPaints;
  return DefWindowProcA(window, msg, wp, lp);
}

// A visible popup owner at the given screen rectangle; registering the class again on later calls
// fails without harm.
HWND MakeOwner(int x, int y, int width, int height) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OptionsTestOwner";
  RegisterClassA(&wc);
  return CreateWindowA("OptionsTestOwner", "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                       nullptr, wc.hInstance, nullptr);
}

// The table prints as foreground,background for each role in turn, so after these edits roles 0 to
// 4 read 8,0 0,8 5,3 4,15 2,0, with role 3 being Error Text.
TEST_F(ColorDialog, OkStoresEveryItemAndRepaintsTheOwner) {
  HWND owner = MakeOwner(50, 50, 300, 200);
  ASSERT_NE(nullptr, owner);
  UpdateWindow(owner);
  SetRoleForegroundIndex(2, 5);
  Seams seams([](HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_COLOR_ITEMS, WM_CHAR, 'E', 0);  // "Error Text"
    GridKey(dialog, IDC_COLOR_BACKGROUND, VK_END);
    GridKey(dialog, IDC_COLOR_FOREGROUND, VK_DOWN);  // white 0 -> 4
    // Zeroed just before the dialog answers, so only paints after OK are counted.
    g_ownerPaints = 0;
    return INT_PTR(IDOK);
  });
  EXPECT_EQ(1, ShowColourDialog(owner));
  EXPECT_EQ(4, RoleForegroundIndex(3));
  EXPECT_EQ(15, RoleBackgroundIndex(3));
  EXPECT_EQ(5, RoleForegroundIndex(2)) << "untouched roles keep their colours";
  EXPECT_EQ("8,0,0,8,5,3,4,15,2,0", FormatEditorColours());
  EXPECT_GE(g_ownerPaints, 1);

  Seams defaults([](HWND dialog) {
    Command(dialog, IDC_COLOR_DEFAULTS);
    return INT_PTR(IDOK);
  });
  EXPECT_EQ(1, ShowColourDialog(owner));
  // Defaults then OK stores every role's default, undoing role 2's 5 and giving role 3 0,2.
  EXPECT_EQ("8,0,0,8,0,3,0,2,2,0", FormatEditorColours());
  DestroyWindow(owner);
}

// Same tolerance as in the grid test: each channel within 8.
bool Near(COLORREF a, COLORREF b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(GetRValue(a), GetRValue(b)) <= 8 && d(GetGValue(a), GetGValue(b)) <= 8 &&
         d(GetBValue(a), GetBValue(b)) <= 8;
}

TEST_F(ColorDialog, DrawsItemsAndTheSample) {
  SetRoleForegroundIndex(2, 5);  // yellow over blue
  Seams seams([](HWND dialog) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const ColourItem* item = ItemOf(dialog, 2);
    // Item 2 is drawn straight into a memory bitmap, once plain and once selected, with rcItem at
    // (10, 20). The foreground swatch covers x 13..30, y 21..32 and the background one x 19..36, y
    // 25..36. So (28, 30) lies in both, (34, 34) only in the background one and (36, 36) on its
    // frame; (40, 22) lies past the swatches on the row's own background.
    for (bool selected : {false, true}) {
      SCOPED_TRACE(selected);
      DRAWITEMSTRUCT draw = {};
      draw.CtlType = ODT_LISTBOX;
      draw.CtlID = IDC_COLOR_ITEMS;
      draw.itemID = 2;
      draw.itemAction = ODA_DRAWENTIRE;
      draw.itemState = selected ? ODS_SELECTED : 0;
      draw.hwndItem = GetDlgItem(dialog, IDC_COLOR_ITEMS);
      draw.hDC = dc;
      draw.rcItem = RECT{10, 20, 200, 40};
      draw.itemData = reinterpret_cast<ULONG_PTR>(item);
      SendMessageA(dialog, WM_DRAWITEM, IDC_COLOR_ITEMS, reinterpret_cast<LPARAM>(&draw));
      // Foreground swatch at (13, 21), 18 x 12; background one offset by (6, 4).
      EXPECT_TRUE(Near(GetSysColor(COLOR_WINDOWFRAME), GetPixel(dc, 13, 21)));
      EXPECT_TRUE(Near(GetPaletteColour(5), GetPixel(dc, 15, 23)));
      EXPECT_TRUE(Near(GetPaletteColour(5), GetPixel(dc, 28, 30))) << "foreground on top";
      EXPECT_TRUE(Near(GetPaletteColour(3), GetPixel(dc, 34, 34))) << "background below";
      EXPECT_TRUE(Near(GetSysColor(COLOR_WINDOWFRAME), GetPixel(dc, 36, 36)));
      EXPECT_TRUE(
          Near(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW), GetPixel(dc, 40, 22)));
    }
    // The sample, in the selected item's colours.
    Pick(dialog, 2);
    // The dialog paints its client area into the memory DC. The sample's screen rectangle is then
    // mapped to dialog client coordinates to find its pixels there.
    SendMessageA(dialog, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RECT sample;
    GetWindowRect(GetDlgItem(dialog, IDC_COLOR_SAMPLE), &sample);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&sample), 2);
    EXPECT_TRUE(Near(GetPaletteColour(3), GetPixel(dc, sample.left + 1, sample.top + 1)));
    bool textSeen = false;
    // At least one pixel of the middle row must match the foreground, where the sample's text
    // crosses it.
    int midY = (sample.top + sample.bottom) / 2;
    for (int x = sample.left; x < sample.right && !textSeen; ++x)
      textSeen = Near(GetPaletteColour(5), GetPixel(dc, x, midY));
    EXPECT_TRUE(textSeen) << "text in the foreground colour across the middle";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return INT_PTR(IDCANCEL);
  });
  ShowColourDialog(nullptr);
  EXPECT_EQ(1, seams.dialogs);
}

// The hook exists only while a dialog runs. CallMsgFilter with MSGF_DIALOGBOX hands a message to
// it directly: F1 is consumed and asks for help, while F2 is passed on. The posted F1 then takes
// the dialog manager's path, so two help requests are expected, both for the caption's topic.
TEST_F(ColorDialog, F1PressesHelpWhileTheDialogRuns) {
  Seams seams([](HWND dialog) {
    EXPECT_TRUE(fw::F1HelpHook::Installed());
    MSG f1 = {};
    f1.hwnd = GetDlgItem(dialog, IDC_COLOR_ITEMS);
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    EXPECT_TRUE(CallMsgFilterA(&f1, MSGF_DIALOGBOX)) << "the key is used up";
    MSG other = f1;
    other.wParam = VK_F2;
    EXPECT_FALSE(CallMsgFilterA(&other, MSGF_DIALOGBOX));
    // The same through the dialog manager, as the modal loop hands keys over.
    PostMessageA(f1.hwnd, WM_KEYDOWN, VK_F1, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    return INT_PTR(IDCANCEL);
  });
  EXPECT_FALSE(fw::F1HelpHook::Installed());
  ShowColourDialog(nullptr);
  ASSERT_EQ(2u, seams.help.size());
  for (const HelpRecord& call : seams.help) {
    EXPECT_EQ("Color Dialog Box (Editor)", call.keyword);
    EXPECT_EQ(UINT(HELP_PARTIALKEY), call.command);
    EXPECT_EQ("qx.hlp", call.file);
  }
  EXPECT_FALSE(fw::F1HelpHook::Installed()) << "removed with the dialog";

  // Nested holders share the hook; it goes with the last one.
  {
    fw::F1HelpHook outer;
    ShowColourDialog(nullptr);
    EXPECT_TRUE(fw::F1HelpHook::Installed());
  }
  EXPECT_FALSE(fw::F1HelpHook::Installed());
}

// The first owner lies well inside the work area, so the dialog's centre should land within a
// pixel of the owner's centre, (300, 230). The other owners hang off the bottom-right and the
// top-left; for those only the work-area bounds are checked.
TEST_F(ColorDialog, CentredOverItsOwnerAndKeptOnTheScreen) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    int x, y;
    bool centred;
  } cases[] = {{100, 80, true}, {work.right - 60, work.bottom - 40, false}, {-250, -150, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HWND owner = MakeOwner(c.x, c.y, 400, 300);
    RECT dialogRect = {};
    Seams seams([&](HWND dialog) {
      GetWindowRect(dialog, &dialogRect);
      return INT_PTR(IDCANCEL);
    });
    ShowColourDialog(owner);
    EXPECT_GE(dialogRect.left, work.left);
    EXPECT_GE(dialogRect.top, work.top);
    EXPECT_LE(dialogRect.right, work.right);
    EXPECT_LE(dialogRect.bottom, work.bottom);
    if (c.centred) {
      EXPECT_NEAR(c.x + 200, (dialogRect.left + dialogRect.right) / 2, 1);
      EXPECT_NEAR(c.y + 150, (dialogRect.top + dialogRect.bottom) / 2, 1);
    }
    DestroyWindow(owner);
  }
}

// ---- General

TEST(GeneralOptionsDialog, ShowsTheValuesWithTheirLimits) {
  GeneralOptions values;
  values.tabSize = 7;
  values.scriptAuthor = "Ann Other";
  values.promptForSummary = false;
  values.showToolTips = true;
  Seams seams([](HWND dialog) {
    EXPECT_EQ("7", Text(dialog, IDC_GENERAL_TABSTOPS));
    EXPECT_EQ("Ann Other", Text(dialog, IDC_GENERAL_AUTHOR));
    // OnInitDialog limits the tab field to 3 digits and the author field to 45 characters.
    EXPECT_EQ(3, SendDlgItemMessageA(dialog, IDC_GENERAL_TABSTOPS, EM_GETLIMITTEXT, 0, 0));
    EXPECT_EQ(45, SendDlgItemMessageA(dialog, IDC_GENERAL_AUTHOR, EM_GETLIMITTEXT, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageA(dialog, IDC_GENERAL_SUMMARY, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(dialog, IDC_GENERAL_TOOLTIPS, BM_GETCHECK, 0, 0));
    // Typing stops at 45 characters; 44 of them come back.
    HWND author = GetDlgItem(dialog, IDC_GENERAL_AUTHOR);
    SetWindowTextA(author, "");
    TypeChars(author, 'w', 50);
    EXPECT_EQ(std::string(45, 'w'), Text(dialog, IDC_GENERAL_AUTHOR));
    SendDlgItemMessageA(dialog, IDC_GENERAL_SUMMARY, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(dialog, IDC_GENERAL_TOOLTIPS, BM_SETCHECK, BST_UNCHECKED, 0);
    return INT_PTR(IDOK);
  });
  EXPECT_TRUE(ShowGeneralOptions(nullptr, &values));
  EXPECT_EQ(IDD_OPTIONS_GENERAL, seams.templateId);
  EXPECT_EQ(7, values.tabSize);
  EXPECT_EQ(std::string(44, 'w'), values.scriptAuthor);
  EXPECT_TRUE(values.promptForSummary);
  EXPECT_FALSE(values.showToolTips);
  EXPECT_TRUE(seams.messages.empty());
}

// Empty and non-numeric text fail like 0, 1 and 25. After a refusal there is one message box with
// the fixed text, the focus is back in the field and the dialog stays up. The handler then puts 9
// in the field, which is the value expected to be stored.
TEST(GeneralOptionsDialog, TabSizeOutsideTwoToTwentyFourKeepsTheDialogOpen) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {{"1", false}, {"25", false}, {"", false},  {"abc", false},
               {"0", false}, {"2", true},   {"24", true}, {"12", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GeneralOptions values;
    values.tabSize = 4;
    Seams seams([&](HWND dialog) {
      SetDlgItemTextA(dialog, IDC_GENERAL_TABSTOPS, c.text);
      Command(dialog, IDOK);
      if (c.accepted) return INT_PTR(IDOK);  // closed already; the answer changes nothing
      // Still open after the refusal: a good value is then taken.
      EXPECT_TRUE(IsWindow(dialog));
      EXPECT_EQ(GetDlgItem(dialog, IDC_GENERAL_TABSTOPS), GetFocus());
      SetDlgItemTextA(dialog, IDC_GENERAL_TABSTOPS, "9");
      return INT_PTR(IDOK);
    });
    EXPECT_TRUE(ShowGeneralOptions(nullptr, &values));
    if (c.accepted) {
      EXPECT_TRUE(seams.messages.empty());
      EXPECT_EQ(atoi(c.text), values.tabSize);
    } else {
      ASSERT_EQ(1u, seams.messages.size());
      EXPECT_EQ("Invalid tab size.  Tab size must be between 2 and 24.", seams.messages[0]);
      EXPECT_EQ(9, values.tabSize);
    }
  }
}

// Edits made before Cancel never reach the caller's struct.
TEST(GeneralOptionsDialog, CancelLeavesTheValues) {
  GeneralOptions values;
  values.tabSize = 5;
  values.scriptAuthor = "Kept";
  Seams seams([](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_GENERAL_TABSTOPS, "3");
    SetDlgItemTextA(dialog, IDC_GENERAL_AUTHOR, "Changed");
    return INT_PTR(IDCANCEL);
  });
  EXPECT_FALSE(ShowGeneralOptions(nullptr, &values));
  EXPECT_EQ(5, values.tabSize);
  EXPECT_EQ("Kept", values.scriptAuthor);
}

// ---- Compiler and Runtime

TEST(CompilerOptionsDialog, RoundTripsBothFlags) {
  // bits covers all four combinations of the two flags, each answered with OK and with Cancel. The
  // handler flips both boxes, so after OK each flag is the opposite of its start and after Cancel
  // it is unchanged: the expected value is start != flipped.
  for (int bits = 0; bits < 4; ++bits) {
    for (INT_PTR answer : {INT_PTR(IDOK), INT_PTR(IDCANCEL)}) {
      SCOPED_TRACE(testing::Message() << bits << " " << answer);
      CompilerOptions values;
      values.requireDim = (bits & 1) != 0;
      values.requireSubDecl = (bits & 2) != 0;
      Seams seams([&](HWND dialog) {
        EXPECT_EQ((bits & 1) ? BST_CHECKED : BST_UNCHECKED,
                  SendDlgItemMessageA(dialog, IDC_COMPILER_REQUIRE_DIM, BM_GETCHECK, 0, 0));
        EXPECT_EQ((bits & 2) ? BST_CHECKED : BST_UNCHECKED,
                  SendDlgItemMessageA(dialog, IDC_COMPILER_REQUIRE_DECL, BM_GETCHECK, 0, 0));
        // Flip both, as clicks would.
        SendDlgItemMessageA(dialog, IDC_COMPILER_REQUIRE_DIM, BM_SETCHECK, (bits & 1) ? 0 : 1, 0);
        SendDlgItemMessageA(dialog, IDC_COMPILER_REQUIRE_DECL, BM_SETCHECK, (bits & 2) ? 0 : 1, 0);
        return answer;
      });
      EXPECT_EQ(answer == IDOK, ShowCompilerOptions(nullptr, &values));
      EXPECT_EQ(IDD_OPTIONS_COMPILER, seams.templateId);
      bool flipped = answer == IDOK;
      EXPECT_EQ(((bits & 1) != 0) != flipped, values.requireDim);
      EXPECT_EQ(((bits & 2) != 0) != flipped, values.requireSubDecl);
    }
  }
}

TEST(RuntimeOptionsDialog, RoundTripsArgumentsAndAutoSave) {
  RuntimeOptions values;
  values.scriptArguments = "-x \"a b\"";
  values.autoSaveRun = true;
  Seams seams([](HWND dialog) {
    EXPECT_EQ("-x \"a b\"", Text(dialog, IDC_RUNTIME_ARGUMENTS));
    // The field shows the caller's text, quotes included, and its limit is kMaxScriptArguments.
    EXPECT_EQ(256, SendDlgItemMessageA(dialog, IDC_RUNTIME_ARGUMENTS, EM_GETLIMITTEXT, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(dialog, IDC_RUNTIME_AUTOSAVE, BM_GETCHECK, 0, 0));
    HWND arguments = GetDlgItem(dialog, IDC_RUNTIME_ARGUMENTS);
    SetWindowTextA(arguments, "");
    // 300 keystrokes stop at the limit, so 256 characters come back after OK.
    TypeChars(arguments, 'q', 300);
    SendDlgItemMessageA(dialog, IDC_RUNTIME_AUTOSAVE, BM_SETCHECK, BST_UNCHECKED, 0);
    return INT_PTR(IDOK);
  });
  EXPECT_TRUE(ShowRuntimeOptions(nullptr, &values));
  EXPECT_EQ(IDD_OPTIONS_RUNTIME, seams.templateId);
  EXPECT_EQ(std::string(256, 'q'), values.scriptArguments);
  EXPECT_FALSE(values.autoSaveRun);

  // A second Seams answers the next dialog; the edit made before Cancel is dropped.
  Seams cancel([](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_RUNTIME_ARGUMENTS, "other");
    return INT_PTR(IDCANCEL);
  });
  EXPECT_FALSE(ShowRuntimeOptions(nullptr, &values));
  EXPECT_EQ(std::string(256, 'q'), values.scriptArguments);
}

// ---- Help buttons

TEST(OptionDialogHelp, HelpButtonOpensTheTopicOfTheCaption) {
  // For each of the four dialogs, a Help click makes one partial-key request in qx.hlp, named
  // after the caption, and leaves the dialog open.
  struct Case {
    const char* keyword;
    std::function<void()> show;
  } cases[] = {
      {"General Options Dialog Box (Editor)",
       [] {
         GeneralOptions v;
         ShowGeneralOptions(nullptr, &v);
       }},
      {"Compiler Options Dialog Box (Editor)",
       [] {
         CompilerOptions v;
         ShowCompilerOptions(nullptr, &v);
       }},
      {"Runtime Options Dialog Box (Editor)",
       [] {
         RuntimeOptions v;
         ShowRuntimeOptions(nullptr, &v);
       }},
      {"Color Dialog Box (Editor)", [] { ShowColourDialog(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    Seams seams([](HWND dialog) {
      Command(dialog, IDC_OPTIONS_HELP);
      EXPECT_TRUE(IsWindow(dialog));
      return INT_PTR(IDCANCEL);
    });
    c.show();
    ASSERT_EQ(1u, seams.help.size());
    EXPECT_EQ(c.keyword, seams.help[0].keyword);
    EXPECT_EQ(UINT(HELP_PARTIALKEY), seams.help[0].command);
    EXPECT_EQ("qx.hlp", seams.help[0].file);
  }
}

}  // namespace
}  // namespace qx
