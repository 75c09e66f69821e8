// Find and replace runs of a real "ledit" window under Wine with keyboard and
// mouse input injected through SendInput while they work: Escape stops a
// long Find and a Replace All (what was replaced stays, undone as one step),
// keys typed during a run are held back, and a click resets the column that
// Up and Down keep. The test holds the keyboard focus and the mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/search/FindText.h"
#include "editor/ledit/Ledit.h"
#include "editor/ledit/tests/LeditTestSupport.h"
#include "editor/search/Search.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/search_ids.h"

namespace qx::test {
namespace {

void InjectKey(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// A left click at a point of the screen: the pointer moved there in the same
// input as the button, so the click cannot land where the pointer was.
void InjectClick(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = LONG((screen.x * 65535 + w / 2) / (w - 1));
    i.mi.dy = LONG((screen.y * 65535 + h / 2) / (h - 1));
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(3, in, sizeof(INPUT));
}

// Presses Escape every few milliseconds from another thread until stopped.
class EscapePresser {
 public:
  EscapePresser()
      : thread_([this] {
          while (!stop_) {
            InjectKey(VK_ESCAPE);
            Sleep(15);
          }
        }) {}
  ~EscapePresser() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Lost input must not hang the run: after a while the watchdog releases the
// mouse button and answers a waiting verify dialog with Done, and the test
// fails.
class Watchdog {
 public:
  Watchdog()
      : wake_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread_([this] {
          if (WaitForSingleObject(wake_, 20000) != WAIT_TIMEOUT) return;
          fired = true;
          INPUT up{};
          up.type = INPUT_MOUSE;
          up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
          SendInput(1, &up, sizeof(INPUT));
          if (HWND d = verify.load())
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }) {}
  ~Watchdog() {
    SetEvent(wake_);
    thread_.join();
    CloseHandle(wake_);
  }
  std::atomic<bool> fired{false};
  std::atomic<HWND> verify{nullptr};

 private:
  HANDLE wake_;
  std::thread thread_;
};

std::function<void(WORD code)> g_onNotify;
WNDPROC g_parentProc = nullptr;

// The test parent's procedure, with a look at each notification first.
LRESULT CALLBACK WatchingParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && lp && g_onNotify) g_onNotify(HIWORD(wp));
  return CallWindowProcA(g_parentProc, hwnd, msg, wp, lp);
}

class SearchInputTest : public ::testing::Test, public LeditTest {
 protected:
  void SetUp() override {
    watchdog_ = std::make_unique<Watchdog>();
    InstallLeditSearch();
    SetFindOptions(0);
    Create(400, 300);
    g_parentProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingParentProc)));
    SetForegroundWindow(parent);
    SetFocus(edit);
    Pump();
    fw::SetDialogHandler([this](const fw::DialogCall& call) -> INT_PTR {
      HWND d = call.dialog;
      SetDlgItemTextA(d, IDC_FIND_TEXT, find.c_str());
      if (GetDlgItem(d, IDC_REPLACE_TEXT)) SetDlgItemTextA(d, IDC_REPLACE_TEXT, with.c_str());
      CheckDlgButton(d, IDC_FIND_PATTERN, pattern ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(d, IDC_FIND_CASE, BST_CHECKED);
      const int button = GetDlgItem(d, IDC_REPLACE_TEXT) && !confirm ? IDC_REPLACE_ALL : IDOK;
      if (button == IDOK) return IDOK;
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(d, button)));
      return button;
    });
  }
  void TearDown() override {
    EXPECT_FALSE(watchdog_->fired) << "input was lost and the run had to be released";
    watchdog_.reset();
    g_onNotify = nullptr;
    SetReplaceVerifyWaitHook(nullptr);
    fw::SetDialogHandler(nullptr);
    Destroy();
    UninstallLeditSearch();
  }
  bool Focused() { return GetFocus() == edit && GetForegroundWindow() == parent; }
  int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
    return n;
  }

  std::unique_ptr<Watchdog> watchdog_;
  std::string find, with;
  bool pattern = false;
  bool confirm = false;  // Replace (with the verify dialog) rather than Replace All
};

TEST_F(SearchInputTest, EscapeStopsReplaceAllAndTheRunIsOneUndoStep) {
  std::string text;
  const int lines = 20000;
  for (int i = 0; i < lines; ++i) text += "o o\n";
  Load(text);
  ASSERT_TRUE(Focused());
  // Escape is pressed once the run has changed its first line.
  bool pressed = false;
  g_onNotify = [&](WORD code) {
    if (code == LEN_LINECOMMIT && !pressed) {
      pressed = true;
      InjectKey(VK_ESCAPE);
    }
  };
  find = "o";
  with = "X";
  EXPECT_EQ(SendMessageA(edit, LEM_REPLACE, 0, 0), 1);
  g_onNotify = nullptr;
  ASSERT_TRUE(pressed);
  const std::string after = Text();
  const int changed = CountLines(after, "X X\n");
  EXPECT_GE(changed, 1);
  EXPECT_LT(changed, lines) << "Escape did not stop the run";
  EXPECT_EQ(Line(0), "X X");
  EXPECT_EQ(Line(lines - 1), "o o");
  // What was replaced is undone as one step.
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(), text);
}

