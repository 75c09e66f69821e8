// End to end: "Dia&log..." in the editor that the demo host started, with the
// programs installed in a folder whose name has blanks. The dialog editor gets
// the editor's help file (its help calls name it), a new one starts after the
// user closed the first, and without the program the editor says it cannot
// find it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/tests/HostSession.h"
#include "resources/editor_ids.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using hosttest::WaitUntil;

BOOL CALLBACK CollectDialogEditor(HWND w, LPARAM lp) {
  if (wintest::WindowText(w) == "Velmor Dialog Editor")
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

std::vector<HWND> DialogEditors() {
  std::vector<HWND> found;
  EnumWindows(CollectDialogEditor, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Sends "Dia&log..." to the editor and returns once the editor has handled it
// (started the program and found its window).
void DialogCommand(HWND frame) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(frame, WM_COMMAND, ID_TOOLS_DIALOG, 0, SMTO_NORMAL, 20000, &result);
}

// A dialog editor window that is not in `known`, waiting for it (10 s at most).
HWND NewDialogEditor(const std::vector<HWND>& known) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : DialogEditors())
          if (std::find(known.begin(), known.end(), w) == known.end()) found = w;
        return found != nullptr;
      },
      10000);
  return found;
}

// A folder with blanks in its name holding the host, the engine, the editor
// and (unless left out) the dialog editor, and a help file.
class Installed : public ::testing::Test {
 protected:
  void Install(bool withDialogEditor) {
    dir = wintest::TempPath("qx install dir");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::vector<const char*> files = {"qxhost.exe", "QX220EX.dll", "qxe220ex.dll"};
    if (withDialogEditor) files.push_back("QXD220EX.EXE");
    for (const char* f : files) {
      std::string to = dir + "\\" + f;
      ASSERT_TRUE(CopyFileA((wintest::ProgramDirectory() + f).c_str(), to.c_str(), FALSE)) << f;
      copied.push_back(to);
    }
    copied.push_back(dir + "\\qx.hlp");
    ASSERT_TRUE(wintest::WriteFile(copied.back(), ""));
    copied.push_back(dir + "\\qx.ini");  // the engine's settings file lives beside the host
    // The programs start in that folder, so the test's own folder is not searched.
    GetCurrentDirectoryA(sizeof savedDirectory, savedDirectory);
    SetCurrentDirectoryA(dir.c_str());
  }
  void TearDown() override {
    if (savedDirectory[0]) SetCurrentDirectoryA(savedDirectory);
    for (const std::string& f : copied) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir.c_str());
  }

  hosttest::HostSession session;
  std::string dir;
  std::vector<std::string> copied;
  char savedDirectory[MAX_PATH] = {};
};

TEST_F(Installed, DialogEditorGetsTheHelpFileAndStartsAgainAfterItWasClosed) {
  Install(true);
  const std::vector<HWND> before = DialogEditors();
  HWND first = nullptr, second = nullptr;
  bool firstClosed = false;
  std::string helpLine;
  auto result = session.Run(
      "", "",
      [&](DWORD pid) {
        if (!session.FindEditor()) return;
        DialogCommand(session.frame);
        first = NewDialogEditor(before);
        if (!first) return;
        PostMessageA(first, WM_COMMAND, 57667, 0);  // Help > How to Use Help in the dialog editor
        WaitUntil([&] { return session.Ui().find("Help file=") != std::string::npos; }, 10000);
        for (const std::string& line : hosttest::Lines(session.Ui()))
          if (line.rfind("Help file=", 0) == 0) helpLine = line;
        PostMessageA(first, WM_CLOSE, 0, 0);
        firstClosed = WaitUntil([&] { return !IsWindow(first); }, 10000);
        // The user closed it: the command starts a new one.
        std::vector<HWND> known = before;
        known.push_back(first);
        DialogCommand(session.frame);
        second = NewDialogEditor(known);
        if (second) PostMessageA(second, WM_CLOSE, 0, 0);
        WaitUntil([&] { return !second || !IsWindow(second); }, 10000);
        PostMessageA(session.frame, WM_CLOSE, 0, 0);
        WaitUntil([&] { return !IsWindow(session.frame); });
        hosttest::CloseHost(pid);
      },
      dir + "\\");
  EXPECT_TRUE(result.finished);
  ASSERT_NE(nullptr, first) << "no dialog editor started: " << session.Ui();
  EXPECT_EQ("Help file=" + dir + "\\qx.hlp", helpLine.substr(0, helpLine.find(" command=")))
      << session.Ui();
  EXPECT_TRUE(firstClosed);
  EXPECT_NE(nullptr, second) << "a closed dialog editor is started anew";
  EXPECT_EQ(std::string::npos, session.Ui().find("dialog editor")) << session.Ui();
}

TEST_F(Installed, WithoutTheDialogEditorTheEditorSaysItCannotFindIt) {
  Install(false);
  auto result = session.Run(
      "", "",
      [&](DWORD pid) {
        if (!session.FindEditor()) return;
        DialogCommand(session.frame);
        WaitUntil([&] { return session.Ui().find("MessageBox") != std::string::npos; }, 10000);
        PostMessageA(session.frame, WM_CLOSE, 0, 0);
        WaitUntil([&] { return !IsWindow(session.frame); });
        hosttest::CloseHost(pid);
      },
      dir + "\\");
  EXPECT_TRUE(result.finished);
  std::string asked;
  for (const std::string& line : hosttest::Lines(session.Ui()))
    if (line.find("Could not find dialog editor executable") != std::string::npos) asked = line;
  EXPECT_EQ(0u,
            asked.rfind("MessageBox type=" + std::to_string(MB_OK | MB_ICONEXCLAMATION) + " ", 0))
      << session.Ui();
}

}  // namespace
