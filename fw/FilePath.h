#pragma once
// The one rule by which two names are the same file: both made full paths
// (relative parts resolved against the current folder), then compared
// ignoring case, as the file system does.
#include <string>

namespace fw {

// The full path of `path`; `path` itself when it cannot be resolved.
std::string FullPath(const std::string& path);
// True when `a` and `b` name the same file. Empty names match nothing.
bool SameFilePath(const std::string& a, const std::string& b);

}  // namespace fw
