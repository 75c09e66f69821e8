/*
 * Gives the shared test for whether two names refer to the same file. Both names are turned into
 * full paths, and the results are compared by CompareStringA using the system locale while
 * ignoring case.
 */
#include "fw/FilePath.h"

#include <windows.h>

namespace fw {

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // A path that cannot be resolved, or that is too long for MAX_PATH, is returned as given.
  return (n > 0 && n < sizeof full) ? std::string(full, n) : path;
}

bool SameFilePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const std::string x = FullPath(a), y = FullPath(b);
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, x.c_str(),
                        static_cast<int>(x.size()), y.c_str(),
                        static_cast<int>(y.size())) == CSTR_EQUAL;
}

}  // namespace fw
