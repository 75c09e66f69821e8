// A stand-in for the optional 3-D control library: it records each call
// (name and module handle) in the file named by QX_CTL3D_LOG, so a test can
// check what the editor does on an old shell.
#include <windows.h>

#include <cstdio>

namespace {
void Log(const char* name, HINSTANCE instance) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("QX_CTL3D_LOG", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  FILE* f = std::fopen(path, "ab");
  if (!f) return;
  std::fprintf(f, "%s %lu\n", name,
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(instance)));
  std::fclose(f);
}
}  // namespace

extern "C" {
BOOL WINAPI Ctl3dRegister(HINSTANCE instance) {
  Log("Ctl3dRegister", instance);
  return 1;
}
BOOL WINAPI Ctl3dUnregister(HINSTANCE instance) {
  Log("Ctl3dUnregister", instance);
  return 1;
}
BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance) {
  Log("Ctl3dAutoSubclass", instance);
  return 1;
}
BOOL WINAPI Ctl3dColorChange() {
  Log("Ctl3dColorChange", nullptr);
  return 1;
}
}
