/*
 * Loads the script engine library once per process, binds each entry by ordinal into an EngineApi,
 * and keeps the module, the bound table and the last error message in one function-local
 * EngineState that the static Engine methods share. The QX_ENGINE_ENTRIES list macro drives both
 * the name/ordinal table and the binding, so both follow the same order. Each start-up helper
 * checks IsLoaded() before calling through the table and clamps every buffer the engine fills
 * before using it.
 */
#include "editor/debug/EngineApi.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Expanded once per QX_ENGINE_ENTRIES row; the static_assert below stops the build if the row
// count and kEngEntryCount ever differ.
const EngineEntryName kEntries[] = {
#define QX_ENTRY_ROW(name) {#name, kOrd##name},
    QX_ENGINE_ENTRIES(QX_ENTRY_ROW)
#undef QX_ENTRY_ROW
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kEngEntryCount, "36 engine entries");

template <class Fn>
bool BindOne(HMODULE module, int ordinal, const char* name, const char* libraryName, Fn* slot,
             std::string* error) {
  // MAKEINTRESOURCEA turns the ordinal into the form GetProcAddress takes for a lookup by number
  // rather than by exported name.
  FARPROC proc = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  if (proc == nullptr) {
    if (error != nullptr) {
      char text[200];
      snprintf(text, sizeof text, "The script engine %s has no entry point %d (%s).", libraryName,
               ordinal, name);
      *error = text;
    }
    return false;
  }
  *slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
  return true;
}

bool BindAll(HMODULE module, const char* libraryName, EngineApi* api, std::string* error) {
  // Binds into a local copy, so *api is written only once every entry has resolved; the first
  // missing entry returns early and leaves *api as the caller had it.
  EngineApi bound;
#define QX_BIND_ROW(name) \
  if (!BindOne(module, kOrd##name, #name, libraryName, &bound.name, error)) return false;
  QX_ENGINE_ENTRIES(QX_BIND_ROW)
#undef QX_BIND_ROW
  *api = bound;
  return true;
}

struct EngineState {
  HMODULE module = nullptr;
  EngineApi api;
  std::string error;
};

// A function-local static is built on first use, so the order of static initialisers does not
// matter.
EngineState& State() {
  static EngineState state;
  return state;
}

// Makes sure a buffer the engine wrote holds a string within its size.
void Terminate(char* buffer, size_t size) {
  // The last byte is overwritten only when no zero byte lies within size, so a string that already
  // ends inside the buffer is kept whole.
  if (buffer != nullptr && size > 0 && memchr(buffer, '\0', size) == nullptr) {
    buffer[size - 1] = '\0';
  }
}

// Calls an entry that writes a path into a buffer of the given size; keeps
// the buffer's old contents when the engine leaves it empty.
template <class Fn>
void FetchPath(Fn entry, int32_t handle, char* buffer, size_t size) {
  if (entry == nullptr || buffer == nullptr) return;
  // A scratch copy pre-filled with the old path, so the caller's buffer changes only when the
  // engine returns a non-empty string.
  char answer[kEngDirectoryBufferSize + 1];
  memset(answer, 0, sizeof answer);
  memcpy(answer, buffer, strnlen(buffer, size - 1));
  entry(handle, answer, static_cast<int32_t>(size));
  Terminate(answer, size);
  if (answer[0] != '\0') {
    memcpy(buffer, answer, strlen(answer) + 1);
  }
}

}  // namespace

const EngineEntryName* EngineEntryTable() {
  return kEntries;
}

bool BindEngineEntries(HMODULE module, EngineApi* api, std::string* error) {
  // Resetting *api first means every failing path below leaves it all null.
  if (api == nullptr) return false;
  *api = EngineApi();
  if (module == nullptr) {
    if (error != nullptr) *error = "The script engine is not loaded.";
    return false;
  }
  return BindAll(module, kEngineLibraryName, api, error);
}

bool Engine::Load(const char* libraryName) {
  EngineState& state = State();
  // A second Load after success returns true without reloading, even when another library name is
  // passed.
  if (state.module != nullptr) return true;
  if (libraryName == nullptr) libraryName = kEngineLibraryName;
  state.error.clear();
  HMODULE module = LoadLibraryA(libraryName);
  if (module == nullptr) {
    char text[300];
    snprintf(text, sizeof text, "Cannot load the script engine %s (error %lu).", libraryName,
             static_cast<unsigned long>(GetLastError()));
    state.error = text;
    return false;
  }
  EngineApi api;
  // On a missing entry the module is released and state.module stays null, so IsLoaded() stays
  // false while state.error holds the message from BindAll.
  if (!BindAll(module, libraryName, &api, &state.error)) {
    FreeLibrary(module);
    return false;
  }
  state.module = module;
  state.api = api;
  return true;
}

void Engine::Unload() {
  EngineState& state = State();
  if (state.module == nullptr) return;
  // The pointers are cleared before FreeLibrary so none keeps an address into the released module;
  // the last error text is kept.
  state.api = EngineApi();
  FreeLibrary(state.module);
  state.module = nullptr;
}

bool Engine::IsLoaded() {
  return State().module != nullptr;
}
const std::string& Engine::error() {
  return State().error;
}
const EngineApi& Engine::api() {
  return State().api;
}

void EngineAttachMainWindow(int32_t handle, HWND mainWindow, char* helpPath260,
                            char* profilePath260) {
  if (!Engine::IsLoaded()) return;
  const EngineApi& api = Eng();
  api.EngSetNotifyWindow(handle, mainWindow);
  FetchPath(api.EngGetHelpPath, handle, helpPath260, kEngPathBufferSize);
  FetchPath(api.EngGetProfilePath, handle, profilePath260, kEngPathBufferSize);

  char directory[kEngDirectoryBufferSize + 1];
  memset(directory, 0, sizeof directory);
  // The buffer has one spare byte beyond the size passed to the calls, and Terminate clamps within
  // that size, so directory stays a string even when a call fills it.
  GetCurrentDirectoryA(kEngDirectoryBufferSize, directory);
  Terminate(directory, kEngDirectoryBufferSize);
  api.EngGetWorkingDirectory(handle, directory, kEngDirectoryBufferSize);
  Terminate(directory, kEngDirectoryBufferSize);
  // An empty answer leaves the current directory unchanged.
  if (directory[0] != '\0') SetCurrentDirectoryA(directory);
}

int32_t EngineQueryRunState(int32_t handle) {
  if (!Engine::IsLoaded()) return kRunStateIdle;
  // Any value outside the six run states is reported as idle.
  const int32_t state = Eng().EngControl(handle, kControlQueryState);
  switch (state) {
    case kRunStateRunning:
    case kRunStatePaused:
    case kRunStateIdle:
    case kRunStateSteppingInto:
    case kRunStateSteppingOver:
    case kRunStateSteppingOut:
      return state;
    default:
      return kRunStateIdle;
  }
}

void EngineDetachMainWindow(int32_t handle) {
  if (!Engine::IsLoaded()) return;
  // A null window stops the engine from notifying the destroyed frame.
  Eng().EngSetNotifyWindow(handle, nullptr);
}

}  // namespace qx
