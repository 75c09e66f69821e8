#pragma once
// The command line the host passes to _qxEditorRun: "-!<engine handle>" and
// "-F<file>" / "-F\"<file with spaces>\"".
#include <cstdint>
#include <string>

namespace qx {

struct EditorCommandLine {
  uint32_t engineHandle = 0;  // 0 when "-!" is missing or has no digits
  std::string startFile;      // empty when there is no "-F"
};

// Scans left to right for '-' followed by an option letter; everything else is
// skipped. After a "-F" name the scan resumes right after the option letter
// (after the opening quote of a quoted name), so a '-' inside a name followed by
// an option letter is read as another option. Digits of "-!" accumulate modulo
// 2^32, as a 32-bit register would.
EditorCommandLine ParseEditorCommandLine(const char* commandLine);

}  // namespace qx
