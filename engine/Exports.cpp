// The entry points of QX220EX.dll: the 36 editor-facing entries (exported by
// ordinal, see QX220EX.def) and the host-facing calls (exported by name).
// Every entry traces its call, finds its instance, and never lets an
// exception out.
#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "editor/debug/EngineAbi.h"
#include "engine/EngineInstance.h"
#include "engine/Language.h"
#include "engine/ScriptFileProbe.h"
#include "engine/Trace.h"
#include "engine/Values.h"

using namespace qx;
using qxeng::CopyCut;
using qxeng::FindInstance;
using qxeng::FindInstanceByContext;
using qxeng::Instance;
using qxeng::TraceLine;

namespace {

// Copied by EngGetAppName, cut to kEngAppNameBufferSize - 1 characters when longer.
constexpr char kAppName[] = "Velmor Script Host";
// Handed back through EngGetScriptInfo when the probe finds a file it cannot read.
constexpr int32_t kErrPermissionDenied = 70;

// Directory of the host program, with a trailing backslash.
std::string HostDirectory() {
  char path[MAX_PATH + 1];
  // A null module gives the host program's own path; a result of MAX_PATH or more means the path
  // was cut, and then the empty string is returned so callers end up with a bare file name.
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string directory(path, n);
  const size_t slash = directory.find_last_of("\\/");
  // Everything after the last separator goes, so "C:\app\host.exe" gives "C:\app\"; without a
  // separator the result is empty.
  directory.erase(slash == std::string::npos ? 0 : slash + 1);
  return directory;
}

// The settings file: the full path of the file that the bare name "qx.ini"
// means (the Windows directory). The editor reads its first options from
// "qx.ini" before it asks for this path and writes every option to this
// path at exit, so naming the same file keeps options from one run to the next.
std::string ProfileFile() {
  char directory[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryA(directory, MAX_PATH);
  // Failure or a cut result falls back to the host directory; a root such as "C:\" already ends in
  // a backslash, so none is added twice.
  if (n == 0 || n >= MAX_PATH) return HostDirectory() + "qx.ini";
  std::string path(directory, n);
  if (path.back() != '\\') path += '\\';
  return path + "qx.ini";
}

// Result is deduced from failure, which is why callers cast it to int16_t or a pointer type; the
// lambda's value converts to it. Any exception becomes failure, so none crosses the C boundary.
template <class Fn, class Result>
Result Guarded(Result failure, Fn fn) {
  try {
    return fn();
  } catch (...) {
    return failure;
  }
}

// The room of a path buffer: the caller's size, at most the interface's.
size_t Room(int32_t size, int fixed) {
  // Zero or negative sizes give 0, which callers treat as no room. Example: size 500 with fixed
  // 260 gives 260; size 30 gives 30.
  if (size <= 0) return 0;
  return static_cast<size_t>(size < fixed ? size : fixed);
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Host-facing calls
// ---------------------------------------------------------------------------

int32_t __cdecl QxEngineCreate() {
  TraceLine trace("QxEngineCreate");
  // 0 means failure; handles are never 0, so it cannot be mistaken for an instance.
  return Guarded<>(0, [] { return qxeng::CreateInstance(); });
}

int __cdecl QxEngineDestroy(int32_t h) {
  TraceLine trace("QxEngineDestroy");
  trace.Int(h);
  // 1 only when the handle named an instance; the instance is stopped before it goes.
  return Guarded<>(0, [&] { return qxeng::DestroyInstance(h) ? 1 : 0; });
}

int __cdecl QxEngineSetHostWindow(int32_t h, HWND window) {
  TraceLine trace("QxEngineSetHostWindow");
  trace.Int(h).Ptr(window);
  return Guarded<>(0, [&]() -> int {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    instance->SetHostWindow(window);
    return 1;
  });
}

int32_t __cdecl QxEngineNotifyEditor(int32_t h, int32_t code, const char* text) {
  TraceLine trace("QxEngineNotifyEditor");
  trace.Int(h).Int(code).Str(text);
  // -2 means no instance or no live window to tell; -1 an unknown code.
  return Guarded<>(-2, [&]() -> int32_t {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return -2;
    const HWND window = instance->notifyWindow();
    if (window == nullptr || !IsWindow(window)) return -2;
    switch (code) {
      case kNotifyMayClose:
        return instance->Notify(code, 0, 0, 0);
      // The editor's answer is not passed on: this code always reports 0.
      case kNotifyCloseWithoutSaving:
        instance->Notify(code, 0, 0, 0);
        return 0;
      case kNotifyOpenScript: {
        // The name's address goes in arg1; it stays valid because SendMessageA waits for the
        // editor to finish. A null text is sent as an empty name.
        const char* name = text != nullptr ? text : "";
        return instance->Notify(code, static_cast<int32_t>(reinterpret_cast<intptr_t>(name)), 0, 0);
      }
      default:
        return -1;
    }
  });
}

// ---------------------------------------------------------------------------
// Engine handle entries
// ---------------------------------------------------------------------------

int __cdecl EngCompileFile(int32_t h, const char* path, int32_t flags) {
  TraceLine trace("EngCompileFile");
  trace.Int(h).Str(path).Int(flags);
  return Guarded<>(0, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    // A null path still sets an error record, so EngGetLastError can say why compiling failed.
    if (path == nullptr) {
      instance->SetError(qxeng::kErrFileNotFound, 0, "", "File not found");
      return 0;
    }
    return qxeng::CompileScriptFile(*instance, path, flags) ? 1 : 0;
  });
}

int __cdecl EngGetLastError(int32_t h, EngErrorInfo* info) {
  TraceLine trace("EngGetLastError");
  trace.Int(h);
  // Inverted convention: 0 means a pending error was copied, 1 means none or bad arguments.
  return Guarded<>(1, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr || info == nullptr) return 1;
    return instance->GetError(info) ? 0 : 1;
  });
}

