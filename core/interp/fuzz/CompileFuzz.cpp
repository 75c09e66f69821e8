// Any bytes as a script: the compiler gives a program or an error with a line, never a crash
// or a hang; a program that compiles runs under a statement budget with the same guarantee.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/interp/Compiler.h"
#include "core/interp/Interpreter.h"

namespace {

class QuietHost : public qx::interp::Host {
 public:
  void Print(const std::string&) override {}
  int ShowMessage(const std::string&, int, const std::string&) override { return 1; }
  void Sleep(int) override {}
};

// The first half of the input is the main text, the second half the text of every include.
class HalfLoader : public qx::interp::IncludeLoader {
 public:
  explicit HalfLoader(std::string text) : text_(std::move(text)) {}
  bool Load(const std::string& name, const std::string&, std::string* text,
            std::string* resolved) override {
    if (name.size() % 3 == 0) return false;
    *text = text_;
    *resolved = name;
    return true;
  }

 private:
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t half = all.find('\x01');
  std::string main = half == std::string::npos ? all : all.substr(0, half);
  HalfLoader loader(half == std::string::npos ? std::string() : all.substr(half + 1));
  qx::interp::CompileOptions options;
  options.requireDim = size % 2 == 1;
  options.requireSubDecl = size % 4 >= 2;
  qx::interp::CompileResult r = qx::interp::Compile(main, "fuzz.qxs", options, &loader);
  if (!r.ok()) {
    if (r.error.number == 0 || r.error.line < 0 || r.error.description.empty()) __builtin_trap();
    return 0;
  }
  QuietHost host;
  qx::interp::Interpreter in(r.program, &host);
  qx::interp::RunOptions run;
  run.maxStatements = 20000;
  run.maxCallDepth = 64;
  run.maxStringLength = 16 * 1024;
  qx::interp::RunResult result = in.Run(run);
  if (result.status == qx::interp::RunResult::Failed && result.error.number == 0) __builtin_trap();
  return 0;
}
