// End to end: qxhost.exe starts the real editor on a script, with the engine;
// the editor's calls are followed through the engine's trace.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/WinTestUtil.h"

namespace {

// Keeps only lines ended by "\r\n", so text after the last break is dropped; a trace line still
// being written is never returned. For example, "a\r\nb" gives just {"a"}, and empty text gives an
// empty vector.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The first trace line that starts with `prefix`, waiting for it (20 s at most).
std::string WaitForTraceLine(const std::string& trace, const std::string& prefix) {
  // Each of the 200 passes rereads and splits the whole file, then sleeps 100 ms. rfind(prefix, 0)
  // == 0 is a starts-with test. An empty string means no such line appeared in time.
  for (int i = 0; i < 200; ++i) {
    for (const std::string& line : SplitLines(wintest::ReadFile(trace))) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    Sleep(100);
  }
  return std::string();
}

TEST(HostWithEditor, OpensTheScriptGivenAndEndsWhenTheEditorIsClosed) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string script = std::string(temp) + "qxhost e2e script.qxs";
  const std::string trace = std::string(temp) + "qxhost_e2e_trace.txt";
  FILE* file = fopen(script.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fputs("Sub Main\r\nPrint \"e2e\"\r\nEnd Sub\r\n", file);
  fclose(file);
  DeleteFileA(trace.c_str());

  // Set in this process just before CreateProcessA, which passes a null environment, so the child
  // inherits it. It is cleared right after so later tests do not inherit it.
  SetEnvironmentVariableA("QXENGINE_TRACE", trace.c_str());
  std::string commandLine = "\"" + wintest::ProgramDirectory() + "qxhost.exe\" \"" + script + "\"";
  // CreateProcessA may write into its command-line buffer, so it gets a writable, NUL-terminated
  // copy rather than c_str().
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      wintest::ProgramDirectory().c_str(), &startup, &process);
  SetEnvironmentVariableA("QXENGINE_TRACE", nullptr);
  ASSERT_TRUE(started);

  // The host created the instance; the editor attached its frame, asked for
  // the script's kind and the run state.
  const std::string create = WaitForTraceLine(trace, "QxEngineCreate");
  // Each wait reads the trace from its start and takes the first match. These three checks
  // therefore prove that each call happened, not the order of the calls.
  const std::string attach = WaitForTraceLine(trace, "EngSetNotifyWindow ");
  const std::string query = WaitForTraceLine(trace, "EngControl ");
  EXPECT_FALSE(create.empty());
  ASSERT_FALSE(attach.empty()) << wintest::ReadFile(trace);
  EXPECT_FALSE(query.empty()) << wintest::ReadFile(trace);
  // "EngSetNotifyWindow <handle> <window>"
  const size_t firstSpace = attach.find(' ');
  const size_t secondSpace = attach.find(' ', firstSpace + 1);
  ASSERT_NE(secondSpace, std::string::npos);
  const std::string handle = attach.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // The trace writes the window as a decimal number, which is parsed back and widened through
  // uintptr_t to a handle.
  const HWND frame = reinterpret_cast<HWND>(
      static_cast<uintptr_t>(strtoul(attach.c_str() + secondSpace + 1, nullptr, 10)));
  ASSERT_TRUE(IsWindow(frame));
  // The path is matched with its quotes, so this shows the editor asked about exactly the script
  // given on the host's command line.
  EXPECT_FALSE(
      WaitForTraceLine(trace, "EngGetScriptInfo " + handle + " \"" + script + "\"").empty())
      << wintest::ReadFile(trace);

  // Closing the editor ends the host, which was started for this one script.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  // 99 is kept when the wait times out or fails, so the exit-code check below fails in that case.
  DWORD exitCode = 99;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exitCode);
  } else {
    TerminateProcess(process.hProcess, 99);  // the process this test started
  }
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  // The process has ended, so the trace is complete and its last three lines show the shutdown
  // order.
  const std::vector<std::string> lines = SplitLines(wintest::ReadFile(trace));
  // The editor's frame detached itself, then the host released the instance.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "EngSetNotifyWindow " + handle + " 0");
  EXPECT_EQ(lines[lines.size() - 2], "QxEngineSetHostWindow " + handle + " 0");
  EXPECT_EQ(lines.back(), "QxEngineDestroy " + handle);
  DeleteFileA(script.c_str());
  DeleteFileA(trace.c_str());
}

struct FindData {
  DWORD processId;
  HWND found;
};

// EnumWindows calls this for each top-level window. Returning FALSE stops the enumeration at the
// first window of the process whose title matches exactly.
BOOL CALLBACK FindHostWindow(HWND window, LPARAM param) {
  FindData* data = reinterpret_cast<FindData*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char title[64];
  GetWindowTextA(window, title, sizeof title);
  if (pid == data->processId && strcmp(title, "Velmor Script Host") == 0) {
    data->found = window;
    return FALSE;
  }
  return TRUE;
}

TEST(HostWithEditor, ClosingTheHostAsksTheEditorToCloseFirst) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string trace = std::string(temp) + "qxhost_e2e_close_trace.txt";
  DeleteFileA(trace.c_str());
  SetEnvironmentVariableA("QXENGINE_TRACE", trace.c_str());
  std::string commandLine = "\"" + wintest::ProgramDirectory() + "qxhost.exe\"";
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      wintest::ProgramDirectory().c_str(), &startup, &process);
  SetEnvironmentVariableA("QXENGINE_TRACE", nullptr);
  ASSERT_TRUE(started);
  // Waiting for the editor's first EngControl call gives the host time to create its window before
  // the single EnumWindows pass below, which does not retry.
  ASSERT_FALSE(WaitForTraceLine(trace, "EngControl ").empty()) << wintest::ReadFile(trace);

  // found stays nullptr when no window matches, which fails the assertion below.
  FindData data = {process.dwProcessId, nullptr};
  EnumWindows(FindHostWindow, reinterpret_cast<LPARAM>(&data));
  ASSERT_NE(data.found, nullptr);
  // The host asks the editor (5, then 6) and ends once the editor has closed.
  PostMessageA(data.found, WM_CLOSE, 0, 0);
  DWORD exitCode = 99;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &exitCode);
  } else {
    TerminateProcess(process.hProcess, 99);  // the process this test started
  }
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string text = wintest::ReadFile(trace);
  // Only presence is checked here; these finds do not test which call came first.
  EXPECT_NE(text.find(" 5 null\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 6 null\r\n"), std::string::npos) << text;
  DeleteFileA(trace.c_str());
}

}  // namespace
