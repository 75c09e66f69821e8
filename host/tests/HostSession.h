#pragma once
// One run of the demo host with the real editor and the stand-in engine, for
// end-to-end tests: the editor's questions are answered through the scripted
// seams (QX_SCRIPTED_UI / QX_SCRIPTED_ANSWERS), the engine writes its call
// trace and the script's printed lines to files, and the editor's main window
// is found through the trace ("EngSetNotifyWindow <handle> <window>").
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/win32/WinTestUtil.h"

namespace hosttest {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Polls `done` every 50 ms for at most `ms`.
inline bool WaitUntil(const std::function<bool()>& done, DWORD ms = 20000) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

inline HWND FindHostWindow(DWORD processId) {
  for (HWND w : wintest::ProcessWindows(processId))
    if (wintest::WindowText(w) == "Velmor Script Host") return w;
  return nullptr;
}

// Closes the host's window once the editor has gone. A close that reaches the
// host while the editor's last messages are still handled is taken for a
// close with the editor running (the host only beeps), so it is repeated
// until the window has gone (20 s at most).
inline void CloseHost(DWORD processId) {
  for (int i = 0; i < 60; ++i) {
    HWND host = FindHostWindow(processId);
    if (!host) return;
    PostMessageA(host, WM_CLOSE, 0, 0);
    WaitUntil([&] { return !IsWindow(host); }, 300);
  }
}

class HostSession {
 public:
  HostSession() {
    ui = wintest::TempPath("host-ui");
    trace = wintest::TempPath("host-trace");
    printed = wintest::TempPath("host-print");
    hostLog = wintest::TempPath("host-messages");
  }
  ~HostSession() {
    for (const std::string& f : {ui, trace, printed, hostLog}) DeleteFileA(f.c_str());
  }

  // The engine handle and the editor's frame of the latest attach; false
  // when none came within 20 s.
  bool FindEditor() {
    std::string line;
    WaitUntil([&] {
      line.clear();
      for (const std::string& l : Lines(Trace()))
        if (l.rfind("EngSetNotifyWindow ", 0) == 0 && l.substr(l.rfind(' ')) != " 0") line = l;
      return !line.empty();
    });
    if (line.empty()) return false;
    size_t first = line.find(' ');
    size_t second = line.find(' ', first + 1);
    handle = line.substr(first + 1, second - first - 1);
    frame = reinterpret_cast<HWND>(
        static_cast<uintptr_t>(std::strtoul(line.c_str() + second + 1, nullptr, 10)));
    return IsWindow(frame) != FALSE;
  }

  // Runs `programDirectory`qxhost.exe (default: beside the test) with
  // `arguments` and the editor's `answers`; `act` gets the host's process id
  // once it is ready. The host then gets 60 s to end.
  wintest::ProcessResult Run(const std::string& arguments, const std::string& answers,
                             const std::function<void(DWORD)>& act,
                             const std::string& programDirectory = wintest::ProgramDirectory()) {
    std::string env = "QX_SCRIPTED_UI=" + ui + "\nQX_SCRIPTED_ANSWERS=" + answers +
                      "\nQXENGINE_TRACE=" + trace + "\nQXENGINE_PRINT=" + printed +
                      "\nQXHOST_MESSAGE_LOG=" + hostLog;
    std::string line = "\"" + programDirectory + "qxhost.exe\"";
    if (!arguments.empty()) line += " " + arguments;
    return wintest::RunProgram(line, act, 60000, env);
  }

  std::string Ui() const { return wintest::ReadFile(ui); }
  std::string Trace() const { return wintest::ReadFile(trace); }
  std::string Printed() const { return wintest::ReadFile(printed); }

  std::string ui, trace, printed, hostLog;
  std::string handle;
  HWND frame = nullptr;
};

}  // namespace hosttest