int __cdecl EngDebugCommand(int32_t h, int32_t command, int32_t zero, EngContext ctx, ...) {
  TraceLine trace("EngDebugCommand");
  trace.Int(h).Int(command).Int(zero).Ptr(ctx);
  va_list args;
  // va_start comes before the try and va_end after it, so the list is always ended; nothing thrown
  // gets past the catch.
  va_start(args, ctx);
  int result = 1;
  try {
    Instance* instance = FindInstance(h);
    // Arguments are read only for the two known commands, in their order; any other command
    // answers 1 without touching the list.
    if (command == kDebugFindSourceModule) {
      const char* file = va_arg(args, const char*);
      uint32_t* moduleId = va_arg(args, uint32_t*);
      trace.Str(file);
      uint32_t id = 0;
      // The context must be this handle's own and the file name nonempty; then an id is always
      // found, the program's or a new inert one, and the call succeeds.
      if (instance != nullptr && FindInstanceByContext(ctx) == instance && file != nullptr &&
          file[0] != '\0') {
        // A source the program does not run is accepted as inert.
        if (!instance->FindModuleByPath(file, &id)) id = instance->InertModule(file);
        if (moduleId != nullptr) *moduleId = id;
        result = 0;
      }
    } else if (command == kDebugWriteBreakpointSlot) {
      const int32_t slot = va_arg(args, int32_t);
      const EngBreakpointSlot* record = va_arg(args, const EngBreakpointSlot*);
      const int32_t size = va_arg(args, int32_t);
      const int32_t clear = va_arg(args, int32_t);
      trace.Int(slot).Int(size).Int(clear);
      // The caller's size must cover a whole slot record; a null record is accepted only for
      // freeing, and an empty record is passed in its place.
      if (instance != nullptr && FindInstanceByContext(ctx) == instance &&
          size >= static_cast<int32_t>(sizeof(EngBreakpointSlot)) &&
          (record != nullptr || clear != 0)) {
        const EngBreakpointSlot value = record != nullptr ? *record : EngBreakpointSlot{0, 0};
        // Every nonzero failure of SetSlot is reported as 1.
        result = instance->SetSlot(slot, value, clear != 0) == 0 ? 0 : 1;
      }
    }
  } catch (...) {
    result = 1;
  }
  va_end(args);
  return result;
}

