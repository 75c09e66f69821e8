// qxhost.exe: a small host application. It creates a script-engine instance
// in QX220EX.dll and starts the script editor qxe220ex.dll on it, at start and
// from its menu "Script > Edit...".
//
//   qxhost.exe [script path]
//
// With a script path the editor opens that script and the host ends when the
// editor is closed; without one the host stays until its window is closed.
// Exit codes: 0 normal end, 2 the editor could not be started (with a script
// path), 3 the engine could not be loaded.
//
// The window stands at the top of the work area's right edge, so that the
// editor, placed on the left, leaves what the script prints in sight.
//
// Messages are shown in message boxes; when the environment variable
// QXHOST_MESSAGE_LOG names a file, they are appended to it instead (one line
// each), so that the host can be driven without a person.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/HostApi.h"
#include "host/HostCommandLine.h"

namespace {

constexpr char kTitle[] = "Velmor Script Host";
constexpr char kWindowClass[] = "QxHostWindow";
constexpr char kEngineLibrary[] = "QX220EX.dll";
constexpr char kEditorLibrary[] = "qxe220ex.dll";
constexpr char kEditorEntry[] = "_qxEditorRun";

constexpr UINT kCmdEdit = 100;
constexpr UINT kCmdExit = 101;
constexpr UINT kCmdOpen = 102;
constexpr UINT kStartEditor = WM_APP + 1;

constexpr int kExitEditorMissing = 2;
constexpr int kExitEngineMissing = 3;

using EngineCreateFn = qxeng::PfnQxEngineCreate;
using EngineDestroyFn = qxeng::PfnQxEngineDestroy;
using EngineSetHostWindowFn = qxeng::PfnQxEngineSetHostWindow;
using EngineNotifyEditorFn = qxeng::PfnQxEngineNotifyEditor;
using EditorRunFn = int(__cdecl*)(const char*);

struct HostState {
  HMODULE engine = nullptr;
  EngineCreateFn engineCreate = nullptr;
  EngineDestroyFn engineDestroy = nullptr;
  EngineSetHostWindowFn engineSetHostWindow = nullptr;
  EngineNotifyEditorFn engineNotifyEditor = nullptr;
  int32_t engineHandle = 0;
  std::string scriptPath;  // from the command line; empty = stay after the editor
  HWND window = nullptr;
  HWND log = nullptr;
  bool editorRunning = false;
  bool closeAfterEditor = false;  // the host was asked to close while the editor ran
  int exitCode = 0;
};

HostState g_host;

template <class Fn>
Fn ProcAddress(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void AppendLog(const std::string& line) {
  if (g_host.log == nullptr) return;
  const std::string text = line + "\r\n";
  const int end = GetWindowTextLengthA(g_host.log);
  SendMessageA(g_host.log, EM_SETSEL, end, end);
  SendMessageA(g_host.log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Tells the user (or the message log) something went wrong.
void ShowHostMessage(const std::string& text) {
  AppendLog(text);
  char logPath[MAX_PATH + 1];
  const DWORD n = GetEnvironmentVariableA("QXHOST_MESSAGE_LOG", logPath, sizeof logPath);
  if (n > 0 && n < sizeof logPath) {
    FILE* file = fopen(logPath, "ab");
    if (file != nullptr) {
      fprintf(file, "%s\r\n", text.c_str());
      fclose(file);
      return;
    }
  }
  MessageBoxA(g_host.window, text.c_str(), kTitle, MB_OK | MB_ICONSTOP);
}

std::string LoadErrorText(const char* what, const char* library, DWORD error) {
  char text[300];
  snprintf(text, sizeof text, "Cannot load the %s %s (error %lu).", what, library,
           static_cast<unsigned long>(error));
  return text;
}

bool LoadEngine() {
  HMODULE engine = LoadLibraryA(kEngineLibrary);
  if (engine == nullptr) {
    ShowHostMessage(LoadErrorText("script engine", kEngineLibrary, GetLastError()));
    return false;
  }
  g_host.engineCreate = ProcAddress<EngineCreateFn>(engine, qxeng::kQxEngineCreateName);
  g_host.engineDestroy = ProcAddress<EngineDestroyFn>(engine, qxeng::kQxEngineDestroyName);
  g_host.engineSetHostWindow =
      ProcAddress<EngineSetHostWindowFn>(engine, qxeng::kQxEngineSetHostWindowName);
  g_host.engineNotifyEditor =
      ProcAddress<EngineNotifyEditorFn>(engine, qxeng::kQxEngineNotifyEditorName);
  if (g_host.engineCreate == nullptr || g_host.engineDestroy == nullptr) {
    ShowHostMessage(std::string("The script engine ") + kEngineLibrary +
                    " has no QxEngineCreate or QxEngineDestroy.");
    FreeLibrary(engine);
    return false;
  }
  g_host.engineHandle = g_host.engineCreate();
  if (g_host.engineHandle == 0) {
    ShowHostMessage("The script engine could not create an engine instance.");
    FreeLibrary(engine);
    return false;
  }
  g_host.engine = engine;
  return true;
}

void UnloadEngine() {
  if (g_host.engine == nullptr) return;
  if (g_host.engineSetHostWindow != nullptr) {
    g_host.engineSetHostWindow(g_host.engineHandle, nullptr);
  }
  g_host.engineDestroy(g_host.engineHandle);
  FreeLibrary(g_host.engine);
  g_host.engine = nullptr;
}

// Loads the editor, runs it until the user closes it and unloads it again, so
// that every start gets a freshly initialised editor. False when it could not
// be started.
bool RunEditor(const std::string& scriptPath) {
  if (g_host.editorRunning) {
    MessageBeep(MB_ICONEXCLAMATION);
    return true;
  }
  HMODULE editor = LoadLibraryA(kEditorLibrary);
  if (editor == nullptr) {
    ShowHostMessage(LoadErrorText("script editor", kEditorLibrary, GetLastError()));
    return false;
  }
  EditorRunFn run = ProcAddress<EditorRunFn>(editor, kEditorEntry);
  if (run == nullptr) {
    ShowHostMessage(std::string("The script editor ") + kEditorLibrary + " has no entry " +
                    kEditorEntry + ".");
    FreeLibrary(editor);
    return false;
  }
  const std::string commandLine = qxhost::EditorCommandLine(g_host.engineHandle, scriptPath);
  AppendLog("Starting the editor: " + commandLine);
  g_host.editorRunning = true;
  EnableMenuItem(GetMenu(g_host.window), kCmdEdit, MF_BYCOMMAND | MF_GRAYED);
  run(commandLine.c_str());
  g_host.editorRunning = false;
  if (IsWindow(g_host.window)) {
    EnableMenuItem(GetMenu(g_host.window), kCmdEdit, MF_BYCOMMAND | MF_ENABLED);
  }
  FreeLibrary(editor);
  AppendLog("The editor has closed.");
  if (g_host.closeAfterEditor && IsWindow(g_host.window)) DestroyWindow(g_host.window);
  return true;
}

// Asks the running editor to close: "may the editor close?" (5), and when it
// agrees "close without saving" (6); the host closes once the editor is gone.
void CloseWithEditor() {
  if (g_host.engineNotifyEditor == nullptr ||
      g_host.engineNotifyEditor(g_host.engineHandle, 5, nullptr) != 1) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  g_host.closeAfterEditor = true;
  g_host.engineNotifyEditor(g_host.engineHandle, 6, nullptr);
}

// "Script > Open in Editor...": the chosen script goes to the running editor
// (notification 7), or starts the editor on it.
void OpenInEditor() {
  char path[MAX_PATH] = "";
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = g_host.window;
  dialog.lpstrFilter = "Scripts (*.qxs)\0*.qxs\0All Files (*.*)\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&dialog)) return;
  if (g_host.editorRunning) {
    if (g_host.engineNotifyEditor == nullptr ||
        g_host.engineNotifyEditor(g_host.engineHandle, 7, path) == -2) {
      MessageBeep(MB_ICONEXCLAMATION);
    }
    return;
  }
  RunEditor(path);
}

HMENU CreateHostMenu() {
  HMENU script = CreatePopupMenu();
  AppendMenuA(script, MF_STRING, kCmdEdit, "&Edit...");
  AppendMenuA(script, MF_STRING, kCmdOpen, "&Open in Editor...");
  AppendMenuA(script, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(script, MF_STRING, kCmdExit, "E&xit");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(script), "&Script");
  return bar;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_host.log = CreateWindowExA(
          WS_EX_CLIENTEDGE, "EDIT", "",
          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0,
          0, window, nullptr, GetModuleHandleA(nullptr), nullptr);
      if (g_host.log != nullptr) {
        SendMessageA(g_host.log, WM_SETFONT,
                     reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      }
      return 0;
    case WM_SIZE:
      if (g_host.log != nullptr) {
        MoveWindow(g_host.log, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCmdEdit) {
        RunEditor(std::string());
        return 0;
      }
      if (LOWORD(wParam) == kCmdOpen) {
        OpenInEditor();
        return 0;
      }
      if (LOWORD(wParam) == kCmdExit) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case kStartEditor: {
      const bool started = RunEditor(g_host.scriptPath);
      if (!g_host.scriptPath.empty()) {
        // Started for one script: the host's work ends with the editor.
        g_host.exitCode = started ? 0 : kExitEditorMissing;
        DestroyWindow(window);
      }
      return 0;
    }
    case WM_COPYDATA: {
      // A line the script printed.
      const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data != nullptr && data->dwData == qxeng::kPrintCopyDataId && data->lpData != nullptr &&
          data->cbData > 0) {
        const char* text = static_cast<const char*>(data->lpData);
        AppendLog(std::string(text, strnlen(text, data->cbData)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      if (g_host.editorRunning) {
        // The editor runs inside this program: it is asked to close first.
        CloseWithEditor();
        return 0;
      }
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      g_host.window = nullptr;
      g_host.log = nullptr;
      PostQuitMessage(g_host.exitCode);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  g_host.scriptPath = qxhost::ScriptArgument(GetCommandLineA());
  if (!LoadEngine()) return kExitEngineMissing;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = HostWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
  // The window stands at the right edge of the work area, so that an editor
  // placed on the left leaves what the script prints in sight.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left;
  const int width = std::min(workWidth, std::max(320, workWidth * 30 / 100));
  const int height = std::max(240, static_cast<int>(work.bottom - work.top) / 2);
  g_host.window =
      CreateWindowA(kWindowClass, kTitle, WS_OVERLAPPEDWINDOW, work.right - width, work.top, width,
                    height, nullptr, CreateHostMenu(), instance, nullptr);
  if (g_host.window == nullptr) {
    UnloadEngine();
    return kExitEngineMissing;
  }
  if (g_host.engineSetHostWindow != nullptr) {
    g_host.engineSetHostWindow(g_host.engineHandle, g_host.window);
  }
  char line[80];
  snprintf(line, sizeof line, "Engine instance %ld created.",
           static_cast<long>(g_host.engineHandle));
  AppendLog(line);
  ShowWindow(g_host.window, showCommand);
  UpdateWindow(g_host.window);
  PostMessageA(g_host.window, kStartEditor, 0, 0);

  MSG msg;
  int exitCode = g_host.exitCode;
  while (true) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      exitCode = static_cast<int>(msg.wParam);
      // A quit message may also come from the editor's own loop ending while
      // the host window still exists; only the host window's end stops here.
      if (g_host.window != nullptr) continue;
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  UnloadEngine();
  return exitCode;
}
