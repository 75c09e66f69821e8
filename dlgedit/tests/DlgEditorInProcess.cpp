/*
 * Starts the dialog editor's application inside the test process and drives it. StartDialogEditor
 * comes first and yields the frame and view that Command and Key act on. ClipboardText reads what
 * Copy leaves. Command and Key pump messages afterwards, so posted work has run before a test
 * checks.
 */
#include "dlgedit/tests/DlgEditorInProcess.h"

#include "dlgedit/DlgEditorApp.h"
#include "fw/Frame.h"
#include "fw/Strings.h"
#include "tests/win32/WinTestUtil.h"

namespace dlgtest {

CQxDlgView* StartDialogEditor(HWND* frame) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  fw::SetResourceInstance(instance);
  DlgEditorApp().SetInstance(instance);
  DlgEditorApp().m_nCmdShow = SW_SHOWNORMAL;
  if (!DlgEditorApp().InitInstance("")) return nullptr;
  auto* main = dynamic_cast<fw::CFrameWnd*>(DlgEditorApp().MainWnd());
  if (!main) return nullptr;
  *frame = main->m_hWnd;
  return dynamic_cast<CQxDlgView*>(main->GetActiveView());
}

void Command(HWND frame, UINT id) {
  SendMessageA(frame, WM_COMMAND, id, 0);
  wintest::Pump();
}

void Key(HWND view, UINT vk, bool shift) {
  BYTE state[256];
  GetKeyboardState(state);
  // Shift goes into the thread's keyboard state, so a handler asking GetKeyState sees it. It is
  // cleared straight after so later keys arrive unshifted.
  state[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(state);
  SendMessageA(view, WM_KEYDOWN, vk, 0);
  state[VK_SHIFT] = 0;
  SetKeyboardState(state);
  wintest::Pump();
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace dlgtest