int __cdecl EngSetNotifyWindow(int32_t h, HWND window) {
  TraceLine trace("EngSetNotifyWindow");
  trace.Int(h).Ptr(window);
  return Guarded<>(0, [&]() -> int {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    // A null window is stored as well; Notify then sends nothing and answers 0.
    instance->SetNotifyWindow(window);
    return 1;
  });
}

EngContext __cdecl EngGetDebugContext(int32_t h) {
  TraceLine trace("EngGetDebugContext");
  trace.Int(h);
  return Guarded<>(static_cast<EngContext>(nullptr), [&]() -> EngContext {
    Instance* instance = FindInstance(h);
    // The address stays the same for the instance's life and is what the EngDbg entries take as
    // ctx.
    return instance == nullptr ? nullptr : instance->debugContext();
  });
}

int __cdecl EngRunScript(int32_t h, const char* path, const char* arguments, int32_t stepFlag) {
  TraceLine trace("EngRunScript");
  trace.Int(h).Str(path).Str(arguments).Int(stepFlag);
  return Guarded<>(0, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr || path == nullptr) return 0;
    // Checked before a body is built; StartRun checks again, so a run begun meanwhile still makes
    // this fail.
    if (instance->runActive()) return 0;
    const std::string args = arguments != nullptr ? arguments : "";
    // Any nonzero stepFlag passes true.
    std::shared_ptr<qxeng::RunBody> body = qxeng::MakeRunBody(*instance, path, args, stepFlag != 0);
    return instance->StartRun(path, std::move(body)) ? 1 : 0;
  });
}

int __cdecl EngModuleToPath(int32_t h, const char* module, char* buffer261) {
  TraceLine trace("EngModuleToPath");
  trace.Int(h).Str(module);
  return Guarded<>(0, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr || module == nullptr || buffer261 == nullptr) return 0;
    std::string path;
    // Only program modules have paths here; on a miss the buffer is emptied so no stale text is
    // read.
    if (!instance->ModulePath(module, &path)) {
      buffer261[0] = '\0';
      return 0;
    }
    CopyCut(buffer261, kEngModulePathBufferSize, path);
    return 1;
  });
}

int __cdecl EngGetDisplayFont(int32_t h, LOGFONTA* font) {
  TraceLine trace("EngGetDisplayFont");
  trace.Int(h);
  return Guarded<>(1, [&]() -> int {
    // Here 0 is success; the font goes back unchanged apart from its face name's last byte.
    if (FindInstance(h) == nullptr || font == nullptr) return 1;
    // The stand-in keeps the editor's font; it only makes sure the face name ends.
    font->lfFaceName[LF_FACESIZE - 1] = '\0';
    return 0;
  });
}

int __cdecl EngAdjustPlacement(int32_t h, WINDOWPLACEMENT* placement) {
  TraceLine trace("EngAdjustPlacement");
  trace.Int(h);
  return Guarded<>(1, [&]() -> int {
    if (FindInstance(h) == nullptr || placement == nullptr) return 1;
    // A structure whose length field is wrong is refused; otherwise 0 accepts the placement as
    // given.
    if (placement->length != sizeof(WINDOWPLACEMENT)) return 1;
    return 0;  // the proposal stands
  });
}

HWND __cdecl EngGetHostWindow(int32_t h) {
  TraceLine trace("EngGetHostWindow");
  trace.Int(h);
  return Guarded<>(static_cast<HWND>(nullptr), [&]() -> HWND {
    Instance* instance = FindInstance(h);
    // Null both for an unknown handle and when the host never set a window.
    return instance == nullptr ? nullptr : instance->hostWindow();
  });
}

