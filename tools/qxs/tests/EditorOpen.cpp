// editor_open SCRIPT: starts the editor the way a host does (the stand-in
// engine, the one export, "-F" with the script), and prints what it shows:
// the window title on the first line, then the lines of the source view, each
// followed by CR LF, then the message boxes it showed, if any. Lets a test
// check that the editor reads a script file another program wrote.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "editor/ledit/Ledit.h"
#include "engine/HostApi.h"
#include "tests/win32/WinTestUtil.h"

using RunFn = int(__cdecl*)(const char*);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_open SCRIPT\n");
    return 2;
  }
  std::string ui = wintest::TempPath("editor-open-ui");
  DeleteFileA(ui.c_str());
  SetEnvironmentVariableA("QX_SCRIPTED_UI", ui.c_str());  // message boxes answered and logged
  HMODULE engine = LoadLibraryA("QX220EX.dll");
  HMODULE editor = LoadLibraryA("qxe220ex.dll");
  if (!engine || !editor) {
    std::fprintf(stderr, "editor_open: the engine or the editor is missing\n");
    return 1;
  }
  auto create = reinterpret_cast<qxeng::PfnQxEngineCreate>(
      reinterpret_cast<void*>(GetProcAddress(engine, qxeng::kQxEngineCreateName)));
  auto run =
      reinterpret_cast<RunFn>(reinterpret_cast<void*>(GetProcAddress(editor, "_qxEditorRun")));
  if (!create || !run) return 1;
  std::string line = "-!" + std::to_string(create()) + " -F\"" + argv[1] + "\"";
  std::string title, text;
  bool seen = false;
  wintest::RunWithMainWindow(
      [&] { return run(line.c_str()); },
      [&](HWND frame) {
        title = wintest::WindowText(frame);
        HWND view = GetDlgItem(frame, 0xE900);
        long lines = static_cast<long>(SendMessageA(view, EM_GETLINECOUNT, 0, 0));
        for (long i = 0; i < lines; ++i) {
          size_t length = static_cast<size_t>(SendMessageA(view, LEM_GETLINELENGTH, i, 0));
          std::string buffer(length + 8, '\0');
          *reinterpret_cast<WORD*>(&buffer[0]) = static_cast<WORD>(buffer.size());
          LRESULT n = SendMessageA(view, LEM_GETLINE, i, reinterpret_cast<LPARAM>(&buffer[0]));
          text += buffer.substr(0, n > 0 ? static_cast<size_t>(n) : 0) + "\r\n";
        }
      },
      &seen);
  if (!seen) {
    std::fprintf(stderr, "editor_open: no main window\n");
    return 1;
  }
  std::string shown = wintest::ReadFile(ui);
  DeleteFileA(ui.c_str());
  _setmode(_fileno(stdout), _O_BINARY);
  std::printf("%s\r\n", title.c_str());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  return 0;
}
