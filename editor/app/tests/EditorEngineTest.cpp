// The editor started against the stand-in engine: the order of the engine
// calls at start and end (from the engine's trace), opening the script named
// on the command line, and the settings read at start and written at exit.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/ledit/Ledit.h"
#include "engine/HostApi.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

class EditorWithEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    trace_ = new std::string(wintest::TempPath("engine-trace"));
    ui_ = new std::string(wintest::TempPath("editor-ui"));
    SetEnvironmentVariableA("QXENGINE_TRACE", trace_->c_str());
    SetEnvironmentVariableA("QX_SCRIPTED_UI", ui_->c_str());
    engine_ = LoadLibraryA("QX220EX.dll");
    ASSERT_NE(nullptr, engine_);
    auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
        reinterpret_cast<void*>(GetProcAddress(engine_, qxeng::kQxEngineCreateName)));
    ASSERT_NE(nullptr, create);
    handle_ = create();
    ASSERT_NE(0, handle_);
    editor_ = LoadLibraryA("qxe220ex.dll");
    ASSERT_NE(nullptr, editor_);
    run_ =
        reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor_, "_qxEditorRun")));
  }

  // The settings file is shared with the other editor tests of this prefix:
  // leave none behind.
  static void TearDownTestSuite() { DeleteFileA(Profile().c_str()); }

  // The engine's settings file: the one the bare name "qx.ini" means.
  static std::string Profile() {
    // GetWindowsDirectoryA returns the length without the terminator, so the string is cut exactly
    // there. For example, "C:\Windows" gives n = 10 and the result "C:\Windows\qx.ini". If the
    // call fails, n is 0 and only "\qx.ini" is left.
    char directory[MAX_PATH];
    UINT n = GetWindowsDirectoryA(directory, sizeof directory);
    return std::string(directory, n) + "\\qx.ini";
  }

  // Builds the editor's command line from the engine handle and the caller's extra arguments. For
  // example, handle 7 and extra " -F\"a b\"" give "-!7 -F\"a b\"". RunWithMainWindow hands the
  // editor's main window to `inspect` and sets `seen` when one appeared; a run without a window
  // still returns its result but fails the expectation.
  int RunAndClose(const std::string& extra, const std::function<void(HWND)>& inspect) {
    std::string line = "-!" + std::to_string(handle_) + extra;
    bool seen = false;
    int result = wintest::RunWithMainWindow([&] { return run_(line.c_str()); }, inspect, &seen);
    EXPECT_TRUE(seen) << "no main window for " << line;
    return result;
  }

  // Splits the engine's trace into lines and drops a trailing CR from each, so CRLF and LF traces
  // compare alike. Empty lines are kept.
  static std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    std::istringstream in(wintest::ReadFile(*trace_));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The two paths are heap-allocated once in SetUpTestSuite and read by every test, so they stay
  // valid for the whole suite.
  static std::string* trace_;
  static std::string* ui_;
  static HMODULE engine_;
  static HMODULE editor_;
  static int32_t handle_;
  static RunFn run_;
};

std::string* EditorWithEngine::trace_ = nullptr;
std::string* EditorWithEngine::ui_ = nullptr;
HMODULE EditorWithEngine::engine_ = nullptr;
HMODULE EditorWithEngine::editor_ = nullptr;
int32_t EditorWithEngine::handle_ = 0;
RunFn EditorWithEngine::run_ = nullptr;