int __cdecl EngClearError(int32_t h) {
  TraceLine trace("EngClearError");
  trace.Int(h);
  // Here 1 is success.
  return Guarded<>(0, [&]() -> int {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    instance->ClearError();
    return 1;
  });
}

int __cdecl EngGetPausedContext(int32_t h, EngContext* ctx) {
  TraceLine trace("EngGetPausedContext");
  trace.Int(h);
  return Guarded<>(1, [&]() -> int {
    // Nulled first, so every failure leaves a null context.
    if (ctx != nullptr) *ctx = nullptr;
    Instance* instance = FindInstance(h);
    if (instance == nullptr || ctx == nullptr) return 1;
    // A context is handed out only while the run is paused.
    if (!qxeng::IsPaused(*instance)) return 1;
    *ctx = instance->debugContext();
    return 0;
  });
}

int __cdecl EngGetHelpPath(int32_t h, char* buffer260, int32_t size) {
  TraceLine trace("EngGetHelpPath");
  trace.Int(h).Int(size);
  return Guarded<>(0, [&] {
    // Room(size, 1) is 0 exactly when size is not positive. The help file sits beside the host
    // program; without that directory the bare "qx.hlp" is copied.
    if (FindInstance(h) == nullptr || buffer260 == nullptr || Room(size, 1) == 0) return 0;
    CopyCut(buffer260, Room(size, kEngPathBufferSize), HostDirectory() + "qx.hlp");
    return 1;
  });
}

int __cdecl EngGetProfilePath(int32_t h, char* buffer260, int32_t size) {
  TraceLine trace("EngGetProfilePath");
  trace.Int(h).Int(size);
  return Guarded<>(0, [&] {
    if (FindInstance(h) == nullptr || buffer260 == nullptr || Room(size, 1) == 0) return 0;
    // Cut to the smaller of the caller's size and kEngPathBufferSize.
    CopyCut(buffer260, Room(size, kEngPathBufferSize), ProfileFile());
    return 1;
  });
}

int __cdecl EngGetScriptInfo(int32_t h, const char* path, int32_t* code) {
  TraceLine trace("EngGetScriptInfo");
  trace.Int(h).Str(path);
  return Guarded<>(0, [&] {
    // Without an instance the answer stays file-not-found and the call fails; only a recognised
    // script file returns 1, with code 0.
    int32_t answer = kScriptInfoFileNotFound;
    int result = 0;
    if (FindInstance(h) != nullptr) {
      switch (qxeng::ProbeScriptFile(path)) {
        case qxeng::ProbeResult::kScriptFile:
          answer = 0;
          result = 1;
          break;
        case qxeng::ProbeResult::kNotFound:
          answer = kScriptInfoFileNotFound;
          break;
        case qxeng::ProbeResult::kNotCompound:
          answer = kScriptInfoNotCompound;
          break;
        case qxeng::ProbeResult::kUnrecognised:
          answer = kScriptInfoUnrecognised;
          break;
        case qxeng::ProbeResult::kUnreadable:
          answer = kErrPermissionDenied;
          break;
      }
    }
    // code is written on every path, failure included.
    if (code != nullptr) *code = answer;
    return result;
  });
}

int __cdecl EngGetWorkingDirectory(int32_t h, char* buffer261, int32_t size) {
  TraceLine trace("EngGetWorkingDirectory");
  trace.Int(h).Int(size);
  return Guarded<>(0, [&] {
    // The smaller of size and the directory buffer's fixed size; terminating its last byte keeps
    // the check of the editor's proposal within it.
    const size_t room = Room(size, kEngDirectoryBufferSize);
    if (FindInstance(h) == nullptr || buffer261 == nullptr || room == 0) return 0;
    // The editor's current directory stays; an empty proposal gets the engine's.
    buffer261[room - 1] = '\0';
    if (buffer261[0] == '\0') {
      char directory[MAX_PATH + 1];
      // GetCurrentDirectoryA returns the size it would need when the buffer is too small, so a
      // result of the buffer's size or more, like 0, gives an empty directory.
      const DWORD n = GetCurrentDirectoryA(sizeof directory, directory);
      CopyCut(buffer261, room,
              n > 0 && n < sizeof directory ? std::string(directory, n) : std::string());
    }
    return 1;
  });
}

