// A stand-in for the script editor in the host's tests. Its _qxEditorRun
// appends one line to the file named by QXHOST_FAKE_EDITOR_LOG: the command
// line it was given, "|", and the application name the engine gives for the
// handle on that command line (through ordinal 561), or "<no engine>". When
// QXHOST_FAKE_EDITOR_SCRIPT names a script, it first runs it on that handle
// (ordinals 529 and 570) and waits for its end, as the editor's Start does.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using GetAppNameFn = int(__cdecl*)(int32_t, char*);
using RunScriptFn = int(__cdecl*)(int32_t, const char*, const char*, int32_t);
using WaitStoppedFn = int(__cdecl*)(int32_t);

template <class Fn>
Fn Entry(HMODULE module, int ordinal) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}
}  // namespace

extern "C" int __cdecl qxEditorRun(const char* commandLine) {
  char logPath[MAX_PATH + 1];
  const DWORD n = GetEnvironmentVariableA("QXHOST_FAKE_EDITOR_LOG", logPath, sizeof logPath);
  if (n == 0 || n >= sizeof logPath) return 0;
  const char* digits = strstr(commandLine, "-!");
  const int32_t handle =
      digits != nullptr ? static_cast<int32_t>(strtoul(digits + 2, nullptr, 10)) : 0;
  char appName[32] = "<no engine>";
  HMODULE engine = GetModuleHandleA("QX220EX.dll");
  char script[MAX_PATH + 1];
  const DWORD s = GetEnvironmentVariableA("QXHOST_FAKE_EDITOR_SCRIPT", script, sizeof script);
  if (engine != nullptr && s > 0 && s < sizeof script) {
    RunScriptFn run = Entry<RunScriptFn>(engine, 529);
    WaitStoppedFn wait = Entry<WaitStoppedFn>(engine, 570);
    if (run != nullptr && wait != nullptr && run(handle, script, "", 0) != 0) wait(handle);
  }
  if (engine != nullptr) {
    GetAppNameFn getAppName = Entry<GetAppNameFn>(engine, 561);
    if (getAppName != nullptr && getAppName(handle, appName) == 0) strcpy(appName, "<bad handle>");
  }
  FILE* file = fopen(logPath, "ab");
  if (file != nullptr) {
    fprintf(file, "%s|%s\r\n", commandLine, appName);
    fclose(file);
  }
  return 0;
}