TEST_F(EditorWithEngine, StartAndEndCallTheEngineInOrder) {
  // Removes the trace left by earlier runs before this one.
  DeleteFileA(trace_->c_str());
  HWND frame = nullptr;
  EXPECT_EQ(0, RunAndClose("", [&](HWND h) { frame = h; }));
  std::vector<std::string> lines = TraceLines();
  const std::string h = std::to_string(handle_);
  // The frame handle is compared as its unsigned integer value, the same number the expected
  // start-up call carries.
  const std::string window = std::to_string(reinterpret_cast<uintptr_t>(frame));
  // The start-up conversation, in this order, as the first calls of these names.
  std::vector<std::string> expected = {"EngSetNotifyWindow " + h + " " + window,
                                       "EngGetHelpPath " + h + " 260",
                                       "EngGetProfilePath " + h + " 260",
                                       "EngGetWorkingDirectory " + h, "EngControl " + h + " 4096"};
  // Ordered subsequence match: each wanted text must prefix some line after the previous match,
  // and unrelated lines in between are skipped. Lines [A, X, B] pass for [A, B]; lines [B, A] fail
  // at B.
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << want;
    ++at;
  }
  ASSERT_FALSE(lines.empty());
  // The last engine call of the run must detach the notify window by passing 0.
  EXPECT_EQ("EngSetNotifyWindow " + h + " 0", lines.back()) << "the frame's end detaches it";
}

TEST_F(EditorWithEngine, OpensTheQuotedScriptPathWithSpaces) {
  char temp[MAX_PATH];
  // GetTempPathA ends its path with a backslash, so the folder name is appended directly.
  GetTempPathA(sizeof temp, temp);
  std::string dir = std::string(temp) + "dir with spaces";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string path = dir + "\\my script.txt";
  // Three lines, each ended by CR LF.
  ASSERT_TRUE(wintest::WriteFile(path, "Sub Main\r\n\tPrint \"hi\"\r\nEnd Sub\r\n"));
  std::string title, firstLine;
  long lines = 0;
  // The path is quoted after -F so its spaces do not split it into separate arguments.
  EXPECT_EQ(0, RunAndClose(" -F\"" + path + "\"", [&](HWND frame) {
              title = wintest::WindowText(frame);
              HWND view = GetDlgItem(frame, 0xE900);
              lines = static_cast<long>(SendMessageA(view, EM_GETLINECOUNT, 0, 0));
              char buffer[64] = {};
              *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
              LRESULT n = SendMessageA(view, LEM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer));
              firstLine.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
            }));
  EXPECT_EQ("Velmor Basic Editor - my script.txt", title);
  EXPECT_EQ(3, lines) << "three lines: the last CR LF ends the last line, it adds none";
  EXPECT_EQ("Sub Main", firstLine);
  DeleteFileA(path.c_str());
  RemoveDirectoryA(dir.c_str());
}

TEST_F(EditorWithEngine, WatchEnabledIsReadAtStartAndWrittenAtExit) {
  // Both values are written and read back in turn, so a pass cannot come from a value left over by
  // an earlier run.
  for (const char* value : {"1", "0"}) {
    ASSERT_TRUE(
        WritePrivateProfileStringA("QX Misc Options", "WatchEnabled", value, Profile().c_str()));
    EXPECT_EQ(0, RunAndClose("", [](HWND) {}));
    char back[16] = {};
    GetPrivateProfileStringA("QX Misc Options", "WatchEnabled", "absent", back, sizeof back,
                             Profile().c_str());
    EXPECT_STREQ(value, back);
  }
}

TEST_F(EditorWithEngine, OptionsWrittenByOneRunAreReadByTheNext) {
  // With no settings file, whatever the file holds after this run was written by the editor at
  // exit.
  DeleteFileA(Profile().c_str());
  // First run: the defaults are written at exit.
  EXPECT_EQ(0, RunAndClose("", [](HWND) {}));
  // Change some options as a user's earlier run would have left them.
  WritePrivateProfileStringA("QX Misc Options", "TabSize", "7", Profile().c_str());
  WritePrivateProfileStringA("QX Misc Options", "AutoIndent", "false", Profile().c_str());
  WritePrivateProfileStringA("QX Misc Options", "HeaderFormat", "\"  &f  \"", Profile().c_str());
  WritePrivateProfileStringA("QX Compile Options", "RequireDim", "0", Profile().c_str());
  EXPECT_EQ(0, RunAndClose("", [](HWND) {}));
  // The stored text itself, quotes included (every key here is unique in the file).
  auto raw = [&](const char* key) {
    // The file is searched as raw text because the profile reader strips enclosing quotes, and the
    // quotes are part of what is checked.
    std::string file = wintest::ReadFile(Profile());
    std::string needle = std::string(key) + "=";
    size_t at = file.find(needle);
    if (at == std::string::npos) return std::string("absent");
    // If the key is on a last line with no line break, `end` is npos; the length then wraps to a
    // huge value, which substr clamps to the end of the file.
    size_t end = file.find_first_of("\r\n", at);
    return file.substr(at + needle.size(), end - at - needle.size());
  };
  EXPECT_EQ("7", raw("TabSize"));
  // The editor stored "false" back as "FALSE", so the value was read at start and rewritten at
  // exit.
  EXPECT_EQ("FALSE", raw("AutoIndent"));
  EXPECT_EQ("\"  &f  \"", raw("HeaderFormat")) << "blanks kept inside quotes";
  EXPECT_EQ("0", raw("RequireDim"));
}

