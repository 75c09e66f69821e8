// The engine without an interpreter: files are found and registered as
// modules, but no script text is analysed and no script runs. A run reports
// error 445 so that a caller never mistakes it for a script that ran.
#include "engine/Language.h"

#include <windows.h>

namespace qxeng {

namespace {

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const char kNoInterpreterText[] = "Scripts cannot run: this engine has no interpreter";

class NoInterpreterBody : public RunBody {
 public:
  explicit NoInterpreterBody(std::string path) : path_(std::move(path)) {}
  bool Run(Instance& instance) override {
    if (!FileExists(path_)) {
      instance.SetError(kErrFileNotFound, 0, path_, "File not found");
      return false;
    }
    instance.SetError(kErrNoInterpreter, 1, ModuleNameOfPath(path_), kNoInterpreterText);
    return false;
  }

 private:
  std::string path_;
};

}  // namespace

bool InterpreterAvailable() {
  return false;
}

bool CheckScriptText(Instance& instance, const char* text, int32_t length, int32_t flags) {
  (void)flags;
  if (text == nullptr || length < 0) {
    instance.SetError(5, 0, std::string(1, qx::kErrorInCheckedText), "Invalid procedure call");
    return false;
  }
  instance.SetError(kErrNoInterpreter, 1, std::string(1, qx::kErrorInCheckedText),
                    "Syntax cannot be checked: this engine has no interpreter");
  return false;
}

bool CompileScriptFile(Instance& instance, const std::string& path, int32_t flags) {
  (void)flags;
  if (!FileExists(path)) {
    instance.SetError(kErrFileNotFound, 0, path, "File not found");
    return false;
  }
  instance.RegisterModule(path);
  instance.SetError(kErrNoInterpreter, 1, ModuleNameOfPath(path),
                    "Scripts cannot be compiled: this engine has no interpreter");
  return false;
}

std::unique_ptr<RunBody> MakeRunBody(Instance& instance, const std::string& path) {
  instance.RegisterModule(path);
  return std::make_unique<NoInterpreterBody>(path);
}

}  // namespace qxeng
