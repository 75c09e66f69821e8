// The editor's main frame as a user meets it, on the real editor library with
// the stand-in engine: the recent-file entries of the File menu across two
// runs (shown, opened, a gone one removed), the prompts of the drop-down menu
// titles, the keys the menu texts of both programs name, and the frame coming
// forward when the application becomes active.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/debug/EngineAbi.h"
#include "engine/HostApi.h"
#include "fw/Ids.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

// The engine instance every run of the editor uses, and its settings file.
struct Engine {
  Engine() {
    module = LoadLibraryA("QX220EX.dll");
    if (!module) return;
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(module, qxeng::kQxEngineCreateName)));
    auto profilePath = reinterpret_cast<qx::PfnEngGetProfilePath>(reinterpret_cast<void*>(
        GetProcAddress(module, MAKEINTRESOURCEA(qx::kOrdEngGetProfilePath))));
    handle = create();
    char path[260] = {};
    profilePath(handle, path, sizeof path);
    profile = path;
  }
  HMODULE module = nullptr;
  int32_t handle = 0;
  std::string profile;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// Runs the editor library (loaded for this run only, as the host does) with
// the scripted answers `answers`; `drive` gets the main window on another thread.
void RunEditor(const std::string& ui, const std::string& answers,
               const std::function<void(HWND)>& drive) {
  SetEnvironmentVariableA("QX_SCRIPTED_UI", ui.c_str());
  SetEnvironmentVariableA("QX_SCRIPTED_ANSWERS", answers.c_str());
  HMODULE editor = LoadLibraryA("qxe220ex.dll");
  ASSERT_NE(nullptr, editor);
  auto run =
      reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor, "_qxEditorRun")));
  bool seen = false;
  std::string line = "-!" + std::to_string(TheEngine().handle);
  EXPECT_EQ(0, wintest::RunWithMainWindow([&] { return run(line.c_str()); }, drive, &seen));
  EXPECT_TRUE(seen);
  FreeLibrary(editor);
  SetEnvironmentVariableA("QX_SCRIPTED_UI", nullptr);
  SetEnvironmentVariableA("QX_SCRIPTED_ANSWERS", nullptr);
}

// The File menu as it shows when opened: its items' ids and texts.
std::vector<std::pair<UINT, std::string>> OpenFileMenu(HWND frame) {
  HMENU file = GetSubMenu(GetMenu(frame), 0);
  SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  std::vector<std::pair<UINT, std::string>> items;
  for (int i = 0, n = GetMenuItemCount(file); i < n; ++i) {
    char text[512] = {};
    GetMenuStringA(file, i, text, sizeof text, MF_BYPOSITION);
    UINT id = GetMenuItemID(file, i);
    if (id != 0) items.emplace_back(id, text);
  }
  return items;
}

std::vector<std::pair<UINT, std::string>> RecentEntries(HWND frame) {
  std::vector<std::pair<UINT, std::string>> recent;
  for (auto& item : OpenFileMenu(frame))
    if (item.first >= 57616 && item.first <= 57619) recent.push_back(item);
  return recent;
}

