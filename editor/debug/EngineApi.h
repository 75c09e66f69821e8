#pragma once
// The editor's binding to the script engine: loads "QX220EX.dll" and binds its
// 36 entry points by ordinal. A missing library or entry is reported as a
// message instead of ending in a call through a null pointer.
#include "editor/debug/EngineAbi.h"

#include <string>

namespace qx {

constexpr const char kEngineLibraryName[] = "QX220EX.dll";

// The bound entry points. Every pointer is set when Load succeeded.
struct EngineApi {
  PfnEngCompileFile EngCompileFile = nullptr;
  PfnEngGetLastError EngGetLastError = nullptr;
  PfnEngDebugCommand EngDebugCommand = nullptr;
  PfnEngSetNotifyWindow EngSetNotifyWindow = nullptr;
  PfnEngGetDebugContext EngGetDebugContext = nullptr;
  PfnEngRunScript EngRunScript = nullptr;
  PfnEngModuleToPath EngModuleToPath = nullptr;
  PfnEngGetDisplayFont EngGetDisplayFont = nullptr;
  PfnEngAdjustPlacement EngAdjustPlacement = nullptr;
  PfnEngGetHostWindow EngGetHostWindow = nullptr;
  PfnEngClearError EngClearError = nullptr;
  PfnEngGetPausedContext EngGetPausedContext = nullptr;
  PfnEngGetHelpPath EngGetHelpPath = nullptr;
  PfnEngGetProfilePath EngGetProfilePath = nullptr;
  PfnEngGetScriptInfo EngGetScriptInfo = nullptr;
  PfnEngGetWorkingDirectory EngGetWorkingDirectory = nullptr;
  PfnEngGetAppName EngGetAppName = nullptr;
  PfnEngCheckSyntax EngCheckSyntax = nullptr;
  PfnEngControl EngControl = nullptr;
  PfnEngWaitStopped EngWaitStopped = nullptr;
  PfnEngDbgFindModule EngDbgFindModule = nullptr;
  PfnEngDbgModuleFile EngDbgModuleFile = nullptr;
  PfnEngDbgGetPosition EngDbgGetPosition = nullptr;
  PfnEngDbgBeginVariables EngDbgBeginVariables = nullptr;
  PfnEngDbgNextVariable EngDbgNextVariable = nullptr;
  PfnEngDbgEndVariables EngDbgEndVariables = nullptr;
  PfnEngDbgGetItemCount EngDbgGetItemCount = nullptr;
  PfnEngDbgGetItems EngDbgGetItems = nullptr;
  PfnEngDbgArrayInfo EngDbgArrayInfo = nullptr;
  PfnEngDbgArrayBounds EngDbgArrayBounds = nullptr;
  PfnEngDbgArrayElement EngDbgArrayElement = nullptr;
  PfnEngDbgGetBreakpoint EngDbgGetBreakpoint = nullptr;
  PfnEngVariantClear EngVariantClear = nullptr;
  PfnEngVariantInit EngVariantInit = nullptr;
  PfnEngStringLength EngStringLength = nullptr;
  PfnEngVariantChangeType EngVariantChangeType = nullptr;
};

// The 36 entries in table order: name and ordinal.
struct EngineEntryName {
  const char* name;
  int ordinal;
};
const EngineEntryName* EngineEntryTable();  // kEngEntryCount rows

// Binds all 36 entries of an already loaded module into *api. On failure *api
// is left all null and *error names the first missing entry. Never throws.
bool BindEngineEntries(HMODULE module, EngineApi* api, std::string* error);

// The process's engine binding: loaded once, kept until UnloadEngine.
class Engine {
 public:
  // Loads the library (by its name, or the one given) and binds the entries.
  // Loading again after success does nothing and succeeds. On failure the
  // library is released, IsLoaded() stays false and error() holds a message
  // such as "Cannot load the script engine QX220EX.dll (error 126)." or
  // "The script engine QX220EX.dll has no entry point 544 (EngGetScriptInfo)."
  static bool Load(const char* libraryName = kEngineLibraryName);
  static void Unload();
  static bool IsLoaded();
  static const std::string& error();
  // The bound entries; every pointer is null until Load succeeded.
  static const EngineApi& api();
};

// Shortcut for Engine::api().
inline const EngineApi& Eng() {
  return Engine::api();
}

// ---------------------------------------------------------------------------
// Start-up conversation (the editor's initialisation, in this order)
// ---------------------------------------------------------------------------

// Names the notification window and takes over the engine's paths: calls
// EngSetNotifyWindow(handle, window), EngGetHelpPath(handle, helpPath, 260),
// EngGetProfilePath(handle, profilePath, 260), then reads the current
// directory into a 261-byte buffer, passes it to EngGetWorkingDirectory and
// makes the result current. The engine's answers are untrusted: every buffer
// is zero-terminated within its size afterwards, and an empty answer leaves
// the buffer's previous contents (the defaults "qx.hlp" / "qx.ini"). Does
// nothing when the engine is not loaded.
void EngineAttachMainWindow(int32_t handle, HWND mainWindow, char* helpPath260,
                            char* profilePath260);

// EngControl(handle, QueryState), or Idle when the engine is not loaded or the
// answer is not one of the six run states.
int32_t EngineQueryRunState(int32_t handle);

// EngSetNotifyWindow(handle, 0), for when the main frame is destroyed.
void EngineDetachMainWindow(int32_t handle);

}  // namespace qx
