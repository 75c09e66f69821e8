#pragma once
// The language side of the engine: checking, compiling and running scripts
// with the interpreter (core/interp), and the debugger's view of a paused run.
// Entries call these after finding their instance.
#include <memory>
#include <string>

#include "editor/debug/EngineAbi.h"
#include "engine/EngineInstance.h"

namespace qxeng {

// Error numbers the engine itself reports.
constexpr int32_t kErrFileNotFound = 53;
constexpr int32_t kErrFileAccess = 75;  // "Path/File access error"

// Checks a script held in memory (flags: the compile flags). True = no
// error; else the instance's error record is set, its file name starting
// with 0x05 when the error lies in the text itself.
bool CheckScriptText(Instance& instance, const char* text, int32_t length, int32_t flags);

// Compiles a saved script file (compound or text). True = compiled; the
// program's modules become the instance's modules. Else the error record is
// set with the full path of the file in error.
bool CompileScriptFile(Instance& instance, const std::string& path, int32_t flags);

// The run of the script `path`: compiled again before notification 1, with
// the flags of the last EngCompileFile of that path.
std::shared_ptr<RunBody> MakeRunBody(Instance& instance, const std::string& path,
                                     const std::string& arguments, bool step);

// Debugger entries on the paused run of an instance. Results as the entries
// return them: 0 = done.
int GetPausedPosition(Instance& instance, qx::EngPosition* position);
bool IsPaused(Instance& instance);
int16_t BeginVariables(Instance& instance, uint32_t moduleId, uint32_t scopeMask,
                       qx::EngEnumeration* enumeration);
int16_t NextVariable(qx::EngEnumeration enumeration, qx::EngVariableRecord* record);
int EndVariables(qx::EngEnumeration enumeration);
int16_t GetRecordInfo(Instance& instance, uint32_t typeId, qx::EngItemInfo* info);
int16_t GetRecordItems(Instance& instance, uint32_t typeId, qx::EngItemEntry* table,
                       size_t entries);
int GetArrayInfo(qx::EngValueRef array, qx::EngArrayInfo* info);
int GetArrayBounds(qx::EngValueRef array, qx::EngArrayBound* bounds, int32_t dimensions);
int GetArrayElement(qx::EngValueRef array, const uint16_t* indexes, int32_t dimensions,
                    qx::EngValueRef* element);

}  // namespace qxeng
