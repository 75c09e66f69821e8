// Helpers shared by the interpreter tests: a recording host and a one-call runner.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/interp/Compiler.h"
#include "core/interp/Interpreter.h"

namespace qx::interp::test {

class RecordingHost : public Host {
 public:
  void Print(const std::string& line) override { lines.push_back(line); }
  int ShowMessage(const std::string& prompt, int buttons, const std::string& title) override {
    boxes.push_back(prompt + "|" + std::to_string(buttons) + "|" + title);
    return answer;
  }
  void Sleep(int ms) override { slept += ms; }

  std::string Output() const {
    std::string out;
    for (size_t k = 0; k < lines.size(); ++k) out += (k ? "\n" : "") + lines[k];
    return out;
  }

  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  int answer = 1;
  long slept = 0;
};

// Include files held in memory, by name.
class MapLoader : public IncludeLoader {
 public:
  bool Load(const std::string& name, const std::string&, std::string* text,
            std::string* resolved) override {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *text = it->second;
    *resolved = "C:\\scripts\\" + name;
    return true;
  }
  std::map<std::string, std::string> files;
};

// Joins lines with CR LF, the way the editor hands over a script.
inline std::string Script(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// Compiles and runs; returns the printed lines joined by "\n", or "error N at L: text".
inline std::string RunText(const std::string& text, const CompileOptions& copt = {},
                           RecordingHost* hostOut = nullptr, IncludeLoader* loader = nullptr,
                           const std::string& command = "") {
  CompileResult c = Compile(text, "test.qxs", copt, loader);
  if (!c.ok())
    return "compile error " + std::to_string(c.error.number) + " at " +
           std::to_string(c.error.line) + ": " + c.error.description;
  RecordingHost local;
  RecordingHost& host = hostOut ? *hostOut : local;
  Interpreter in(c.program, &host);
  RunOptions opt;
  opt.command = command;
  RunResult r = in.Run(opt);
  std::string out = host.Output();
  if (r.status == RunResult::Failed)
    out += (out.empty() ? "" : "\n") + std::string("error ") + std::to_string(r.error.number) +
           " at " + std::to_string(r.error.line) + ": " + r.error.description;
  if (r.status == RunResult::Ended) out += (out.empty() ? "" : "\n") + std::string("<end>");
  return out;
}

}  // namespace qx::interp::test