int __cdecl EngGetAppName(int32_t h, char* buffer32) {
  TraceLine trace("EngGetAppName");
  trace.Int(h);
  return Guarded<>(0, [&]() -> int {
    if (FindInstance(h) == nullptr || buffer32 == nullptr) return 0;
    CopyCut(buffer32, kEngAppNameBufferSize, kAppName);
    return 1;
  });
}

int __cdecl EngCheckSyntax(int32_t h, const char* text, int32_t length, int32_t flags) {
  TraceLine trace("EngCheckSyntax");
  trace.Int(h).Text(text, length).Int(length).Int(flags);
  return Guarded<>(0, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    return qxeng::CheckScriptText(*instance, text, length, flags) ? 1 : 0;
  });
}

int __cdecl EngControl(int32_t h, int32_t command) {
  TraceLine trace("EngControl");
  trace.Int(h).Int(command);
  return Guarded<>(1, [&] {
    Instance* instance = FindInstance(h);
    // The state is the return value itself, and it is answered even without an instance or run: an
    // unknown handle reads as idle.
    if (command == kControlQueryState) {
      return instance == nullptr ? static_cast<int>(kRunStateIdle)
                                 : static_cast<int>(instance->runState());
    }
    // Every other command needs a run in progress.
    if (instance == nullptr || !instance->runActive()) return 1;  // nothing to act on
    // Through the instance, so stopRequested_ is set as well, which also stops a run that has not
    // reached Run yet.
    if (command == kControlStop) {
      instance->RequestStop();
      return 0;
    }
    // The run may end between the check above and here; a null body then answers 1.
    std::shared_ptr<qxeng::RunBody> body = instance->activeBody();
    return body != nullptr ? body->Control(command) : 1;
  });
}

int __cdecl EngWaitStopped(int32_t h) {
  TraceLine trace("EngWaitStopped");
  trace.Int(h);
  return Guarded<>(0, [&] {
    Instance* instance = FindInstance(h);
    if (instance == nullptr) return 0;
    // 0 also when it could not wait, on the worker itself or inside its notification.
    return instance->WaitStopped() ? 1 : 0;
  });
}

// ---------------------------------------------------------------------------
// Debugger context entries
// ---------------------------------------------------------------------------

int16_t __cdecl EngDbgFindModule(EngContext ctx, const char* module, uint32_t* moduleId) {
  TraceLine trace("EngDbgFindModule");
  trace.Ptr(ctx).Str(module);
  return Guarded<>(static_cast<int16_t>(1), [&]() -> int16_t {
    Instance* instance = FindInstanceByContext(ctx);
    uint32_t id = 0;
    // Program modules first, then inert ones; 0 is success.
    if (instance == nullptr || module == nullptr || !instance->FindModuleByName(module, &id)) {
      return 1;
    }
    if (moduleId != nullptr) *moduleId = id;
    return 0;
  });
}

int16_t __cdecl EngDbgModuleFile(EngContext ctx, uint32_t moduleId, char* buffer261) {
  TraceLine trace("EngDbgModuleFile");
  trace.Ptr(ctx).Int(moduleId);
  return Guarded<>(static_cast<int16_t>(1), [&]() -> int16_t {
    Instance* instance = FindInstanceByContext(ctx);
    std::string name;
    if (instance == nullptr || buffer261 == nullptr || !instance->ModuleName(moduleId, &name)) {
      if (buffer261 != nullptr) buffer261[0] = '\0';
      return 1;
    }
    // The module's name without directory or extension, as ModuleName keeps it, not its full path.
    CopyCut(buffer261, kEngModulePathBufferSize, name);
    return 0;
  });
}

