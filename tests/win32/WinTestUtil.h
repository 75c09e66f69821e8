#pragma once
// Helpers shared by the Win32-tier tests: scripted-UI logs, window searches and
// running a program or an exported entry with a watchdog.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wintest {

// The folder of the running program, with a trailing backslash.
std::string ProgramDirectory();

// A fresh file name in the temp directory (the file does not exist).
std::string TempPath(const std::string& stem);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// Dispatches every message waiting for this thread.
void Pump();

// Top-level windows of a thread or a process, in Z order.
std::vector<HWND> ThreadWindows(DWORD threadId);
std::vector<HWND> ProcessWindows(DWORD processId);
std::string WindowText(HWND hwnd);
std::string ClassName(HWND hwnd);

// Waits (pumping this thread's messages) until `done` is true; false on timeout.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs);

// Runs `work` on a new thread and waits for it; the thread gets `timeoutMs`.
bool RunOnThread(const std::function<void()>& work, DWORD timeoutMs);

// Calls `run` on this thread (it runs a program's message loop, such as
// _qxEditorRun); meanwhile a watcher waits for this thread's visible main
// window (one with a menu), hands it to `inspect` and posts WM_CLOSE to it.
// Returns run's result; *seen tells whether the window appeared.
int RunWithMainWindow(const std::function<int()>& run, const std::function<void(HWND)>& inspect,
                      bool* seen);

struct ProcessResult {
  bool started = false;
  bool finished = false;
  DWORD exitCode = 0;
};
// Starts a program; `whileRunning` is called with its process id once it is
// ready for input; the program then gets `timeoutMs` to end (killed after).
ProcessResult RunProgram(const std::string& commandLine,
                         const std::function<void(DWORD processId)>& whileRunning, DWORD timeoutMs,
                         const std::string& environmentAdditions = "");

}  // namespace wintest
