// End to end: Print in the editor that the demo host started, on a machine
// without a printer, says so instead of doing nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fw/Ids.h"
#include "host/tests/HostSession.h"
#include "tests/win32/WinTestUtil.h"

namespace {

using hosttest::WaitUntil;

// With no buffer and size 0, EnumPrintersA reports in `needed` how many bytes the level-4 list
// would take. Any nonzero value means at least one local or connected printer.
bool PrinterInstalled() {
  DWORD needed = 0, returned = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                &returned);
  return needed > 0;
}

TEST(HostPrint, PrintWithoutAPrinterSaysSo) {
  // The message under test appears only on a printer-less machine, so the test cannot run anywhere
  // else.
  if (PrinterInstalled()) GTEST_SKIP() << "this machine has a printer";
  const std::string script = wintest::TempPath("print me") + ".qxs";
  ASSERT_TRUE(wintest::WriteFile(script, "Sub Main\r\nEnd Sub\r\n"));
  hosttest::HostSession session;
  const char kMessage[] =
      "text=No printer is installed. Install a printer, then print the script again.";
  // The script path is passed both as the host's argument and as the scripted answer to the File
  // Open dialog posted below.
  auto result = session.Run("", script, [&](DWORD pid) {
    if (!session.FindEditor()) return;
    PostMessageA(session.frame, WM_COMMAND, ID_FILE_OPEN, 0);
    WaitUntil([&] {
      return session.Trace().find("EngGetScriptInfo " + session.handle + " \"" + script) !=
             std::string::npos;
    });
    PostMessageA(session.frame, WM_COMMAND, ID_FILE_PRINT, 0);
    WaitUntil([&] { return session.Ui().find(kMessage) != std::string::npos; }, 10000);
    PostMessageA(session.frame, WM_CLOSE, 0, 0);
    WaitUntil([&] { return !IsWindow(session.frame); });
    hosttest::CloseHost(pid);
  });
  EXPECT_TRUE(result.finished);
  std::string asked;
  for (const std::string& line : hosttest::Lines(session.Ui()))
    if (line.find(kMessage) != std::string::npos) asked = line;
  // If no line held the message, `asked` is empty and rfind gives npos, which fails. Otherwise the
  // line must start with the exclamation OK box prefix.
  EXPECT_EQ(0u,
            asked.rfind("MessageBox type=" + std::to_string(MB_OK | MB_ICONEXCLAMATION) + " ", 0))
      << session.Ui();
  DeleteFileA(script.c_str());
}

}  // namespace