int __cdecl EngDbgGetPosition(EngContext ctx, EngPosition* position, int32_t size) {
  TraceLine trace("EngDbgGetPosition");
  trace.Ptr(ctx).Int(size);
  return Guarded<>(1, [&] {
    Instance* instance = FindInstanceByContext(ctx);
    // The caller's size must hold the whole position record.
    if (instance == nullptr || position == nullptr ||
        size < static_cast<int32_t>(sizeof *position)) {
      return 1;
    }
    return qxeng::GetPausedPosition(*instance, position);
  });
}

int16_t __cdecl EngDbgBeginVariables(EngContext ctx, uint32_t moduleId, uint32_t scopeMask,
                                     int32_t zero, EngEnumeration* enumeration) {
  TraceLine trace("EngDbgBeginVariables");
  trace.Ptr(ctx).Int(moduleId).Int(scopeMask).Int(zero);
  return Guarded<>(static_cast<int16_t>(1), [&]() -> int16_t {
    // Nulled first, so a failure leaves no enumeration for the caller to end.
    if (enumeration != nullptr) *enumeration = nullptr;
    Instance* instance = FindInstanceByContext(ctx);
    if (instance == nullptr) return 1;
    return qxeng::BeginVariables(*instance, moduleId, scopeMask, enumeration);
  });
}

int16_t __cdecl EngDbgNextVariable(EngEnumeration enumeration, EngVariableRecord* record,
                                   int32_t size) {
  TraceLine trace("EngDbgNextVariable");
  trace.Ptr(enumeration).Int(size);
  // Checked outside Guarded: a record smaller than the engine's answers 1 at once.
  if (size < static_cast<int32_t>(sizeof(EngVariableRecord))) return 1;
  return Guarded<>(static_cast<int16_t>(1),
                   [&]() -> int16_t { return qxeng::NextVariable(enumeration, record); });
}

int __cdecl EngDbgEndVariables(EngEnumeration enumeration) {
  TraceLine trace("EngDbgEndVariables");
  trace.Ptr(enumeration);
  return Guarded<>(1, [&] { return qxeng::EndVariables(enumeration); });
}

int16_t __cdecl EngDbgGetItemCount(EngContext ctx, uint32_t moduleId, int32_t kind, uint32_t typeId,
                                   EngItemInfo* info, int32_t size) {
  TraceLine trace("EngDbgGetItemCount");
  trace.Ptr(ctx).Int(moduleId).Int(kind).Int(typeId).Int(size);
  return Guarded<>(static_cast<int16_t>(1), [&]() -> int16_t {
    Instance* instance = FindInstanceByContext(ctx);
    if (instance == nullptr || size < static_cast<int32_t>(sizeof(EngItemInfo))) return 1;
    // Answered from typeId through GetRecordInfo.
    return qxeng::GetRecordInfo(*instance, typeId, info);
  });
}

int16_t __cdecl EngDbgGetItems(EngContext ctx, uint32_t moduleId, int32_t kind, uint32_t typeId,
                               EngItemEntry* table, int32_t size) {
  TraceLine trace("EngDbgGetItems");
  trace.Ptr(ctx).Int(moduleId).Int(kind).Int(typeId).Int(size);
  return Guarded<>(static_cast<int16_t>(1), [&]() -> int16_t {
    Instance* instance = FindInstanceByContext(ctx);
    if (instance == nullptr || size < 0) return 1;
    // The byte size becomes a whole number of entries, rounding down: room for two and a half
    // entries allows two.
    return qxeng::GetRecordItems(*instance, typeId, table,
                                 static_cast<size_t>(size) / sizeof(EngItemEntry));
  });
}

int __cdecl EngDbgArrayInfo(EngValueRef array, EngArrayInfo* info, int32_t size) {
  TraceLine trace("EngDbgArrayInfo");
  trace.Ptr(array).Int(size);
  // The array reference is the cell address the value images hand out; the size check comes first.
  if (size < static_cast<int32_t>(sizeof(EngArrayInfo))) return 1;
  return Guarded<>(1, [&] { return qxeng::GetArrayInfo(array, info); });
}