TEST_F(SearchInputTest, EscapeStopsALongFind) {
  // Lines that keep the matcher busy, and the only match on the last line.
  std::string text;
  const std::string busy(300, 'a');
  for (int i = 0; i < 4000; ++i) text += busy + "\n";
  text += busy + "d";
  Load(text);
  ASSERT_TRUE(Focused());
  find = "[ab]*[ab]*[ab]*[cd]";
  pattern = true;
  // The same find without Escape reaches the match.
  EXPECT_EQ(SendMessageA(edit, LEM_FIND, 0, 0), 1);
  EXPECT_EQ(Selection().startLine, 4000u);
  Select(0, 0, 0, 0);
  LRESULT r;
  DWORD took;
  {
    EscapePresser escape;
    const DWORD t0 = GetTickCount();
    r = SendMessageA(edit, LEM_FIND, 1, 0);
    took = GetTickCount() - t0;
  }
  Pump();
  EXPECT_EQ(r, 0) << "the find ran to its end in " << took << " ms";
  const LeditRange sel = Selection();
  EXPECT_EQ(sel.startLine, 0u);
  EXPECT_EQ(sel.endColumn, 0u);
}

TEST_F(SearchInputTest, KeysTypedDuringARunAreHeldBack) {
  std::string text;
  const int lines = 300;
  for (int i = 0; i < lines; ++i) text += "o o\n";
  Load(text);
  ASSERT_TRUE(Focused());
  int injected = 0;
  g_onNotify = [&](WORD code) {
    // A few letters while the run goes on.
    if (code == LEN_LINECOMMIT && injected < 3) {
      // The dialog has just closed: the keys go to the control.
      if (!injected) SetFocus(edit);
      ++injected;
      InjectKey('Z');
    }
  };
  find = "o";
  with = "X";
  EXPECT_EQ(SendMessageA(edit, LEM_REPLACE, 0, 0), 1);
  g_onNotify = nullptr;
  Pump();
  EXPECT_EQ(injected, 3);
  EXPECT_EQ(GetFocus(), edit);
  const std::string after = Text();
  EXPECT_EQ(after.find_first_of("zZ"), std::string::npos) << "typed text got into the run";
  EXPECT_EQ(CountLines(after, "X X\n"), lines);
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(), text);
  // The same key outside a run does type: the injection reaches the control.
  InjectKey('Z');
  Pump();
  EXPECT_NE(Text().find_first_of("zZ"), std::string::npos);
}

TEST_F(SearchInputTest, TheVerifyDialogStillTakesClicksDuringARun) {
  Load("o o\no");
  ASSERT_TRUE(Focused());
  std::vector<int> buttons{IDC_VERIFY_CHANGE, IDC_VERIFY_SKIP, IDCANCEL};
  size_t next = 0;
  SetReplaceVerifyWaitHook([&](HWND dialog) {
    watchdog_->verify = dialog;
    if (next >= buttons.size()) return;
    RECT r;
    GetWindowRect(GetDlgItem(dialog, buttons[next++]), &r);
    InjectClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  find = "o";
  with = "X";
  confirm = true;
  EXPECT_EQ(SendMessageA(edit, LEM_REPLACE, 0, 0), 1);
  SetReplaceVerifyWaitHook(nullptr);
  EXPECT_EQ(next, buttons.size());
  EXPECT_EQ(Text(), "X o\no");  // changed, skipped, then done
  EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(SearchInputTest, ClickThenDownGoesOnFromTheClickedColumn) {
  Load("abcdefgh\nabcdefgh\nabcdefgh");
  ASSERT_TRUE(Focused());
  // The pixel of line 1, column 2, as the caret shows it.
  Select(1, 2, 1, 2);
  Pump();
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  // Down from column 6 keeps column 6 as the goal.
  Select(0, 6, 0, 6);
  InjectKey(VK_DOWN);
  Pump();
  ASSERT_EQ(Selection().endColumn, 6u);
  ASSERT_EQ(Selection().endLine, 1u);
  POINT at{caret.x + 1, caret.y + 3};
  ClientToScreen(edit, &at);
  InjectClick(at);
  Pump();
  ASSERT_EQ(Selection().endLine, 1u);
  ASSERT_EQ(Selection().endColumn, 2u);
  InjectKey(VK_DOWN);
  Pump();
  EXPECT_EQ(Selection().endLine, 2u);
  EXPECT_EQ(Selection().endColumn, 2u);
}

}  // namespace
}  // namespace qx::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  fw::SetResourceInstance(GetModuleHandleA(nullptr));
  return RUN_ALL_TESTS();
}
