#pragma once
// What a host application uses of QX220EX.dll besides the editor's entries:
// the calls exported by name that create and destroy engine instances and
// name the host's main window, and the message that carries a script's Print
// output to that window.
#include <cstdint>

namespace qxeng {

// int32_t QxEngineCreate(): a new engine instance; its handle (nonzero), or 0.
using PfnQxEngineCreate = int32_t(__cdecl*)();
// int QxEngineDestroy(handle): ends a run of the instance and releases it; 1 = done.
using PfnQxEngineDestroy = int(__cdecl*)(int32_t handle);
// int QxEngineSetHostWindow(handle, window): the window EngGetHostWindow
// answers, owner of the script's message boxes and receiver of its Print
// output; 0 when the handle is unknown.
using PfnQxEngineSetHostWindow = int(__cdecl*)(int32_t handle, void* window);

// int32_t QxEngineNotifyEditor(handle, code, text): sends the editor
// (the notify window) one of the notifications a host causes, and returns
// its answer: code 5 "may the editor close?" -> 1 yes / 0 no; code 6 "close
// without saving" -> 0; code 7 "open a script" (text: the file, empty or null
// for a new script) -> the editor's answer. -1 for another code, -2 when the
// handle is unknown or no editor is attached.
using PfnQxEngineNotifyEditor = int32_t(__cdecl*)(int32_t handle, int32_t code, const char* text);

constexpr const char kQxEngineCreateName[] = "QxEngineCreate";
constexpr const char kQxEngineDestroyName[] = "QxEngineDestroy";
constexpr const char kQxEngineSetHostWindowName[] = "QxEngineSetHostWindow";
constexpr const char kQxEngineNotifyEditorName[] = "QxEngineNotifyEditor";

// Each line a script prints is sent to the host window as WM_COPYDATA with
// this dwData and the line (without line end, zero-terminated) as its data.
constexpr uint32_t kPrintCopyDataId = 0x51585052;  // "QXPR"

}  // namespace qxeng
