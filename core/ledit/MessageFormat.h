#pragma once
// The control's own small formatter for its message boxes: "%d" a signed
// decimal (written only while at least 11 bytes of the 256-byte result are
// free), "%s" and "%S" strings, "%" followed by any other character writes
// that character. The result never exceeds 255 characters plus a zero.
#include <string>
#include <vector>

namespace qx {

struct FormatArg {
  bool isString;
  long number;
  const char* text;
  static FormatArg Number(long n) { return {false, n, nullptr}; }
  static FormatArg String(const char* s) { return {true, 0, s}; }
};

// Arguments are taken in order; a missing or mistyped argument reads as 0 or "".
std::string FormatControlMessage(const char* format, const std::vector<FormatArg>& args);

}  // namespace qx