int __cdecl EngDbgArrayBounds(EngValueRef array, EngArrayBound* bounds, int32_t dimensions) {
  TraceLine trace("EngDbgArrayBounds");
  trace.Ptr(array).Int(dimensions);
  return Guarded<>(1, [&] { return qxeng::GetArrayBounds(array, bounds, dimensions); });
}

int __cdecl EngDbgArrayElement(EngValueRef array, const uint16_t* indexes, int32_t dimensions,
                               EngValueRef* element) {
  TraceLine trace("EngDbgArrayElement");
  trace.Ptr(array).Int(dimensions);
  return Guarded<>(1, [&] { return qxeng::GetArrayElement(array, indexes, dimensions, element); });
}

int16_t __cdecl EngDbgGetBreakpoint(EngContext ctx, int32_t slot, EngBreakpointSlot* record,
                                    int32_t size) {
  TraceLine trace("EngDbgGetBreakpoint");
  trace.Ptr(ctx).Int(slot).Int(size);
  // Every failure reads as past-the-last, so the editor's scan over slots ends.
  return Guarded<>(static_cast<int16_t>(kEngResultPastLastSlot), [&]() -> int16_t {
    Instance* instance = FindInstanceByContext(ctx);
    if (instance == nullptr) return static_cast<int16_t>(kEngResultPastLastSlot);
    EngBreakpointSlot value{0, 0};
    const int16_t result = instance->GetSlot(slot, &value);
    // record is written only for a slot in use and a size that holds it; a free slot answers 1 and
    // leaves record alone.
    if (result == 0 && record != nullptr && size >= static_cast<int32_t>(sizeof value)) {
      *record = value;
    }
    return result;
  });
}

int __cdecl EngVariantClear(EngVariant* value) {
  TraceLine trace("EngVariantClear");
  trace.Ptr(value);
  return Guarded<>(1, [&]() -> int {
    if (value == nullptr) return 1;
    // Only a string subtype owns text to free; zeroing afterwards means a second clear frees
    // nothing.
    if (value->vt == kVarString) qxeng::FreeString(value->u.str);
    memset(value, 0, sizeof *value);
    return 0;
  });
}

int __cdecl EngVariantInit(EngVariant* value) {
  TraceLine trace("EngVariantInit");
  trace.Ptr(value);
  return Guarded<>(1, [&]() -> int {
    if (value == nullptr) return 1;
    // Zeroes without freeing, so it is meant for values that hold no string of their own.
    memset(value, 0, sizeof *value);
    return 0;
  });
}

int __cdecl EngStringLength(const char* text) {
  TraceLine trace("EngStringLength");
  trace.Ptr(text);
  return Guarded<>(0, [&]() -> int { return qxeng::StringLength(text); });
}

int __cdecl EngVariantChangeType(EngVariant* destination, const EngVariant* source, int32_t zero,
                                 int32_t type) {
  TraceLine trace("EngVariantChangeType");
  trace.Ptr(destination).Ptr(source).Int(zero).Int(type);
  return Guarded<>(1, [&] {
    // Only a change to string is supported; any other target type answers 1.
    if (destination == nullptr || source == nullptr || type != kVarString) return 1;
    std::string text;
    if (!qxeng::VariantText(*source, &text)) return 1;
    // The new string exists before the old one is freed, so a failed conversion or allocation
    // leaves destination as it was.
    char* str = qxeng::AllocString(text);
    // The old string of the destination goes (the text was taken already,
    // so this is safe when destination and source are the same value).
    if (destination->vt == kVarString) qxeng::FreeString(destination->u.str);
    memset(destination, 0, sizeof *destination);
    destination->vt = kVarString;
    destination->u.str = str;
    return 0;
  });
}

}  // extern "C"