TEST_F(EditorWithEngine, ExitWritesTheViewAndDocumentOptions) {
  DeleteFileA(Profile().c_str());
  EXPECT_EQ(0, RunAndClose("", [](HWND) {}));
  char value[128] = {};
  auto read = [&](const char* section, const char* key) {
    GetPrivateProfileStringA(section, key, "absent", value, sizeof value, Profile().c_str());
    return std::string(value);
  };
  EXPECT_EQ("4", read("QX Misc Options", "TabSize"));
  EXPECT_EQ("TRUE", read("QX Misc Options", "AutoIndent"));
  EXPECT_EQ("File: &f", read("QX Misc Options", "HeaderFormat"));
  EXPECT_EQ("1", read("QX Compile Options", "RequireDim"));
  EXPECT_EQ("1", read("QX Run Options", "AutoSaveRun"));
  // Window placement and font depend on the machine, so only their presence is checked.
  EXPECT_NE("absent", read("QX Misc Options", "SizePos"));
  EXPECT_NE("absent", read("QX Misc Options", "Font"));
}

TEST_F(EditorWithEngine, GarbageSettingsAndAHugeFileNameStartCleanly) {
  const char* keys[][2] = {
      {"QX Misc Options", "SizePos"},       {"QX Misc Options", "Font"},
      {"QX Misc Options", "TabSize"},       {"QX Misc Options", "AutoIndent"},
      {"QX Misc Options", "HeaderFormat"},  {"QX Misc Options", "QX Editor Colors"},
      {"QX Misc Options", "WatchEnabled"},  {"QX Misc Options", "DefaultAuthor"},
      {"QX Compile Options", "RequireDim"}, {"Recent File List", "File1"}};
  // Values with a huge negative number, empty fields, control and high bytes, doubled quotes and
  // 300 trailing letters are written to every key the editor reads.
  const std::string garbage = "\"-99999999999999,,\x01\xff,\"\"\",abc" + std::string(300, 'z');
  for (auto& k : keys) WritePrivateProfileStringA(k[0], k[1], garbage.c_str(), Profile().c_str());
  // Clears the scripted-UI log so the messages read below come only from this run.
  DeleteFileA(ui_->c_str());
  // A 10,000-character name, far beyond MAX_PATH.
  std::string huge = " -F\"" + std::string(10000, 'n') + ".qxs\"";
  bool visible = false;
  EXPECT_EQ(0, RunAndClose(huge, [&](HWND frame) { visible = IsWindowVisible(frame) != 0; }));
  EXPECT_TRUE(visible);
  // The name is longer than any path: the open fails with a message, the editor goes on.
  std::string asked = wintest::ReadFile(*ui_);
  // Either failure message is accepted.
  EXPECT_TRUE(asked.find("Failed to open document.") != std::string::npos ||
              asked.find("Cannot find this file") != std::string::npos)
      << asked;
  DeleteFileA(Profile().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest removes its own flags from argc and argv before the tests run.
  return RUN_ALL_TESTS();
}
