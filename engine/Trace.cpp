/*
 * Builds one trace line per entry call and appends it to the file named by QXENGINE_TRACE when the
 * TraceLine is destroyed. The constructor reads the variable to decide whether tracing is on, and
 * the appenders add space-separated fields only while it is on. The destructor reads the variable
 * again, so a line is dropped if the variable was cleared meanwhile. It writes under a
 * process-wide mutex, opening and closing the file for each line. Any exception or failed open
 * drops the line silently.
 */
#include "engine/Trace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace qxeng {

namespace {

// A function-local static, constructed on first use, so tracing works whatever the order of static
// initialisation.
std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}

// For example, the bytes 'a', 0x0A, 'b' become "a\x0Ab" inside the quotes. Bytes from 0x80 upward
// pass through unchanged.
void AppendQuoted(std::string* line, const char* text, size_t length) {
  line->push_back('"');
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", c);
      line->append(escaped);
    } else {
      line->push_back(static_cast<char>(c));
    }
  }
  line->push_back('"');
}

}  // namespace

std::string TraceFilePath() {
  char path[MAX_PATH + 1];
  // When the buffer is too small, the returned count is the size needed and so is at least sizeof
  // path. Both that case and an unset variable give an empty path.
  const DWORD n = GetEnvironmentVariableA("QXENGINE_TRACE", path, sizeof path);
  if (n == 0 || n >= sizeof path) return std::string();
  return std::string(path, n);
}

TraceLine::TraceLine(const char* entry) noexcept : enabled_(false) {
  try {
    // Any exception here, from the environment read or the copy, turns tracing off for this call.
    enabled_ = !TraceFilePath().empty();
    if (enabled_) line_ = entry;
  } catch (...) {
    enabled_ = false;
  }
}

TraceLine::~TraceLine() {
  if (!enabled_) return;
  try {
    const std::string path = TraceFilePath();
    if (path.empty()) return;
    line_.append("\r\n");
    std::lock_guard<std::mutex> lock(TraceMutex());
    // Binary append mode keeps the CR LF exactly as written.
    FILE* file = fopen(path.c_str(), "ab");
    if (file == nullptr) return;
    fwrite(line_.data(), 1, line_.size(), file);
    fclose(file);
  } catch (...) {
    // Tracing never disturbs a call.
  }
}

// Each appender gives up tracing the call rather than let an exception out.
TraceLine& TraceLine::Int(int64_t value) noexcept {
  if (!enabled_) return *this;
  try {
    line_.push_back(' ');
    line_.append(std::to_string(value));
  } catch (...) {
    enabled_ = false;
  }
  return *this;
}

TraceLine& TraceLine::Ptr(const void* value) noexcept {
  return Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(value)));
}

TraceLine& TraceLine::Str(const char* text) noexcept {
  if (!enabled_) return *this;
  try {
    line_.push_back(' ');
    if (text == nullptr) {
      line_.append("null");
    } else {
      AppendQuoted(&line_, text, strlen(text));
    }
  } catch (...) {
    enabled_ = false;
  }
  return *this;
}

TraceLine& TraceLine::Text(const char* text, int32_t length) noexcept {
  if (!enabled_) return *this;
  try {
    line_.push_back(' ');
    if (text == nullptr) {
      line_.append("null");
    } else {
      // A zero or negative length is written as an empty quoted string.
      AppendQuoted(&line_, text, length > 0 ? static_cast<size_t>(length) : 0);
    }
  } catch (...) {
    enabled_ = false;
  }
  return *this;
}

}  // namespace qxeng
