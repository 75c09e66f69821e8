// The editor library in a folder without the engine library: _qxEditorRun
// says why it cannot start and returns 0. The test copies the editor into a
// fresh folder and runs itself from there as the child that calls it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/win32/WinTestUtil.h"

namespace {

using RunFn = int(__cdecl*)(const char*);

std::string ModulePath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n);
}

TEST(EditorWithoutEngine, ShowsWhyAndReturnsZero) {
  std::string self = ModulePath();
  std::string bin = wintest::ProgramDirectory();
  std::string dir = wintest::TempPath("noengine");
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(self.c_str(), (dir + "\\child.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((bin + "qxe220ex.dll").c_str(), (dir + "\\qxe220ex.dll").c_str(), FALSE));
  std::string log = dir + "\\ui.log";
  wintest::ProcessResult r =
      wintest::RunProgram("\"" + dir + "\\child.exe\" --child \"" + log + "\"", nullptr, 30000);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(0u, r.exitCode) << "the entry returned 0";
  std::string asked = wintest::ReadFile(log);
  EXPECT_NE(std::string::npos, asked.find("Cannot load the script engine QX220EX.dll")) << asked;
  DeleteFileA(log.c_str());
  DeleteFileA((dir + "\\child.exe").c_str());
  DeleteFileA((dir + "\\qxe220ex.dll").c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
    SetEnvironmentVariableA("QX_SCRIPTED_UI", argv[2]);
    // Work in the child's own folder, so the engine is not found in the
    // current directory either.
    SetCurrentDirectoryA(wintest::ProgramDirectory().c_str());
    HMODULE editor = LoadLibraryA("qxe220ex.dll");
    if (!editor) return 10;
    auto run =
        reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor, "_qxEditorRun")));
    return run ? run("-!5") : 11;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
