#pragma once
// Reads the text of a saved script: from a compound script file (stream
// "Source" with every byte complemented, or the older plain "Contents"), or
// from a plain text file.
#include <string>

namespace qxeng {

enum class SourceStatus { kOk, kNotFound, kUnreadable, kTooLarge };

// Reads the whole text; *text is empty on failure.
SourceStatus ReadScriptSource(const std::string& path, std::string* text);

// Largest script text the engine reads (the interpreter's own limit).
constexpr size_t kMaxScriptBytes = 4u << 20;

}  // namespace qxeng