bool Enabled(HWND frame, UINT id) {
  HMENU file = GetSubMenu(GetMenu(frame), 0);
  return (GetMenuState(file, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::string Profile(const char* key) {
  char value[512] = {};
  GetPrivateProfileStringA("Recent File List", key, "", value, sizeof value,
                           TheEngine().profile.c_str());
  return value;
}

TEST(EditorMenu, RecentFilesAreShownOpenedAndAGoneOneIsRemoved) {
  ASSERT_NE(0, TheEngine().handle);
  DeleteFileA(TheEngine().profile.c_str());
  const std::string dir = wintest::TempPath("recent dir & more");
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  const std::string script = dir + "\\kept.qxs";
  const std::string gone = dir + "\\gone.qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\nEnd Sub\r\n"));
  const std::string ui = wintest::TempPath("recent-ui");

  // First run: an empty list shows a greyed placeholder; opening the script
  // through File Open puts it on the list, which is stored at exit.
  std::vector<std::pair<UINT, std::string>> before;
  bool placeholderEnabled = true;
  RunEditor(ui, script, [&](HWND frame) {
    before = RecentEntries(frame);
    placeholderEnabled = Enabled(frame, 57616);
    SendMessageA(frame, WM_COMMAND, 57601, 0);  // File Open
  });
  ASSERT_EQ(1u, before.size());
  EXPECT_EQ("Recent File", before[0].second);
  EXPECT_FALSE(placeholderEnabled);
  char full[MAX_PATH];
  GetFullPathNameA(script.c_str(), sizeof full, full, nullptr);
  EXPECT_EQ(full, Profile("File1"));

  // A second entry whose file has gone since.
  WritePrivateProfileStringA("Recent File List", "File2", gone.c_str(),
                             TheEngine().profile.c_str());

  // Second run: both entries show; the first opens the script; the gone one
  // reports the failed open and leaves the list.
  std::vector<std::pair<UINT, std::string>> shown, after;
  std::string titleAfterOpen;
  DeleteFileA(ui.c_str());
  RunEditor(ui, "", [&](HWND frame) {
    shown = RecentEntries(frame);
    SendMessageA(frame, WM_COMMAND, 57616, 0);
    titleAfterOpen = wintest::WindowText(frame);
    SendMessageA(frame, WM_COMMAND, 57617, 0);
    after = RecentEntries(frame);
  });
  ASSERT_EQ(2u, shown.size());
  // An ampersand of the path shows as itself.
  auto menuText = [](const std::string& path) {
    std::string text;
    for (char c : path) text += c == '&' ? std::string("&&") : std::string(1, c);
    return text;
  };
  EXPECT_EQ(std::string("&1 ") + menuText(full), shown[0].second);
  EXPECT_EQ(57616u, shown[0].first);
  EXPECT_EQ("&2 " + menuText(gone), shown[1].second);
  EXPECT_EQ(57617u, shown[1].first);
  EXPECT_NE(std::string::npos, titleAfterOpen.find("kept.qxs")) << titleAfterOpen;
  const std::string log = wintest::ReadFile(ui);
  EXPECT_NE(std::string::npos, log.find("MessageBox")) << "the failed open is reported: " << log;
  ASSERT_EQ(1u, after.size());
  EXPECT_EQ(std::string("&1 ") + menuText(full), after[0].second);
  EXPECT_EQ(full, Profile("File1"));
  EXPECT_EQ("", Profile("File2"));

  DeleteFileA(script.c_str());
  RemoveDirectoryA(dir.c_str());
  DeleteFileA(ui.c_str());
  DeleteFileA(TheEngine().profile.c_str());
}

std::string MessagePane(HWND frame) {
  HWND status = GetDlgItem(frame, 59393);
  char text[256] = {};
  SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

TEST(EditorMenu, MenuTitlesShowTheirPrompts) {
  ASSERT_NE(0, TheEngine().handle);
  const std::string ui = wintest::TempPath("prompts-ui");
  std::vector<std::string> titles;
  std::string system, item, idle;
  RunEditor(ui, "", [&](HWND frame) {
    HMENU bar = GetMenu(frame);
    auto select = [&](UINT item, UINT flags, HMENU menu) {
      SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
      return MessagePane(frame);
    };
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      titles.push_back(select(i, MF_POPUP | MF_HILITE | MF_MOUSESELECT, bar));
    system = select(0, MF_POPUP | MF_HILITE | MF_SYSMENU, GetSystemMenu(frame, FALSE));
    item = select(ID_FILE_NEW, MF_HILITE, GetSubMenu(bar, 0));
    idle = select(0, 0xFFFF, nullptr);
  });
  EXPECT_EQ(
      (std::vector<std::string>{
          "Create, open, save or print scripts, or exit",
          "Undo, cut, copy, paste, find or replace text",
          "Check, run, step through or debug scripts",
          "Set compiler, runtime, debugger, general, colour and font options",
          "Switch to the host, start the dialog editor, or show or hide the bars", "Get help"}),
      titles);
  EXPECT_EQ("Move, size or close window, or display Task List", system);
  EXPECT_EQ("Create a new script", item);
  EXPECT_EQ(" ", idle);
  DeleteFileA(ui.c_str());
}

TEST(EditorFrame, BecomingActiveBringsTheFrameForward) {
  ASSERT_NE(0, TheEngine().handle);
  const std::string ui = wintest::TempPath("activate-ui");
  bool otherInFront = false, frameInFront = false;
  RunEditor(ui, "", [&](HWND frame) {
    // Another window is in front when the editor's application is activated.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(other);
    otherInFront = wintest::WaitFor([&] { return GetForegroundWindow() == other; }, 2000);
    SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0);
    frameInFront = wintest::WaitFor([&] { return GetForegroundWindow() == frame; }, 2000);
    DestroyWindow(other);
  });
  EXPECT_TRUE(otherInFront);
  EXPECT_TRUE(frameInFront);
  DeleteFileA(ui.c_str());
}

// ---- docking the toolbar ----

RECT ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT ClientScreenRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A point of the bar that is not on a button: beyond its last button.
POINT GripPoint(HWND bar) {
  const int count = static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
  RECT last{};
  SendMessageA(bar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
  RECT client{};
  GetClientRect(bar, &client);
  const bool vertical = (client.bottom - client.top) > (client.right - client.left);
  return vertical ? POINT{(last.left + last.right) / 2, (last.bottom + client.bottom) / 2}
                  : POINT{(last.right + client.right) / 2, (last.top + last.bottom) / 2};
}

// Presses the mouse on the bar's free part, moves and lets go at `screen`.
void Drag(HWND bar, POINT screen) {
  POINT from = GripPoint(bar);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  POINT to = screen;
  ScreenToClient(bar, &to);
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

void DoubleClick(HWND bar) {
  POINT at = GripPoint(bar);
  SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
}

TEST(EditorFrame, ToolbarDocksAtEveryEdgeFloatsAndComesBack) {
  ASSERT_NE(0, TheEngine().handle);
  const std::string ui = wintest::TempPath("dock-ui");
  struct Seen {
    RECT bar, client, view;
    HWND parent;
    bool column;  // the buttons stand one below the other
  };
  std::vector<Seen> seen;
  HWND frameSeen = nullptr, floatWindow = nullptr;
  bool floatOwned = false, clickFromFloating = false;
  std::string floatTitle;
  RunEditor(ui, "0", [&](HWND frame) {
    frameSeen = frame;
    HWND bar = GetDlgItem(frame, 59392);
    HWND view = GetDlgItem(frame, 0xE900);
    auto record = [&] {
      const int count = static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
      RECT first{}, last{};
      SendMessageA(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
      SendMessageA(bar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
      seen.push_back({ScreenRect(bar), ClientScreenRect(frame), ScreenRect(view), GetParent(bar),
                      last.top >= first.bottom && last.left < first.right});
    };
    RECT c = ClientScreenRect(frame);
    const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
    Drag(bar, {c.left + 4, midY});  // 0: left
    record();
    Drag(bar, {c.right - 4, midY});  // 1: right
    record();
    Drag(bar, {midX, c.bottom - 4});  // 2: bottom
    record();
    Drag(bar, {midX - 100, midY - 50});  // 3: floating, in the middle
    record();
    floatWindow = GetParent(bar);
    floatOwned = GetWindow(floatWindow, GW_OWNER) == frame;
    floatTitle = wintest::WindowText(floatWindow);
    // A button of the floating bar still works: Open asks for a file (cancelled).
    RECT open{};
    SendMessageA(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&open));
    POINT at{(open.left + open.right) / 2, (open.top + open.bottom) / 2};
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    wintest::WaitFor([&] { return wintest::ReadFile(ui).find("OpenFile") != std::string::npos; },
                     3000);
    clickFromFloating = wintest::ReadFile(ui).find("OpenFile") != std::string::npos;
    DoubleClick(bar);  // 4: back where it stood last (bottom)
    record();
    DoubleClick(bar);  // 5: floating again
    record();
    SendMessageA(GetParent(bar), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);  // 6: the caption docks it
    record();
    Drag(bar, {midX, c.top + 2});  // 7: top again
    record();
  });
  ASSERT_EQ(8u, seen.size());
  auto vertical = [](const RECT& r) { return r.bottom - r.top > r.right - r.left; };
  // Left: a column at the client's left edge; the view right of it.
  EXPECT_EQ(frameSeen, seen[0].parent);
  EXPECT_TRUE(vertical(seen[0].bar));
  EXPECT_TRUE(seen[0].column);
  EXPECT_EQ(seen[0].client.left, seen[0].bar.left);
  EXPECT_GE(seen[0].view.left, seen[0].bar.right);
  // Right.
  EXPECT_TRUE(vertical(seen[1].bar));
  EXPECT_TRUE(seen[1].column);
  EXPECT_EQ(seen[1].client.right, seen[1].bar.right);
  EXPECT_LE(seen[1].view.right, seen[1].bar.left);
  EXPECT_EQ(seen[1].client.left, seen[1].view.left);
  // Bottom: a row above the status bar, the view above it.
  EXPECT_FALSE(vertical(seen[2].bar));
  EXPECT_FALSE(seen[2].column);
  EXPECT_EQ(seen[2].client.left, seen[2].bar.left);
  EXPECT_EQ(seen[2].client.right, seen[2].bar.right);
  EXPECT_LE(seen[2].view.bottom, seen[2].bar.top);
  EXPECT_GT(seen[2].bar.top, (seen[2].client.top + seen[2].client.bottom) / 2);
  // Floating: in its own window owned by the frame, named after the bar; the
  // view takes the whole width and the top.
  EXPECT_NE(frameSeen, seen[3].parent);
  EXPECT_TRUE(floatOwned);
  EXPECT_EQ("Standard", floatTitle);
  EXPECT_FALSE(vertical(seen[3].bar));
  EXPECT_FALSE(seen[3].column);
  EXPECT_EQ(seen[3].client.top, seen[3].view.top);
  EXPECT_EQ(seen[3].client.left, seen[3].view.left);
  EXPECT_TRUE(clickFromFloating) << wintest::ReadFile(ui);
  // Double-click: docked at the bottom again, then floating, then the caption docks it.
  EXPECT_EQ(frameSeen, seen[4].parent);
  EXPECT_LE(seen[4].view.bottom, seen[4].bar.top);
  EXPECT_EQ(floatWindow, seen[5].parent);
  EXPECT_EQ(frameSeen, seen[6].parent);
  EXPECT_LE(seen[6].view.bottom, seen[6].bar.top);
  // Top.
  EXPECT_FALSE(vertical(seen[7].bar));
  EXPECT_EQ(seen[7].client.top, seen[7].bar.top);
  EXPECT_GE(seen[7].view.top, seen[7].bar.bottom);
  DeleteFileA(ui.c_str());
}

// A tip of a bar docked at the left edge shows beside the bar, level with the mouse.
TEST(EditorFrame, TipsOfAVerticalBarShowBesideIt) {
  ASSERT_NE(0, TheEngine().handle);
  const std::string ui = wintest::TempPath("tip-ui");
  const DWORD editorThread = GetCurrentThreadId();
  RECT bar{}, tip{};
  POINT mouse{};
  bool shown = false;
  RunEditor(ui, "", [&](HWND frame) {
    HWND toolbar = GetDlgItem(frame, 59392);
    RECT c = ClientScreenRect(frame);
    Drag(toolbar, {c.left + 4, (c.top + c.bottom) / 2});
    GetWindowRect(toolbar, &bar);
    RECT button{};
    SendMessageA(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&button));  // Open
    mouse = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(toolbar, &mouse);
    // The pointer moves through the display server: move until it stays there.
    for (int attempt = 0; attempt < 20; ++attempt) {
      SetCursorPos(mouse.x, mouse.y);
      Sleep(100);
      POINT now{};
      GetCursorPos(&now);
      if (now.x == mouse.x && now.y == mouse.y) break;
    }
    SendMessageA(toolbar, WM_SETCURSOR, reinterpret_cast<WPARAM>(toolbar),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    HWND tipWindow = nullptr;
    shown = wintest::WaitFor(
        [&] {
          for (HWND w : wintest::ThreadWindows(editorThread))
            if (w != frame && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == frame &&
                (GetWindowLongA(w, GWL_STYLE) & WS_POPUP) &&
                (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
              tipWindow = w;
          return tipWindow != nullptr;
        },
        5000);
    if (tipWindow) GetWindowRect(tipWindow, &tip);
  });
  ASSERT_TRUE(shown) << "no tip over the docked bar";
  EXPECT_EQ(bar.right + GetSystemMetrics(SM_CXBORDER), tip.left) << "right of the bar";
  const int height = tip.bottom - tip.top;
  EXPECT_EQ(mouse.y - height / 2, tip.top) << "level with the mouse";
  DeleteFileA(ui.c_str());
}

// ---- keys named by menu texts ----

struct Key {
  WORD vk = 0;
  BYTE modifiers = 0;  // FCONTROL | FSHIFT | FALT
};

// "Ctrl+Shift+F8" and the like; false for a name this test does not know.
bool ParseKey(const std::string& name, Key* key) {
  std::string rest = name;
  for (;;) {
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    std::string modifier = rest.substr(0, plus);
    if (modifier == "Ctrl")
      key->modifiers |= FCONTROL;
    else if (modifier == "Shift")
      key->modifiers |= FSHIFT;
    else if (modifier == "Alt")
      key->modifiers |= FALT;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  static const std::map<std::string, WORD> named = {{"Del", VK_DELETE},   {"Ins", VK_INSERT},
                                                    {"Break", VK_CANCEL}, {"Bksp", VK_BACK},
                                                    {"Esc", VK_ESCAPE},   {"Enter", VK_RETURN}};
  if (auto it = named.find(rest); it != named.end()) {
    key->vk = it->second;
  } else if (rest.size() == 1 &&
             ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    key->vk = static_cast<WORD>(rest[0]);
  } else if (rest.size() >= 2 && rest[0] == 'F' && std::atoi(rest.c_str() + 1) >= 1 &&
             std::atoi(rest.c_str() + 1) <= 24) {
    key->vk = static_cast<WORD>(VK_F1 + std::atoi(rest.c_str() + 1) - 1);
  } else {
    return false;
  }
  return true;
}

struct MenuKey {
  UINT id;
  std::string text;
};

void CollectMenuKeys(HMENU menu, std::vector<MenuKey>* out) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenuKeys(sub, out);
      continue;
    }
    char text[256] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    std::string s = text;
    size_t tab = s.find('\t');
    if (tab != std::string::npos) out->push_back({GetMenuItemID(menu, i), s});
  }
}

// Every key a menu text names either is an accelerator of that very command,
// or is no accelerator at all and is handled by the window with the focus
// for that command (`ownKeys`: key name -> command).
void CheckMenuKeys(const char* program, HMODULE module, UINT resourceId,
                   const std::map<std::string, UINT>& ownKeys) {
  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(resourceId));
  HACCEL accel = LoadAcceleratorsA(module, MAKEINTRESOURCEA(resourceId));
  ASSERT_NE(nullptr, menu) << program;
  ASSERT_NE(nullptr, accel) << program;
  std::vector<ACCEL> table(CopyAcceleratorTableA(accel, nullptr, 0));
  CopyAcceleratorTableA(accel, table.data(), static_cast<int>(table.size()));
  std::vector<MenuKey> keys;
  CollectMenuKeys(menu, &keys);
  EXPECT_FALSE(keys.empty()) << program;
  for (const MenuKey& item : keys) {
    std::string name = item.text.substr(item.text.find('\t') + 1);
    Key key;
    ASSERT_TRUE(ParseKey(name, &key)) << program << ": unknown key name in " << item.text;
    std::vector<UINT> commands;
    for (const ACCEL& a : table)
      if (a.key == key.vk && (a.fVirt & (FCONTROL | FSHIFT | FALT)) == key.modifiers)
        commands.push_back(a.cmd);
    if (commands.empty()) {
      auto own = ownKeys.find(name);
      EXPECT_TRUE(own != ownKeys.end() && own->second == item.id)
          << program << ": \"" << item.text << "\" names a key that does nothing for it";
    } else {
      EXPECT_EQ(std::vector<UINT>{item.id}, commands)
          << program << ": \"" << item.text << "\" names a key bound to another command";
    }
  }
  DestroyMenu(menu);
  DestroyAcceleratorTable(accel);
}

TEST(MenuKeys, EveryKeyAMenuNamesDoesThatCommand) {
  HMODULE editor = LoadLibraryExA("qxe220ex.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, editor);
  // Del deletes the selection in the script view itself.
  CheckMenuKeys("editor", editor, IDR_QXEDIT, {{"Del", ID_EDIT_CLEAR}});
  FreeLibrary(editor);
  HMODULE dialogEditor = LoadLibraryExA("QXD220EX.EXE", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, dialogEditor);
  // Del deletes the selected controls on the design surface (command 32779).
  CheckMenuKeys("dialog editor", dialogEditor, 2, {{"Del", 32779}});
  FreeLibrary(dialogEditor);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
