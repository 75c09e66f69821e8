#pragma once
// The host's own command line and the one it passes to the editor.
#include <cstdint>
#include <string>

namespace qxhost {

// The script path given to qxhost.exe: everything after the program name,
// without surrounding blanks; a quoted path is taken up to its closing quote.
// Empty when there is none.
std::string ScriptArgument(const char* commandLine);

// The editor's command line: "-!<handle>" in unsigned decimal and, when a
// script path is given, " -F\"<path>\"".
std::string EditorCommandLine(int32_t engineHandle, const std::string& scriptPath);

}  // namespace qxhost
