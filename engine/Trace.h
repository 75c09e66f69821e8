#pragma once
// Call trace of the engine's entries. When the environment variable
// QXENGINE_TRACE names a file, every entry call appends one line to it: the
// entry's name, then its arguments separated by single spaces - numbers,
// handles, windows and contexts in decimal, input strings in double quotes
// (control characters inside them written as \xHH so that a call stays on
// one line, a null string as null). Buffers and records the engine fills are
// not written. Lines end in CR LF.
#include <cstdint>
#include <string>

namespace qxeng {

class TraceLine {
 public:
  explicit TraceLine(const char* entry) noexcept;
  ~TraceLine();  // writes the line; never throws
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  TraceLine& Int(int64_t value) noexcept;
  TraceLine& Ptr(const void* value) noexcept;  // as an unsigned decimal number
  TraceLine& Str(const char* text) noexcept;
  // A string of known length (not necessarily zero-terminated).
  TraceLine& Text(const char* text, int32_t length) noexcept;

 private:
  bool enabled_;
  std::string line_;
};

// The trace file named by QXENGINE_TRACE, or empty.
std::string TraceFilePath();

}  // namespace qxeng
