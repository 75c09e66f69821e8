#include "editor/app/DialogEditorLauncher.h"

#include <cstring>
#include <vector>

#include "fw/Strings.h"

bool DialogEditorLauncher::ActivateRemembered() {
  if (!m_window || !IsWindow(m_window)) return false;
  // The title tells it is still the dialog editor (a recycled handle is not).
  char title[64] = {};
  GetWindowTextA(m_window, title, sizeof title);
  if (std::strcmp(title, kWindowTitle) != 0) return false;
  ShowWindow(m_window, SW_SHOWNORMAL);
  SetForegroundWindow(GetLastActivePopup(m_window));
  return true;
}

void DialogEditorLauncher::Launch(HWND mainWindow, const std::string& helpFile) {
  if (ActivateRemembered()) return;
  m_window = nullptr;
  char path[260];
  DWORD n = SearchPathA(nullptr, kProgramName, nullptr, sizeof path, path, nullptr);
  if (n == 0 || n >= sizeof path) {
    fw::MessageBoxText("Could not find dialog editor executable", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The program's path is quoted: one with blanks would otherwise be split
  // and the dialog editor would take part of it for its help file.
  std::string commandLine = "\"" + std::string(path) + "\" " + helpFile;
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    fw::MessageBoxText("Unable to start dialog editor", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const DWORD started = GetTickCount();
  WaitForInputIdle(pi.hProcess, 10000);
  // Its main window: the first visible top-level window of the new process
  // (a hidden helper window of it may come first in the Z-order). A program
  // may turn idle before its main window exists: look again for a while, as
  // long as the process lives, within the same 10 s.
  HWND found = nullptr;
  HWND firstOfProcess = nullptr;
  for (;;) {
    for (HWND h = GetWindow(mainWindow, GW_HWNDFIRST); h && !found; h = GetWindow(h, GW_HWNDNEXT)) {
      DWORD process = 0;
      GetWindowThreadProcessId(h, &process);
      if (process != pi.dwProcessId) continue;
      if (!firstOfProcess) firstOfProcess = h;
      if (IsWindowVisible(h)) found = h;
    }
    if (found || GetTickCount() - started >= 10000 ||
        WaitForSingleObject(pi.hProcess, 50) != WAIT_TIMEOUT)
      break;
  }
  if (!found && firstOfProcess && IsWindow(firstOfProcess)) found = firstOfProcess;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (found) {
    m_window = found;
  } else {
    fw::MessageBoxText("Unable to start dialog editor", MB_OK | MB_ICONEXCLAMATION);
  }
}
