/*
 * Splits the host's command line and builds the editor's. ScriptArgument skips the program name,
 * quoted or up to the first blank, and returns the rest trimmed. EditorCommandLine formats the
 * engine handle and optional script path.
 */
#include "host/HostCommandLine.h"

namespace qxhost {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

std::string ScriptArgument(const char* commandLine) {
  if (commandLine == nullptr) return std::string();
  const char* p = commandLine;
  while (IsBlank(*p)) ++p;
  // The program name, quoted or up to the first blank.
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
  while (IsBlank(*p)) ++p;
  // A quoted argument ends at its closing quote or at the string's end. For example, prog "a
  // b.qxs" x yields a b.qxs.
  if (*p == '"') {
    ++p;
    const char* end = p;
    while (*end != '\0' && *end != '"') ++end;
    return std::string(p, end);
  }
  std::string path(p);
  while (!path.empty() && IsBlank(path.back())) path.pop_back();
  return path;
}

std::string EditorCommandLine(int32_t engineHandle, const std::string& scriptPath) {
  // The cast prints a negative handle as unsigned, for example -1 as "-!4294967295".
  std::string line = "-!" + std::to_string(static_cast<uint32_t>(engineHandle));
  if (!scriptPath.empty()) line += " -F\"" + scriptPath + "\"";
  return line;
}

}  // namespace qxhost
