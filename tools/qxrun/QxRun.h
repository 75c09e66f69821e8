// qxrun: compiles a script and runs Sub Main (or its Sub Test… procedures) without a host
// application. The whole command lives here so that tests can call it in-process; main.cpp
// only hands over the command line and the standard streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qxrun {

// Exit codes.
enum : int { kExitOk = 0, kExitErrors = 1, kExitUsage = 2 };

// Runs the command with `args` (without the program name). Print output and MsgBox texts
// go to `out`, errors ("FILE:LINE: error N: text") and usage messages to `err`.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reads a script file: plain text, or (in the Windows build) a script-format file.
// Returns false with a message in *problem when it cannot.
bool ReadScript(const std::string& path, std::string* text, std::string* problem);

}  // namespace qxrun
