// qxhost.exe: its command lines, and the program itself started in a
// directory that holds only the files each case needs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/HostCommandLine.h"

#include "tests/win32/WinTestUtil.h"

namespace {

TEST(HostCommandLine, ScriptArgumentAfterTheProgramName) {
  struct Case {
    const char* line;
    const char* script;
  } cases[] = {
      {"qxhost.exe", ""},
      {"\"C:\\Program Files\\qxhost.exe\"", ""},
      {"qxhost.exe   ", ""},
      {"qxhost.exe C:\\s\\a.qxs", "C:\\s\\a.qxs"},
      {"qxhost.exe C:\\my scripts\\a.qxs  ", "C:\\my scripts\\a.qxs"},
      {"\"C:\\Program Files\\qxhost.exe\" \"C:\\my scripts\\a.qxs\"", "C:\\my scripts\\a.qxs"},
      {"qxhost.exe \"C:\\unclosed quote.qxs", "C:\\unclosed quote.qxs"},
      {"\"C:\\unclosed", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qxhost::ScriptArgument(c.line), c.script) << c.line;
  EXPECT_EQ(qxhost::ScriptArgument(nullptr), "");
}

TEST(HostCommandLine, EditorCommandLineCarriesHandleAndQuotedScript) {
  EXPECT_EQ(qxhost::EditorCommandLine(20736, ""), "-!20736");
  EXPECT_EQ(qxhost::EditorCommandLine(17, "C:\\my scripts\\a.qxs"),
            "-!17 -F\"C:\\my scripts\\a.qxs\"");
  EXPECT_EQ(qxhost::EditorCommandLine(-1, ""), "-!4294967295");
}

// ---------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------

// A directory with copies of some of bin/'s files; removed afterwards.
class HostDir {
 public:
  // Each entry is "source" or "source=target" (file names in bin/).
  explicit HostDir(const std::vector<std::string>& files) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    GetTempFileNameA(base, "qxh", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    path_ = name;
    for (const std::string& entry : files) {
      const size_t eq = entry.find('=');
      const std::string source = entry.substr(0, eq);
      const std::string target = eq == std::string::npos ? source : entry.substr(eq + 1);
      EXPECT_TRUE(
          CopyFileA((wintest::ProgramDirectory() + source).c_str(), File(target).c_str(), FALSE))
          << source;
      created_.push_back(File(target));
    }
  }
  ~HostDir() {
    for (const std::string& file : created_) DeleteFileA(file.c_str());
    DeleteFileA(File("messages.txt").c_str());
    DeleteFileA(File("editor.txt").c_str());
    DeleteFileA(File("script.qxs").c_str());
    RemoveDirectoryA(path_.c_str());
  }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> created_;
};

// A host process started in a HostDir with the message and editor logs set.
class HostProcess {
 public:
  HostProcess(const HostDir& dir, const std::string& arguments, const std::string& script = "") {
    SetEnvironmentVariableA("QXHOST_FAKE_EDITOR_SCRIPT", script.empty() ? nullptr : script.c_str());
    SetEnvironmentVariableA("QXHOST_MESSAGE_LOG", dir.File("messages.txt").c_str());
    SetEnvironmentVariableA("QXHOST_FAKE_EDITOR_LOG", dir.File("editor.txt").c_str());
    std::string commandLine = "\"" + dir.File("qxhost.exe") + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              dir.path().c_str(), &startup, &info_) != FALSE;
    SetEnvironmentVariableA("QXHOST_MESSAGE_LOG", nullptr);
    SetEnvironmentVariableA("QXHOST_FAKE_EDITOR_LOG", nullptr);
    SetEnvironmentVariableA("QXHOST_FAKE_EDITOR_SCRIPT", nullptr);
  }
  ~HostProcess() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);  // only the process this test started
      WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  // The exit code, or -1 when the process has not ended within the limit.
  int WaitExit(DWORD milliseconds = 60000) {
    if (WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }
  bool Running() { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD id() const { return info_.dwProcessId; }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_ = {};
};

struct FindData {
  DWORD processId;
  HWND found;
};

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

// Waits (polling) until the file holds at least `lines` CR LF lines.
std::string WaitForLines(const std::string& path, size_t lines) {
  for (int i = 0; i < 600; ++i) {
    const std::string text = wintest::ReadFile(path);
    size_t count = 0;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) {
      ++count;
    }
    if (count >= lines) return text;
    Sleep(100);
  }
  return wintest::ReadFile(path);
}

TEST(HostProgram, FailuresToStartAreReportedWithAnExitCode) {
  struct Case {
    std::vector<std::string> files;
    std::string arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      // No editor beside the host, and none in the working directory.
      {{"qxhost.exe", "QX220EX.dll"},
       "\"C:\\my scripts\\a.qxs\"",
       2,
       "Cannot load the script editor qxe220ex.dll (error "},
      // A library in the editor's place without the editor's entry.
      {{"qxhost.exe", "QX220EX.dll", "QX220EX.dll=qxe220ex.dll"},
       "C:\\a.qxs",
       2,
       "The script editor qxe220ex.dll has no entry _qxEditorRun."},
      // No engine: the host cannot create the instance the editor needs.
      {{"qxhost.exe"}, "C:\\a.qxs", 3, "Cannot load the script engine QX220EX.dll (error "},
      {{"qxhost.exe"}, "", 3, "Cannot load the script engine QX220EX.dll (error "},
  };
  for (const Case& c : cases) {
    HostDir dir(c.files);
    HostProcess host(dir, c.arguments);
    ASSERT_TRUE(host.started());
    EXPECT_EQ(host.WaitExit(), c.exitCode) << c.message;
    const std::string messages = wintest::ReadFile(dir.File("messages.txt"));
    EXPECT_EQ(messages.find(c.message), 0u) << messages;
    EXPECT_EQ(messages.find("\r\n"), messages.size() - 2) << "one message: " << messages;
  }
}

TEST(HostProgram, ScriptArgumentStartsTheEditorOnItAndEndsWithIt) {
  HostDir dir({"qxhost.exe", "QX220EX.dll", "qxhost_fake_editor.dll=qxe220ex.dll"});
  HostProcess host(dir, "\"C:\\my scripts\\a.qxs\"");
  ASSERT_TRUE(host.started());
  EXPECT_EQ(host.WaitExit(), 0);
  const std::string editor = wintest::ReadFile(dir.File("editor.txt"));
  // "-!<digits> -F"<path>"" and the engine answers for that handle.
  ASSERT_EQ(editor.find("-!"), 0u) << editor;
  const size_t end = editor.find(' ');
  ASSERT_NE(end, std::string::npos) << editor;
  EXPECT_GT(end, 2u);
  EXPECT_EQ(editor.find_first_not_of("0123456789", 2), end) << editor;
  EXPECT_EQ(editor.substr(end), " -F\"C:\\my scripts\\a.qxs\"|Velmor Script Host\r\n");
  EXPECT_EQ(wintest::ReadFile(dir.File("messages.txt")), "");
}

TEST(HostProgram, WithoutArgumentsTheHostStaysAndItsMenuStartsTheEditorAgain) {
  HostDir dir({"qxhost.exe", "QX220EX.dll", "qxhost_fake_editor.dll=qxe220ex.dll"});
  HostProcess host(dir, "");
  ASSERT_TRUE(host.started());
  std::string editor = WaitForLines(dir.File("editor.txt"), 1);
  ASSERT_EQ(editor.find("-!"), 0u) << editor;
  EXPECT_NE(editor.find("|Velmor Script Host\r\n"), std::string::npos) << editor;
  EXPECT_EQ(editor.find("-F"), std::string::npos) << editor;
  EXPECT_EQ(host.WaitExit(500), -1);  // still running after the editor returned

  FindData data = {host.id(), nullptr};
  EnumWindows(FindHostWindow, reinterpret_cast<LPARAM>(&data));
  ASSERT_NE(data.found, nullptr);
  // Script > Edit... starts the editor once more, on the same engine handle.
  PostMessageA(data.found, WM_COMMAND, 100, 0);
  const std::string twice = WaitForLines(dir.File("editor.txt"), 2);
  EXPECT_EQ(twice, editor + editor);
  PostMessageA(data.found, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.WaitExit(), 0);
}

HWND FindHost(DWORD processId) {
  FindData data = {processId, nullptr};
  EnumWindows(FindHostWindow, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

TEST(HostProgram, ScriptPrintOutputAppearsInTheHostWindow) {
  HostDir dir({"qxhost.exe", "QX220EX.dll", "qxhost_fake_editor.dll=qxe220ex.dll"});
  const std::string script = dir.File("script.qxs");
  FILE* file = fopen(script.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Numbers printed with their blanks; recursion as deep as script authors need.
  fputs(
      "Function Depth(n As Long) As Long\r\n"
      "If n = 0 Then Depth = 0 Else Depth = Depth(n - 1) + 1\r\n"
      "End Function\r\n"
      "Sub Main\r\nPrint \"printed by the script\"\r\nPrint \"total:\"; 3; -4\r\n"
      "Print Depth(10000)\r\nEnd Sub\r\n",
      file);
  fclose(file);
  HostProcess host(dir, "", script);
  ASSERT_TRUE(host.started());
  WaitForLines(dir.File("editor.txt"), 1);  // the editor ran the script and returned
  HWND window = FindHost(host.id());
  ASSERT_NE(window, nullptr);
  HWND pane = FindWindowExA(window, nullptr, "EDIT", nullptr);
  ASSERT_NE(pane, nullptr);
  char text[4096] = "";
  SendMessageA(pane, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  EXPECT_NE(strstr(text, "\r\nprinted by the script\r\ntotal: 3 -4 \r\n 10000 \r\n"), nullptr)
      << text;
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.WaitExit(), 0);
}

// The host's window stands at the top of the work area's right edge, 30 % of
// its width (at least 320 pixels) and half its height: an editor on the left of
// the screen leaves what the script prints in sight.
TEST(HostProgram, TheWindowStandsAtTheRightEdgeOfTheWorkArea) {
  HostDir dir({"qxhost.exe", "QX220EX.dll", "qxhost_fake_editor.dll=qxe220ex.dll"});
  HostProcess host(dir, "");
  ASSERT_TRUE(host.started());
  WaitForLines(dir.File("editor.txt"), 1);
  HWND window = FindHost(host.id());
  ASSERT_NE(window, nullptr);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  RECT r{};
  GetWindowRect(window, &r);
  const int workWidth = work.right - work.left;
  const int width = std::min(workWidth, std::max(320, workWidth * 30 / 100));
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.top, r.top);
  EXPECT_EQ(width, r.right - r.left);
  EXPECT_EQ(std::max(240, static_cast<int>(work.bottom - work.top) / 2), r.bottom - r.top);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.WaitExit(), 0);
}

}  // namespace
