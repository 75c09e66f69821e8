// Checks and compiles script text into a Program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/interp/Program.h"

namespace qx::interp {

// Compile error numbers (run-time errors are in Value.h).
enum CompileErrors : int {
  kErrSyntax = 1001,
  kErrNotDeclared = 1002,  // RequireDim: a variable that no Dim names
  kErrNotDefined = 1003,   // a call of an unknown Sub or Function, an unknown array
  kErrDuplicate = 1004,
  kErrArgCount = 1005,
  kErrUnknownType = 1006,
  kErrNotAssignable = 1007,
  kErrBlock = 1008,  // a block opened and not closed, or closed without opening
  kErrIncludeNotFound = 1009,
  kErrNoMain = 1010,  // reported by a run
  kErrConstantRequired = 1011,
  kErrInvalidExit = 1012,
  kErrTooComplex = 1013,  // nesting or expression depth beyond the limits
  kErrTooLarge = 1014,    // text, modules or storage beyond the limits
  kErrOutsideProcedure = 1015,
  kErrSubNotDeclared = 1016,  // RequireSubDecl: a call above the definition without Declare
  kErrCompileTypeMismatch = 1017,
};

// An error of a check, a compile or a run. Lines are counted from 1; 0 when the error has
// no line. moduleId 1 is the text given to Compile(); higher ids are included files.
struct Diagnostic {
  int number = 0;
  int line = 0;
  int moduleId = 0;
  std::string moduleName;
  std::string fileName;
  std::string description;
};

struct CompileOptions {
  bool requireDim = false;      // every variable must be declared (also "Option Explicit")
  bool requireSubDecl = false;  // a procedure must be defined or Declare'd above its calls
};

// Supplies the text of '$Include files. Called on the compiling thread.
class IncludeLoader {
 public:
  virtual ~IncludeLoader() = default;
  // `name` as written in the '$Include line; `fromFile` the file name of the including
  // module. Returns false when the file cannot be read. `resolvedFile` receives the name to
  // record for the module (for example its full path).
  virtual bool Load(const std::string& name, const std::string& fromFile, std::string* text,
                    std::string* resolvedFile) = 0;
};

struct CompileResult {
  std::shared_ptr<const Program> program;  // null when there is an error
  Diagnostic error;                        // number 0 when there is none
  bool ok() const { return program != nullptr; }
};

// Limits that keep any input bounded.
constexpr size_t kMaxSourceBytes = 4u << 20;
constexpr int kMaxModules = 32;
constexpr int kMaxNesting = 64;  // nested blocks, and nested parentheses/calls
constexpr int kMaxExpressionDepth = 200;
constexpr int64_t kMaxStorageElements = 1 << 18;  // values one declaration may hold

// Compiles `text` (the main module, any line ends) recorded under `fileName`; `includes`
// may be null, which makes every '$Include an error.
CompileResult Compile(std::string_view text, const std::string& fileName,
                      const CompileOptions& options, IncludeLoader* includes);

// The module name of a file name: without directory and extension.
std::string ModuleNameOf(const std::string& fileName);

}  // namespace qx::interp
