/*
 * Parses the host's command line by scanning for a '-' followed by an option letter: "-!" fills
 * the engine handle from the digits that follow, "-F" or "-f" fills the start file, and unknown
 * option letters and other characters are skipped.
 */
#include "core/cmdline/EditorCommandLine.h"

namespace qx {

EditorCommandLine ParseEditorCommandLine(const char* commandLine) {
  EditorCommandLine result;
  if (commandLine == nullptr) return result;
  const char* p = commandLine;
  while (*p != '\0') {
    if (*p != '-') {
      ++p;
      continue;
    }
    const char option = p[1];
    // A '-' as the last character ends the scan, so the `p += 2` below never steps past the
    // terminator.
    if (option == '\0') break;
    p += 2;  // past '-' and the option letter (or the skipped character)
    if (option == '!') {
      uint32_t value = 0;
      while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
      }
      result.engineHandle = value;
    } else if (option == 'F' || option == 'f') {
      const char* name = p;
      char terminator = ' ';
      if (*name == '"') {
        ++name;
        ++p;  // the scan resumes after the opening quote
        terminator = '"';
      }
      const char* end = name;
      while (*end != '\0' && *end != terminator) ++end;
      result.startFile.assign(name, end);
    }
  }
  return result;
}

}  // namespace qx
