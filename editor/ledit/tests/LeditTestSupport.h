/*
 * A single process-wide ParentState collects every WM_COMMAND a "ledit" child sends its parent,
 * and LeditTest creates that parent and child and then drives the control with keys, characters,
 * selections and text loads. ParentProc records each notification's code and marks whether it came
 * straight from a send or later through Pump's dispatch of a queued message. Notes and ClearNotes
 * pump first, so posted notifications are counted before they are read. Create must run before any
 * other helper: it resets the shared state and installs a message-box handler, and Destroy removes
 * that handler.
 */
#pragma once
// A parent window that records every WM_COMMAND notification of a "ledit"
// child (code, and whether it arrived sent or posted), plus helpers to drive
// the control with keys and the clipboard.
#include <windows.h>

#include <cstring>

#include <string>
#include <vector>

#include "editor/ledit/Ledit.h"
#include "fw/Seams.h"

namespace qx::test {

// code is the high word of the notification's wParam; sent is true unless Pump dispatched the
// notification from the queue.
struct Note {
  WORD code;
  bool sent;
  bool operator==(const Note& o) const { return code == o.code && sent == o.sent; }
};

struct ParentState {
  std::vector<Note> notes;
  // Returned for LEN_QUERYEDIT; when a test sets it to 1, the control refuses typing, Delete and
  // Backspace.
  LRESULT queryAnswer = 0;
  // The control and the test share one thread, where InSendMessage() is always
  // false; a posted notification is told apart by arriving through the pump's
  // DispatchMessage of a queued WM_COMMAND.
  bool dispatchingQueued = false;
};

// A function-local static, so every LeditTest in the process shares one record; Create resets it.
inline ParentState& Parent() {
  static ParentState state;
  return state;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A nonzero lParam means the WM_COMMAND came from a child window, so menu and accelerator
  // commands are not recorded.
  if (msg == WM_COMMAND && lp) {
    Parent().notes.push_back({HIWORD(wp), !Parent().dispatchingQueued || InSendMessage()});
    if (HIWORD(wp) == LEN_QUERYEDIT) return Parent().queryAnswer;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    // The flag is raised only while a queued WM_COMMAND is dispatched, so a notification sent
    // during any other dispatched message still counts as sent.
    Parent().dispatchingQueued = msg.message == WM_COMMAND;
    DispatchMessageA(&msg);
    Parent().dispatchingQueued = false;
  }
}

// The control takes Shift and Ctrl from the thread keyboard state, so Key sets that state around
// the WM_KEYDOWN rather than sending modifier keys.
inline void SetModifiers(bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
}

class LeditTest {
 public:
  static constexpr int kId = 100;
  HWND parent = nullptr;
  HWND edit = nullptr;
  std::vector<fw::MessageBoxCall> boxes;

  // The static flag registers both classes only once per process; the paint fixture passes 0 as
  // extraStyle so the control has no scroll bars.
  void Create(int width = 400, int height = 300, DWORD extraStyle = WS_VSCROLL | WS_HSCROLL) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ParentProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "LeditTestParent";
      RegisterClassA(&wc);
      RegisterLedit(GetModuleHandleA(nullptr), 1);
      registered = true;
    }
    // Reset before the windows exist, so the notifications from creation land in the fresh record.
    Parent() = ParentState();
    parent = CreateWindowA("LeditTestParent", "Parent Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                           0, width + 60, height + 80, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
    edit = CreateWindowA("ledit", "", WS_CHILD | WS_VISIBLE | extraStyle, 0, 0, width, height,
                         parent, reinterpret_cast<HMENU>(kId), GetModuleHandleA(nullptr), nullptr);
    // Message boxes are captured into boxes and answered with IDOK, so no test blocks on a dialog
    // and tests can check the text, caption, owner and type.
    fw::SetMessageBoxHandler([this](const fw::MessageBoxCall& call) {
      boxes.push_back(call);
      return IDOK;
    });
    // Delivers the notifications that creation posts (0601, 0602, 0701) to the record.
    Pump();
  }
  void Destroy() {
    fw::SetMessageBoxHandler(nullptr);
    SetModifiers(false, false);
    if (parent) DestroyWindow(parent);
    parent = edit = nullptr;
    Pump();
  }
  void ClearNotes() {
    Pump();
    Parent().notes.clear();
  }
  std::vector<Note> Notes() {
    Pump();
    return Parent().notes;
  }
  void Type(const std::string& s) {
    for (char c : s) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
  void Key(int vk, bool shift = false, bool ctrl = false) {
    SetModifiers(shift, ctrl);
    SendMessageA(edit, WM_KEYDOWN, vk, 1);
    SetModifiers(false, false);
  }
  // Clears the control, inserts the text through EM_REPLACESEL, marks it unmodified, puts the
  // caret at 0,0 and drops every notification this caused.
  void Load(const std::string& text) {
    SendMessageA(edit, LEM_FILE, LEDIT_FILE_CLEAR, 0);
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(edit, EM_SETMODIFY, 0, 0);
    Select(0, 0, 0, 0);
    ClearNotes();
  }
  LeditRange Select(uint32_t l1, uint16_t c1, uint32_t l2, uint16_t c2) {
    LeditRange r{l1, c1, l2, c2};
    SendMessageA(edit, LEM_SETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  LeditRange Selection() {
    LeditRange r{99, 99, 99, 99};
    SendMessageA(edit, LEM_GETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // LEM_GETLINE reads the buffer size from the buffer's first WORD and returns the count copied;
  // 600 bytes leaves room for a 511-character line.
  std::string Line(uint32_t line) {
    char buf[600];
    WORD size = sizeof buf;
    std::memcpy(buf, &size, sizeof size);
    LRESULT n = SendMessageA(edit, LEM_GETLINE, line, reinterpret_cast<LPARAM>(buf));
    return std::string(buf, size_t(n));
  }
  std::string Text() {
    std::string out;
    LRESULT count = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    // Lines are joined with a bare newline, so expected texts are written without CR LF.
    for (LRESULT l = 0; l < count; ++l) out += (l ? "\n" : "") + Line(uint32_t(l));
    return out;
  }
};

}  // namespace qx::test
