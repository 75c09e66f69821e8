#pragma once
// The language side of the engine: checking, compiling and running scripts.
// Entries call these; an interpreter is plugged in behind them.
#include "engine/EngineInstance.h"

#include <memory>
#include <string>

namespace qxeng {

// Error numbers the engine itself reports.
constexpr int32_t kErrFileNotFound = 53;
constexpr int32_t kErrNoInterpreter = 445;  // "Feature not available"

// Checks a script held in memory. True = no error; else the instance's error
// record is set.
bool CheckScriptText(Instance& instance, const char* text, int32_t length, int32_t flags);

// Compiles a saved script file. True = compiled; else the error record is set.
bool CompileScriptFile(Instance& instance, const std::string& path, int32_t flags);

// The body that runs the script `path` on the worker thread.
std::unique_ptr<RunBody> MakeRunBody(Instance& instance, const std::string& path);

// Whether scripts really run (an interpreter is present).
bool InterpreterAvailable();

}  // namespace qxeng
