/*
 * Win32 helpers for tests: paths beside the program and in the temp folder, whole-file reads and
 * writes, window enumeration, and waiting on conditions, threads or child processes under
 * timeouts. WaitFor and RunWithMainWindow keep messages flowing while they wait, so a window on
 * the waiting thread stays responsive. Collect gathers windows for both enumerations.
 */
#include "tests/win32/WinTestUtil.h"

#include <atomic>
#include <thread>
#include <cstdio>
#include <cstring>

namespace wintest {

std::string ProgramDirectory() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A truncated path (n equal to the buffer size) yields an empty result instead of a cut path;
  // with no slash, find_last_of gives npos and npos + 1 is 0.
  std::string directory(path, n < sizeof path ? n : 0);
  return directory.substr(0, directory.find_last_of("\\/") + 1);
}

std::string TempPath(const std::string& stem) {
  static std::atomic<int> counter{0};
  char dir[MAX_PATH];
  DWORD n = GetTempPathA(sizeof dir, dir);
  std::string path(dir, n);
  char name[128];
  // The process id plus a counter keeps names distinct across processes and across calls: stem
  // "log" gives "log-1234-0", then "log-1234-1".
  std::snprintf(name, sizeof name, "%s-%lu-%d", stem.c_str(), GetCurrentProcessId(), counter++);
  path += name;
  // Removing any leftover makes the name refer to no file on return.
  DeleteFileA(path.c_str());
  return path;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string ReadFile(const std::string& path) {
  std::string out;
  // FILE_SHARE_WRITE lets this read a log another process still holds open for writing.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(f);
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

namespace {
BOOL CALLBACK Collect(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> ThreadWindows(DWORD threadId) {
  std::vector<HWND> windows;
  EnumThreadWindows(threadId, Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ProcessWindows(DWORD processId) {
  std::vector<HWND> all, mine;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
  for (HWND h : all) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == processId) mine.push_back(h);
  }
  return mine;
}

std::string WindowText(HWND hwnd) {
  char text[512] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

std::string ClassName(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays correct across a GetTickCount wraparound.
    if (GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
  return true;
}

namespace {
DWORD WINAPI ThreadMain(LPVOID p) {
  (*static_cast<std::function<void()>*>(p))();
  return 0;
}
}  // namespace

bool RunOnThread(const std::function<void()>& work, DWORD timeoutMs) {
  // The thread calls a copy kept in this frame; false means creation failed or the thread did not
  // end within timeoutMs.
  std::function<void()> copy = work;
  HANDLE thread = CreateThread(nullptr, 0, ThreadMain, &copy, 0, nullptr);
  if (!thread) return false;
  bool ok = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ok;
}

int RunWithMainWindow(const std::function<int()>& run, const std::function<void(HWND)>& inspect,
                      bool* seen) {
  DWORD thread = GetCurrentThreadId();
  std::atomic<bool> stop{false};
  std::atomic<bool> found{false};
  // Polls this thread's windows every 20 ms for at most 500 rounds (about 10 s) while run() drives
  // the message loop; the first visible window with a menu is inspected and sent WM_CLOSE.
  std::thread watcher([&] {
    for (int i = 0; i < 500 && !stop; ++i) {
      for (HWND h : ThreadWindows(thread)) {
        if (IsWindowVisible(h) && GetMenu(h)) {
          found = true;
          if (inspect) inspect(h);
          PostMessageA(h, WM_CLOSE, 0, 0);
          return;
        }
      }
      Sleep(20);
    }
  });
  int result = run();
  // Stops the polling when run() returns first; the join must precede reading found.
  stop = true;
  watcher.join();
  if (seen) *seen = found;
  return result;
}

ProcessResult RunProgram(const std::string& commandLine,
                         const std::function<void(DWORD)>& whileRunning, DWORD timeoutMs,
                         const std::string& environmentAdditions) {
  ProcessResult result;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string line = commandLine;
  // Environment: ours plus NAME=VALUE lines given by the caller.
  std::string env;
  if (!environmentAdditions.empty()) {
    char* block = GetEnvironmentStringsA();
    // Copies the current block entry by entry, each with its NUL; an empty entry ends the block.
    for (char* p = block; *p; p += std::strlen(p) + 1) env.append(p, std::strlen(p) + 1);
    FreeEnvironmentStringsA(block);
    size_t start = 0;
    while (start < environmentAdditions.size()) {
      size_t nl = environmentAdditions.find('\n', start);
      std::string item =
          environmentAdditions.substr(start, nl == std::string::npos ? nl : nl - start);
      // Each non-empty line of environmentAdditions adds one NAME=VALUE entry.
      if (!item.empty()) env.append(item).push_back('\0');
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    // The extra NUL closes the block; without additions env stays empty and the child inherits
    // this environment.
    env.push_back('\0');
  }
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                      env.empty() ? nullptr : &env[0], nullptr, &si, &pi))
    return result;
  result.started = true;
  WaitForInputIdle(pi.hProcess, 10000);
  if (whileRunning) whileRunning(pi.dwProcessId);
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    result.finished = true;
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
  } else {
    // A child still running after timeoutMs is killed with exit code 99, and finished stays false.
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

}  // namespace wintest
